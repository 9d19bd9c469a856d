// A sum of doubles kept exactly, in chunks of 32 bits over the whole range of doubles and
// their squares, so that any grouping and order of the same additions (partitions merged, a
// value added three times or once with a count of three) gives the same sum to the last bit.
#ifndef TARNWICK_KINDS_EXACTSUM_H
#define TARNWICK_KINDS_EXACTSUM_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::kinds {

class ExactSum {
  public:
    // Adds value times count, or the square of value times count; value is finite.
    void Add(double value, std::uint64_t count);
    void AddSquare(double value, std::uint64_t count);
    void Merge(const ExactSum& other);
    // The sum, rounded from its highest chunk down: the same for the same exact sum.
    long double Value() const;

    std::size_t Footprint() const { return m_chunks.capacity() * sizeof(std::int64_t); }
    // Saved as all the chunks from 0 carried would be, the chunks of 0 left out.
    void Save(std::string& bytes) const;
    void Load(std::string_view& bytes);

  private:
    // Chunk 0's lowest bit stands for 2^kLowest; the squares of the smallest doubles reach
    // below 2^-2200, those of the largest times 2^64 below 2^2180.
    static constexpr int kLowest = -2260;
    static constexpr std::size_t kChunks = 140;

    // Adds (or takes away) term times count times 2^exponent, and magnitude times 2^exponent.
    void AddTimes(std::uint64_t term, std::uint64_t count, int exponent, bool negative);
    void AddScaled(std::uint64_t magnitude, int exponent, bool negative);
    // Widens the chunks held to chunks low to high.
    void Cover(std::size_t low, std::size_t high);
    // Carries every chunk but the highest held into the next until each is within [0, 2^32),
    // and the highest into new ones until it is within [-2^31, 2^31) (or is chunk kChunks - 1).
    void Carry();
    // All kChunks chunks, carried.
    std::vector<std::int64_t> Whole() const;

    // The chunks from m_first on that the additions reached (empty until the first), which a sum
    // of numbers of a few magnitudes keeps to a few. Each addition adds less than 2^33 to a
    // chunk, so that chunks carry only once in kCarryEvery additions and when read.
    static constexpr std::uint64_t kCarryEvery = std::uint64_t{1} << 28;
    std::size_t m_first = 0;
    std::vector<std::int64_t> m_chunks;
    std::uint64_t m_additions = 0;
};

}  // namespace tarnwick::kinds

#endif
