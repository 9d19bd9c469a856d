#include "kinds/column/QuantileSketch.h"

#include <algorithm>
#include <cmath>

#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

const double kGrowth = (1 + QuantileSketch::kRelativeError) / (1 - QuantileSketch::kRelativeError);
const double kLogGrowth = std::log(kGrowth);
constexpr double kSmallest = 1e-9;
constexpr double kLargest = 1e18;
const int kLastBucket = static_cast<int>(std::ceil(std::log(kLargest) / kLogGrowth));
const int kFirstBucket = static_cast<int>(std::ceil(std::log(kSmallest) / kLogGrowth));

const std::size_t kBuckets = static_cast<std::size_t>(kLastBucket - kFirstBucket + 1);

}  // namespace

void QuantileSketch::Buckets::Cover(std::size_t low, std::size_t high) {
    if (counts.empty()) {
        first = low;
        counts.assign(high - low + 1, 0);
        return;
    }
    if (low < first) {
        counts.insert(counts.begin(), first - low, 0);
        first = low;
    }
    if (high >= first + counts.size()) {
        counts.resize(high - first + 1, 0);
    }
}

void QuantileSketch::Buckets::Add(std::size_t bucket, std::uint64_t count) {
    Cover(bucket, bucket);
    counts[bucket - first] += count;
}

void QuantileSketch::Buckets::Merge(const Buckets& other) {
    if (other.counts.empty()) {
        return;
    }
    Cover(other.first, other.first + other.counts.size() - 1);
    for (std::size_t b = 0; b < other.counts.size(); ++b) {
        counts[other.first + b - first] += other.counts[b];
    }
}

namespace {

template <class Buckets>
void SaveBuckets(std::string& bytes, const Buckets& buckets) {
    std::uint64_t used = 0;
    for (std::uint64_t count : buckets.counts) {
        used += count > 0 ? 1 : 0;
    }
    state::Put(bytes, used);
    for (std::size_t b = 0; b < buckets.counts.size(); ++b) {
        if (buckets.counts[b] > 0) {
            state::Put(bytes, buckets.first + b);
            state::Put(bytes, buckets.counts[b]);
        }
    }
}

template <class Buckets>
std::uint64_t LoadBuckets(std::string_view& bytes, Buckets& buckets) {
    const std::uint64_t used = state::Take(bytes);
    if (used > bytes.size() / 16) {
        throw KindsError("Column state is cut short or malformed");
    }
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < used; ++i) {
        const std::uint64_t bucket = state::Take(bytes);
        const std::uint64_t count = state::Take(bytes);
        if (bucket >= kBuckets || count == 0) {
            throw KindsError("Column state is malformed");
        }
        buckets.Add(static_cast<std::size_t>(bucket), count);
        total += count;
    }
    return total;
}

// The bounds of a bucket, (g^(i-1), g^i]; the end buckets take every magnitude beyond them.
// Computed once: the powers of g, kFirstBucket - 1 to kLastBucket.
const std::vector<double>& Powers() {
    static const std::vector<double> powers = [] {
        std::vector<double> computed;
        for (int bucket = kFirstBucket - 1; bucket <= kLastBucket; ++bucket) {
            computed.push_back(std::pow(kGrowth, bucket));
        }
        return computed;
    }();
    return powers;
}

double LowOf(int bucket) {
    return bucket == kFirstBucket ? 0 : Powers()[static_cast<std::size_t>(bucket - kFirstBucket)];
}

double HighOf(int bucket) {
    return bucket == kLastBucket ? HUGE_VAL
                                 : Powers()[static_cast<std::size_t>(bucket - kFirstBucket + 1)];
}

}  // namespace

std::size_t QuantileSketch::BucketOf(double magnitude) {
    // The logarithm finds the bucket but for rounding; its bounds decide, so that a magnitude
    // has one bucket however it was found.
    int bucket = std::clamp(static_cast<int>(std::ceil(std::log(magnitude) / kLogGrowth)),
                            kFirstBucket, kLastBucket);
    while (magnitude <= LowOf(bucket)) {
        --bucket;
    }
    while (magnitude > HighOf(bucket)) {
        ++bucket;
    }
    return static_cast<std::size_t>(bucket - kFirstBucket);
}

double QuantileSketch::MiddleOf(std::size_t bucket) {
    return 2 * std::pow(kGrowth, static_cast<int>(bucket) + kFirstBucket) / (kGrowth + 1);
}

void QuantileSketch::Add(double value, std::uint64_t count) {
    m_count += count;
    const double magnitude = std::fabs(value);
    if (magnitude < kSmallest) {
        m_zero += count;
        return;
    }
    Buckets& buckets = value < 0 ? m_negative : m_positive;
    if (!(magnitude > m_lastLow && magnitude <= m_lastHigh)) {
        m_lastBucket = BucketOf(magnitude);
        const int bucket = static_cast<int>(m_lastBucket) + kFirstBucket;
        m_lastLow = LowOf(bucket);
        m_lastHigh = HighOf(bucket);
    }
    buckets.Add(m_lastBucket, count);
}

void QuantileSketch::Merge(const QuantileSketch& other) {
    m_negative.Merge(other.m_negative);
    m_positive.Merge(other.m_positive);
    m_zero += other.m_zero;
    m_count += other.m_count;
}

double QuantileSketch::Quantile(double q) const {
    if (m_count == 0) {
        return 0;
    }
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
    state::Put(bytes, m_zero);
    SaveBuckets(bytes, m_negative);
    SaveBuckets(bytes, m_positive);
}

void QuantileSketch::Load(std::string_view& bytes) {
    QuantileSketch loaded;
    loaded.m_zero = state::Take(bytes);
    loaded.m_count = loaded.m_zero + LoadBuckets(bytes, loaded.m_negative);
    loaded.m_count += LoadBuckets(bytes, loaded.m_positive);
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
