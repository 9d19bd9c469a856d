/*
 * Adds doubles and their squares, each with a count, into one wide fixed-point number whose signed
 * 64-bit chunks stand 32 bits apart. A value is split into an integer and a power of two,
 * multiplied by its count in parts that fit 64 bits, and spread over three neighbouring chunks.
 * Between carries a chunk may grow far past 32 bits or below zero. Carry brings the chunks to a
 * normal form, on a copy when the sum is read or saved and in place after a merge or load.
 */
#include "kinds/column/ExactSum.h"

#include <algorithm>
#include <cmath>

#include "kinds/base/KindsError.h"
#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

// A finite double as an integer of 53 bits times a power of two.
std::uint64_t MantissaOf(double value, int& exponent) {
    // frexp gives a fraction in [0.5, 1), so 53 bits hold it without rounding: 1.0 is 0.5 * 2^1,
    // which becomes the integer 2^52 with exponent -52.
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
    // high is below 2^21, so 2 * low * high stays below 2^54 and high * high below 2^42. Their
    // exponents are raised by 32 and 64 for the halves taken out.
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

void ExactSum::Cover(std::size_t low, std::size_t high) {
    high = std::min(high, kChunks - 1);
    if (m_chunks.empty()) {
        m_first = low;
        m_chunks.assign(high - low + 1, 0);
        return;
    }
    if (low < m_first) {
        // Chunks are stored without gaps, so reaching lower moves the held ones up, and m_first
        // has to follow.
        m_chunks.insert(m_chunks.begin(), m_first - low, 0);
        m_first = low;
    }
    if (high >= m_first + m_chunks.size()) {
        m_chunks.resize(high - m_first + 1, 0);
    }
}

void ExactSum::AddScaled(std::uint64_t magnitude, int exponent, bool negative) {
    if (magnitude == 0) {
        return;
    }
    // The place of the lowest bit counted from chunk 0. For 1.0 the exponent -52 gives bit 2208,
    // which is chunk 69 with shift 0; the 2^52 then lands as 2^20 in chunk 70.
    const auto bit = static_cast<std::size_t>(exponent - kLowest);
    const unsigned shift = bit % 32;
    // magnitude times 2^shift in three pieces of 32 bits.
    const std::uint64_t low = (magnitude & 0xffffffffU) << shift;
    const std::uint64_t high = (magnitude >> 32) << shift;
    const std::int64_t pieces[3] = {static_cast<std::int64_t>(low & 0xffffffffU),
                                    static_cast<std::int64_t>((low >> 32) + (high & 0xffffffffU)),
                                    static_cast<std::int64_t>(high >> 32)};
    std::size_t chunk = bit / 32;
    Cover(chunk, chunk + 2);
    for (std::int64_t piece : pieces) {
        if (piece != 0) {
            m_chunks[chunk - m_first] += negative ? -piece : piece;
        }
        ++chunk;
    }
    // 2^28 additions of less than 2^33 each stay below 2^61, well within a signed 64-bit chunk.
    if (++m_additions == kCarryEvery) {
        Carry();
        m_additions = 0;
    }
}

void ExactSum::Carry() {
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        const bool last = i + 1 == m_chunks.size();
        // The highest chunk carries the sign of the whole sum, so it is left signed once it fits
        // 32 bits, or where no chunk may follow it.
        if (last && (m_first + i + 1 == kChunks || (m_chunks[i] >= -(std::int64_t{1} << 31) &&
                                                    m_chunks[i] < (std::int64_t{1} << 31)))) {
            break;
        }
        // The floor of the chunk over 2^32, for negative chunks too.
        const std::int64_t carry = m_chunks[i] >> 32;
        // The added chunk becomes the last, and the loop, which reads the size anew, visits it
        // next.
        if (last) {
            m_chunks.push_back(0);
        }
        // A chunk of -1 has a carry of -1: it becomes 2^32 - 1 and the next chunk loses 1, which
        // leaves the sum unchanged.
        m_chunks[i] -= carry * (std::int64_t{1} << 32);
        m_chunks[i + 1] += carry;
    }
    // A highest chunk of 0 or -1 that the one below can take (a saved negative sum's).
    constexpr std::int64_t kHalf = std::int64_t{1} << 31;
    // A 0 goes only if the chunk below stays under 2^31, and a -1 only if that chunk is at least
    // 2^31, so the new highest chunk is again within the signed range. For example 2^32 - 1 below
    // a -1 becomes -1 itself.
    while (m_chunks.size() > 1 && ((m_chunks.back() == 0 && m_chunks.end()[-2] < kHalf) ||
                                   (m_chunks.back() == -1 && m_chunks.end()[-2] >= kHalf))) {
        m_chunks.end()[-2] -= m_chunks.back() == -1 ? 2 * kHalf : 0;
        m_chunks.pop_back();
    }
}

std::vector<std::int64_t> ExactSum::Whole() const {
    ExactSum carried = *this;
    carried.Carry();
    std::vector<std::int64_t> chunks(kChunks, 0);
    for (std::size_t i = 0; i < carried.m_chunks.size(); ++i) {
        chunks[carried.m_first + i] = carried.m_chunks[i];
    }
    // A negative highest chunk as all the chunks above it would hold it: 2^32 - 1 each, and -1
    // in the last.
    const std::size_t top = carried.m_first + carried.m_chunks.size() - 1;
    // With no chunks held top has wrapped around, so the test for empty must come first.
    if (!carried.m_chunks.empty() && chunks[top] < 0 && top + 1 < kChunks) {
        chunks[top] += std::int64_t{1} << 32;
        for (std::size_t i = top + 1; i + 1 < kChunks; ++i) {
            chunks[i] = 0xffffffffLL;
        }
        chunks[kChunks - 1] = -1;
    }
    return chunks;
}

void ExactSum::Merge(const ExactSum& other) {
    if (other.m_chunks.empty()) {
        return;
    }
    Cover(other.m_first, other.m_first + other.m_chunks.size() - 1);
    for (std::size_t i = 0; i < other.m_chunks.size(); ++i) {
        m_chunks[other.m_first + i - m_first] += other.m_chunks[i];
    }
    // Uncarried chunks reach about 2^61 on either side, so adding them fits 64 bits; carrying at
    // once allows the count of additions to start again from 0.
    Carry();
    m_additions = 0;
}

long double ExactSum::Value() const {
    ExactSum carried = *this;
    // Chunks not yet carried can spell one sum in many ways, and each could round differently
    // below.
    carried.Carry();
    long double sum = 0;
    for (std::size_t i = carried.m_chunks.size(); i-- > 0;) {
        sum = sum * 4294967296.0L + static_cast<long double>(carried.m_chunks[i]);
    }
    return std::ldexp(sum, kLowest + 32 * static_cast<int>(carried.m_first));
}

void ExactSum::Save(std::string& bytes) const {
    const std::vector<std::int64_t> chunks = Whole();
    std::uint64_t used = 0;
    for (std::int64_t chunk : chunks) {
        used += chunk != 0 ? 1 : 0;
    }
    // Load reads this number first to know how many pairs of index and chunk follow.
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
        // Only the last chunk may be negative; the others have to lie in [0, 2^32), as Whole
        // leaves them.
        if (i >= kChunks || (i + 1 < kChunks && (chunk < 0 || chunk >> 32 != 0))) {
            throw KindsError("Column state is malformed");
        }
        loaded.Cover(i, i);
        loaded.m_chunks[i - loaded.m_first] = chunk;
    }
    // Folds the long run of 2^32 - 1 chunks of a saved negative sum back into a short one with a
    // negative top; shrink_to_fit then gives back the room they took.
    loaded.Carry();
    loaded.m_chunks.shrink_to_fit();
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
