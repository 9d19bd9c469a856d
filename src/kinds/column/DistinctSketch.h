// The number of distinct values beyond those a column keeps, estimated from their hashes
// (HyperLogLog with 4,096 registers: a standard error of about 1.6 %). Sketches of partitions
// merge into the sketch of the whole whatever the order.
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

    static constexpr std::size_t kRegisters = std::size_t{1} << kBits;

    void Add(std::uint64_t hash);
    void Merge(const DistinctSketch& other);
    double Estimate() const;
    bool IsEmpty() const { return m_registers.empty(); }
    std::size_t Footprint() const { return m_registers.capacity(); }

    void Save(std::string& bytes) const;
    void Load(std::string_view& bytes);

  private:
    // Empty until the first hash: most columns keep all their values and never need it.
    std::vector<std::uint8_t> m_registers;
};

}  // namespace tarnwick::kinds

#endif
