/*
 * Estimates how many distinct hashes were added: a hash's first bits choose a register, and the
 * register keeps the highest rank met there. A sketch made sparse only gathers hashes until
 * Densify replays them into registers; this happens at the size limit, when something is merged
 * into it, or on a copy when it is estimated or saved. Merge brings both sides to the smaller
 * number of registers through Fold, then keeps the larger rank of each pair. The number of index
 * bits has to be settled before the first hash, since registers are sized and indexed by it.
 */
#include "kinds/column/DistinctSketch.h"

#include <algorithm>
#include <cmath>

#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

// A sparse sketch's hashes, at most: 16 KiB, some times a part's values.
constexpr std::size_t kSparseHashes = 2048;

}  // namespace

void DistinctSketch::Bound(std::size_t bytes) {
    m_bits = kFewestBits;
    // The shift by 2 tests the next size up: with 1000 bytes the loop passes 128, 256 and 512 and
    // stops at 1024, leaving 9 bits. Under 128 bytes the result stays at 64 registers, even if
    // bytes is less than that.
    while (m_bits < kBits && (std::size_t{2} << m_bits) <= bytes) {
        ++m_bits;
    }
}

void DistinctSketch::Add(std::uint64_t hash) {
    if (m_sparse) {
        m_hashes.push_back(hash);
        if (m_hashes.size() >= kSparseHashes) {
            Densify();
        }
        return;
    }
    AddToRegisters(hash);
}

void DistinctSketch::Densify() {
    m_sparse = false;
    for (const std::uint64_t hash : m_hashes) {
        AddToRegisters(hash);
    }
    // Assigning a new vector gives the memory back, which clear() would not, and Footprint counts
    // capacity.
    m_hashes = std::vector<std::uint64_t>();
}

const DistinctSketch& DistinctSketch::Dense(const DistinctSketch& other, DistinctSketch& copy) {
    // The result refers either to other or to copy, so copy must outlive it; Merge compares
    // addresses to learn which one it got.
    if (!other.m_sparse) {
        return other;
    }
    copy = other;
    copy.Densify();
    return copy;
}

void DistinctSketch::AddToRegisters(std::uint64_t hash) {
    // Allocates zeroed registers at the first hash and changes nothing after that.
    m_registers.resize(std::size_t{1} << m_bits);
    const std::size_t index = hash >> (64 - m_bits);
    // The added bit stops the count of zeros at 64 - m_bits, so at 12 bits the highest rank is 53.
    // It also keeps the argument of __builtin_clzll from being 0, for which the result is
    // undefined.
    const std::uint64_t rest = (hash << m_bits) | (std::uint64_t{1} << (m_bits - 1));
    const auto rank = static_cast<std::uint8_t>(__builtin_clzll(rest) + 1);
    m_registers[index] = std::max(m_registers[index], rank);
}

void DistinctSketch::Fold(int bits) {
    if (bits >= m_bits) {
        return;
    }
    const int dropped = m_bits - bits;
    std::vector<std::uint8_t> folded(std::size_t{1} << bits, 0);
    for (std::size_t i = 0; i < m_registers.size(); ++i) {
        if (m_registers[i] == 0) {
            continue;
        }
        // The index's last dropped bits come first in the rest of the hash.
        const std::size_t low = i & ((std::size_t{1} << dropped) - 1);
        // If a dropped bit is set, the first 1 lies among the dropped bits and the old rank no
        // longer matters: dropping 2 bits with low = 1 (binary 01) gives 2 - 1 + 1 = 2. If they
        // are all 0, they lengthen the run of zeros, so their number is added to the old rank.
        const auto rank = static_cast<std::uint8_t>(
            low != 0 ? dropped - (64 - __builtin_clzll(low)) + 1 : dropped + m_registers[i]);
        std::uint8_t& into = folded[i >> dropped];
        into = std::max(into, std::min<std::uint8_t>(rank, static_cast<std::uint8_t>(65 - bits)));
    }
    m_registers = std::move(folded);
    m_bits = bits;
}

void DistinctSketch::Merge(const DistinctSketch& other) {
    if (other.IsEmpty()) {
        return;
    }
    if (m_sparse) {
        Densify();
    }
    // A hash's register and rank at fewer bits are its registers' folded to them, exactly.
    if (other.m_sparse && other.m_bits >= m_bits) {
        for (const std::uint64_t hash : other.m_hashes) {
            AddToRegisters(hash);
        }
        return;
    }
    // What is left is a dense sketch, or a sparse one with fewer bits. The latter is densified at
    // its own size and merged again, this time as dense.
    DistinctSketch copy;
    const DistinctSketch& dense = Dense(other, copy);
    if (&dense != &other) {
        Merge(dense);
        return;
    }
    if (other.m_bits < m_bits) {
        Fold(other.m_bits);
    }
    // The other sketch is const, so a copy is folded; the second call then meets equal sizes and
    // goes on to the loop below.
    if (other.m_bits > m_bits) {
        DistinctSketch folded = other;
        folded.Fold(m_bits);
        Merge(folded);
        return;
    }
    // A sketch that was empty and of the same size has no registers yet; it gets zeros, which lose
    // to any rank.
    m_registers.resize(std::size_t{1} << m_bits);
    for (std::size_t i = 0; i < m_registers.size(); ++i) {
        m_registers[i] = std::max(m_registers[i], other.m_registers[i]);
    }
}

double DistinctSketch::Estimate() const {
    if (IsEmpty()) {
        return 0;
    }
    if (m_sparse) {
        DistinctSketch copy;
        return Dense(*this, copy).Estimate();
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
        // With 4,096 registers of which 4,000 are empty this gives 4096 * ln(1.024), about 97. The
        // test of zeros above keeps the division from being by 0.
        return registers * std::log(registers / static_cast<double>(zeros));
    }
    return raw;
}

void DistinctSketch::Save(std::string& bytes) const {
    if (m_sparse) {
        DistinctSketch copy;
        Dense(*this, copy).Save(bytes);
        return;
    }
    bytes.push_back(static_cast<char>(IsEmpty() ? 0 : m_bits == kBits ? 1 : m_bits));
    if (!IsEmpty()) {
        bytes.append(reinterpret_cast<const char*>(m_registers.data()), m_registers.size());
    }
}

void DistinctSketch::Load(std::string_view& bytes) {
    const int flag = bytes.empty() ? -1 : static_cast<unsigned char>(bytes[0]);
    // A flag equal to kBits is refused, as Save writes the full size as 1; this leaves one flag
    // for each size.
    if (flag < 0 || (flag > 1 && (flag < kFewestBits || flag >= kBits))) {
        throw KindsError("Column state is cut short or malformed");
    }
    // Filled apart and moved in at the end, so that a throw leaves this sketch as it was, though
    // bytes may already have advanced.
    DistinctSketch loaded;
    bytes.remove_prefix(1);
    if (flag != 0) {
        loaded.m_bits = flag == 1 ? kBits : flag;
        const std::size_t registers = std::size_t{1} << loaded.m_bits;
        if (bytes.size() < registers) {
            throw KindsError("Column state is cut short or malformed");
        }
        loaded.m_registers.assign(bytes.begin(), bytes.begin() + registers);
        for (std::uint8_t rank : loaded.m_registers) {
            if (rank > 64 - loaded.m_bits + 1) {
                throw KindsError("Column state is malformed");
            }
        }
        bytes.remove_prefix(registers);
    }
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
