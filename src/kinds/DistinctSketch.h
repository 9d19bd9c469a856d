// The number of distinct values beyond those a column keeps, estimated from their hashes
// (HyperLogLog with 4,096 registers: a standard error of about 1.6 %). Sketches of partitions
// merge into the sketch of the whole whatever the order.
#ifndef TARNWICK_KINDS_DISTINCTSKETCH_H
#define TARNWICK_KINDS_DISTINCTSKETCH_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarnwick::kinds {

class DistinctSketch {
  public:
    static constexpr int kBits = 12;

    void Add(std::uint64_t hash);
    void Merge(const DistinctSketch& other);
    double Estimate() const;
    bool IsEmpty() const { return !m_used; }

    void Save(std::string& bytes) const;
    void Load(std::string_view& bytes);

  private:
    std::array<std::uint8_t, std::size_t{1} << kBits> m_registers{};
    bool m_used = false;
};

}  // namespace tarnwick::kinds

#endif
