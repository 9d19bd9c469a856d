#include "kinds/column/DistinctSketch.h"

#include <algorithm>
#include <cmath>

#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

void DistinctSketch::Add(std::uint64_t hash) {
    m_registers.resize(kRegisters);
    const std::size_t index = hash >> (64 - kBits);
    const std::uint64_t rest = (hash << kBits) | (std::uint64_t{1} << (kBits - 1));
    const auto rank = static_cast<std::uint8_t>(__builtin_clzll(rest) + 1);
    m_registers[index] = std::max(m_registers[index], rank);
}

void DistinctSketch::Merge(const DistinctSketch& other) {
    if (other.IsEmpty()) {
        return;
    }
    m_registers.resize(kRegisters);
    for (std::size_t i = 0; i < m_registers.size(); ++i) {
        m_registers[i] = std::max(m_registers[i], other.m_registers[i]);
    }
}

double DistinctSketch::Estimate() const {
    if (IsEmpty()) {
        return 0;
    }
    const double registers = static_cast<double>(m_registers.size());
    double sum = 0;
    std::size_t zeros = 0;
    for (std::uint8_t rank : m_registers) {
        sum += std::ldexp(1.0, -rank);
        zeros += rank == 0 ? 1 : 0;
    }
    const double raw = 0.7213 / (1 + 1.079 / registers) * registers * registers / sum;
    // Few values: linear counting of the empty registers is the better estimate.
    if (raw <= 2.5 * registers && zeros > 0) {
        return registers * std::log(registers / static_cast<double>(zeros));
    }
    return raw;
}

void DistinctSketch::Save(std::string& bytes) const {
    bytes.push_back(IsEmpty() ? 0 : 1);
    if (!IsEmpty()) {
        bytes.append(reinterpret_cast<const char*>(m_registers.data()), m_registers.size());
    }
}

void DistinctSketch::Load(std::string_view& bytes) {
    if (bytes.empty() || static_cast<unsigned char>(bytes[0]) > 1) {
        throw KindsError("Column state is cut short or malformed");
    }
    DistinctSketch loaded;
    const bool used = bytes[0] == 1;
    bytes.remove_prefix(1);
    if (used) {
        if (bytes.size() < kRegisters) {
            throw KindsError("Column state is cut short or malformed");
        }
        loaded.m_registers.assign(bytes.begin(), bytes.begin() + kRegisters);
        for (std::uint8_t rank : loaded.m_registers) {
            if (rank > 64 - kBits + 1) {
                throw KindsError("Column state is malformed");
            }
        }
        bytes.remove_prefix(kRegisters);
    }
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
