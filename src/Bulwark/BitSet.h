// A set of positions held one bit per position in 64-bit words, with the range operations the
// caches' replay needs: counting, setting and finding the clear positions of a range.
#ifndef TARNWICK_BULWARK_BITSET_H
#define TARNWICK_BULWARK_BITSET_H

#include <cstdint>
#include <vector>

namespace tarnwick {

// The number of set bits, without relying on a processor instruction the portable build
// cannot assume.
inline std::int32_t BitCount(std::uint64_t bits) {
    bits = bits - ((bits >> 1) & 0x5555555555555555ULL);
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<std::int32_t>((bits * 0x0101010101010101ULL) >> 56);
}

class BitSet {
  public:
    static constexpr std::int32_t kWordBits = 64;

    // Room for size positions, all clear.
    void Reset(std::int32_t size);
    // Sets the positions whose bits are set in words, as far as both reach.
    void Include(const std::vector<std::uint64_t>& words);
    void ClearAll();
    // Sets every position in [from, to).
    void SetRange(std::int32_t from, std::int32_t to);
    // The number of clear positions in [from, to).
    std::int32_t CountClear(std::int32_t from, std::int32_t to) const;
    // The n-th clear position in [from, to), counting from 1; there must be one.
    std::int32_t NthClear(std::int32_t from, std::int32_t to, std::int32_t n) const;
    // The words, the bits past the size clear.
    const std::uint64_t* Words() const { return m_words.data(); }

  private:
    std::vector<std::uint64_t> m_words;
};

}  // namespace tarnwick

#endif
