/*
 * Estimates quantiles from counts in buckets whose bounds grow geometrically, so the memory
 * depends on the spread of the values and not on their number. Add sorts a value by sign and
 * magnitude into a bucket, Merge sums the counts of two sketches, and Quantile walks the buckets
 * up to a rank. Merging and loading rely on both sides using the same bucket bounds.
 */
#include "kinds/QuantileSketch.h"

#include <algorithm>
#include <cmath>

#include "kinds/StateBytes.h"

namespace tarnwick::kinds {

namespace {

// Bucket b holds magnitudes above growth^(b-1) up to growth^b. With an error of 0.01 the growth
// would be 1.01 / 0.99, about 1.0202.
const double kGrowth = (1 + QuantileSketch::kRelativeError) / (1 - QuantileSketch::kRelativeError);
// The constants below divide by this one, so it must stay defined before them.
const double kLogGrowth = std::log(kGrowth);
constexpr double kSmallest = 1e-9;
constexpr double kLargest = 1e18;
const int kLastBucket = static_cast<int>(std::ceil(std::log(kLargest) / kLogGrowth));
const int kFirstBucket = static_cast<int>(std::ceil(std::log(kSmallest) / kLogGrowth));

void SaveBuckets(std::string& bytes, const std::map<int, std::uint64_t>& buckets) {
    state::Put(bytes, buckets.size());
    for (const auto& [bucket, count] : buckets) {
        // Widened with its sign: bucket -3 is stored as 2^64 - 3 and reads back as -3.
        state::Put(bytes, static_cast<std::uint64_t>(static_cast<std::int64_t>(bucket)));
        state::Put(bytes, count);
    }
}

std::uint64_t LoadBuckets(std::string_view& bytes, std::map<int, std::uint64_t>& buckets) {
    const std::uint64_t size = state::Take(bytes);
    // An entry is two 64-bit numbers. Dividing avoids the overflow that size * 16 could have; 40
    // bytes left allow at most 2 entries.
    if (size > bytes.size() / 16) {
        throw KindsError("Column state is cut short or malformed");
    }
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < size; ++i) {
        const auto bucket = static_cast<std::int64_t>(state::Take(bytes));
        const std::uint64_t count = state::Take(bytes);
        // The range is checked in 64 bits, before the cast to int could wrap a bad bucket into
        // range.
        if (bucket < kFirstBucket || bucket > kLastBucket || count == 0) {
            throw KindsError("Column state is malformed");
        }
        buckets[static_cast<int>(bucket)] += count;
        total += count;
    }
    return total;
}

}  // namespace

int QuantileSketch::BucketOf(double magnitude) {
    const int bucket = static_cast<int>(std::ceil(std::log(magnitude) / kLogGrowth));
    return std::clamp(bucket, kFirstBucket, kLastBucket);
}

double QuantileSketch::MiddleOf(int bucket) {
    // This point lies within the relative error of both bucket ends: it is (1 - error) times the
    // upper and (1 + error) times the lower.
    return 2 * std::pow(kGrowth, bucket) / (kGrowth + 1);
}

void QuantileSketch::Add(double value, std::uint64_t count) {
    m_count += count;
    const double magnitude = std::fabs(value);
    // Tiny magnitudes are counted as zero, which also keeps log(0) out of BucketOf.
    if (magnitude < kSmallest) {
        m_zero += count;
    } else {
        (value < 0 ? m_negative : m_positive)[BucketOf(magnitude)] += count;
    }
}

void QuantileSketch::Merge(const QuantileSketch& other) {
    for (const auto& [bucket, count] : other.m_negative) {
        m_negative[bucket] += count;
    }
    for (const auto& [bucket, count] : other.m_positive) {
        m_positive[bucket] += count;
    }
    m_zero += other.m_zero;
    m_count += other.m_count;
}

double QuantileSketch::Quantile(double q) const {
    if (m_count == 0) {
        return 0;
    }
    // Rounds down to a zero-based rank: q = 0.5 over 4 values gives floor(1.5) = 1, the second
    // smallest.
    const auto rank = static_cast<std::uint64_t>(std::floor(q * static_cast<double>(m_count - 1)));
    std::uint64_t seen = 0;
    double found = 0;
    bool done = false;
    Each([&](double middle, std::uint64_t count) {
        if (!done && rank < seen + count) {
            found = middle;
            done = true;
        }
        seen += count;
    });
    return found;
}

void QuantileSketch::Save(std::string& bytes) const {
    // The total is not stored; Load rebuilds it from the zeros and the buckets.
    state::Put(bytes, m_zero);
    SaveBuckets(bytes, m_negative);
    SaveBuckets(bytes, m_positive);
}

void QuantileSketch::Load(std::string_view& bytes) {
    // Filled apart, so that a throw halfway leaves this sketch as it was.
    QuantileSketch loaded;
    loaded.m_zero = state::Take(bytes);
    loaded.m_count = loaded.m_zero + LoadBuckets(bytes, loaded.m_negative);
    loaded.m_count += LoadBuckets(bytes, loaded.m_positive);
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
