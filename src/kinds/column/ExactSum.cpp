#include "kinds/column/ExactSum.h"

#include <cmath>

#include "kinds/base/KindsError.h"
#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

// A finite double as an integer of 53 bits times a power of two.
std::uint64_t MantissaOf(double value, int& exponent) {
    int power = 0;
    const double fraction = std::frexp(std::fabs(value), &power);
    exponent = power - 53;
    return static_cast<std::uint64_t>(std::ldexp(fraction, 53));
}

}  // namespace

void ExactSum::Add(double value, std::uint64_t count) {
    if (value == 0 || count == 0) {
        return;
    }
    int exponent = 0;
    const std::uint64_t mantissa = MantissaOf(value, exponent);
    AddTimes(mantissa, count, exponent, value < 0);
}

void ExactSum::AddSquare(double value, std::uint64_t count) {
    if (value == 0 || count == 0) {
        return;
    }
    int exponent = 0;
    const std::uint64_t mantissa = MantissaOf(value, exponent);
    // The square of 53 bits in three terms that each fit 64 bits.
    const std::uint64_t low = mantissa & 0xffffffffU;
    const std::uint64_t high = mantissa >> 32;
    AddTimes(low * low, count, 2 * exponent, false);
    AddTimes(2 * low * high, count, 2 * exponent + 32, false);
    AddTimes(high * high, count, 2 * exponent + 64, false);
}

void ExactSum::AddTimes(std::uint64_t term, std::uint64_t count, int exponent, bool negative) {
    if (count == 1) {
        AddScaled(term, exponent, negative);
        return;
    }
    // Factors of 32 bits, so that each product fits 64 bits.
    const std::uint64_t t[2] = {term & 0xffffffffU, term >> 32};
    const std::uint64_t c[2] = {count & 0xffffffffU, count >> 32};
    for (int i = 0; i < 2; ++i) {
        for (int k = 0; k < 2; ++k) {
            AddScaled(t[i] * c[k], exponent + 32 * (i + k), negative);
        }
    }
}

void ExactSum::AddScaled(std::uint64_t magnitude, int exponent, bool negative) {
    if (magnitude == 0) {
        return;
    }
    m_chunks.resize(kChunks);
    const auto bit = static_cast<std::size_t>(exponent - kLowest);
    const unsigned shift = bit % 32;
    // magnitude times 2^shift in three pieces of 32 bits.
    const std::uint64_t low = (magnitude & 0xffffffffU) << shift;
    const std::uint64_t high = (magnitude >> 32) << shift;
    const std::int64_t pieces[3] = {static_cast<std::int64_t>(low & 0xffffffffU),
                                    static_cast<std::int64_t>((low >> 32) + (high & 0xffffffffU)),
                                    static_cast<std::int64_t>(high >> 32)};
    std::size_t chunk = bit / 32;
    for (std::int64_t piece : pieces) {
        m_chunks[chunk++] += negative ? -piece : piece;
    }
    if (++m_additions == kCarryEvery) {
        Carry(m_chunks);
        m_additions = 0;
    }
}

void ExactSum::Carry(std::vector<std::int64_t>& chunks) {
    for (std::size_t i = 0; i + 1 < chunks.size(); ++i) {
        // The floor of the chunk over 2^32, for negative chunks too.
        const std::int64_t carry = chunks[i] >> 32;
        chunks[i] -= carry * (std::int64_t{1} << 32);
        chunks[i + 1] += carry;
    }
}

std::vector<std::int64_t> ExactSum::Carried() const {
    std::vector<std::int64_t> chunks = m_chunks;
    Carry(chunks);
    return chunks;
}

void ExactSum::Merge(const ExactSum& other) {
    if (other.m_chunks.empty()) {
        return;
    }
    const std::vector<std::int64_t> added = other.Carried();
    Carry(m_chunks);
    m_chunks.resize(kChunks);
    for (std::size_t i = 0; i < kChunks; ++i) {
        m_chunks[i] += added[i];
    }
    Carry(m_chunks);
    m_additions = 0;
}

long double ExactSum::Value() const {
    const std::vector<std::int64_t> chunks = Carried();
    long double sum = 0;
    for (std::size_t i = chunks.size(); i-- > 0;) {
        sum = sum * 4294967296.0L + static_cast<long double>(chunks[i]);
    }
    return std::ldexp(sum, kLowest);
}

void ExactSum::Save(std::string& bytes) const {
    const std::vector<std::int64_t> chunks = Carried();
    std::uint64_t used = 0;
    for (std::int64_t chunk : chunks) {
        used += chunk != 0 ? 1 : 0;
    }
    state::Put(bytes, used);
    for (std::size_t i = 0; i < chunks.size(); ++i) {
        if (chunks[i] != 0) {
            state::Put(bytes, i);
            state::Put(bytes, static_cast<std::uint64_t>(chunks[i]));
        }
    }
}

void ExactSum::Load(std::string_view& bytes) {
    const std::uint64_t used = state::Take(bytes);
    if (used > kChunks) {
        throw KindsError("Column state is malformed");
    }
    ExactSum loaded;
    for (std::uint64_t n = 0; n < used; ++n) {
        const std::uint64_t i = state::Take(bytes);
        const auto chunk = static_cast<std::int64_t>(state::Take(bytes));
        if (i >= kChunks || (i + 1 < kChunks && (chunk < 0 || chunk >> 32 != 0))) {
            throw KindsError("Column state is malformed");
        }
        loaded.m_chunks.resize(kChunks);
        loaded.m_chunks[i] = chunk;
    }
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
