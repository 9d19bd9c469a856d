// The number of distinct values beyond those a column keeps, estimated from their hashes
// (HyperLogLog: with its 4,096 registers a standard error of about 1.6 %, with fewer for a
// column of a small share of the memory about 1.04 / sqrt(registers)). Sketches of partitions
// merge into the sketch of the whole whatever the order: one of fewer registers takes the other
// folded to its size, which is exact, as a register's index holds the hash's first bits.
#ifndef TARNWICK_KINDS_DISTINCTSKETCH_H
#define TARNWICK_KINDS_DISTINCTSKETCH_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::kinds {

class DistinctSketch {
  public:
    static constexpr int kBits = 12;
    static constexpr int kFewestBits = 6;

    static constexpr std::size_t kRegisters = std::size_t{1} << kBits;

    // The most registers (2^bits) a sketch that takes at most bytes may hold; before the first
    // hash.
    void Bound(std::size_t bytes);
    // A sketch of a part of the values, merged into a column's: it holds the hashes it meets
    // up to some thousands (a part meets some hundreds), so that it allocates and merges only
    // what it met; the same registers as a sketch of them. Before the first hash.
    void Sparse() { m_sparse = true; }
    void Add(std::uint64_t hash);
    void Merge(const DistinctSketch& other);
    double Estimate() const;
    bool IsEmpty() const { return m_registers.empty() && m_hashes.empty(); }
    std::size_t Footprint() const {
        return m_registers.capacity() + m_hashes.capacity() * sizeof(std::uint64_t);
    }

    // A sketch of all kBits is saved as it always was (a byte 1, its registers); one of fewer
    // with that number of bits in place of the 1.
    void Save(std::string& bytes) const;
    void Load(std::string_view& bytes);

  private:
    // The registers folded to bits of index.
    void Fold(int bits);

    void AddToRegisters(std::uint64_t hash);
    // The hashes held by a sparse sketch, into its registers.
    void Densify();
    // The other's registers, densified if sparse.
    static const DistinctSketch& Dense(const DistinctSketch& other, DistinctSketch& copy);

    int m_bits = kBits;
    // Empty until the first hash: most columns keep all their values and never need it.
    std::vector<std::uint8_t> m_registers;
    bool m_sparse = false;
    std::vector<std::uint64_t> m_hashes;
};

}  // namespace tarnwick::kinds

#endif
