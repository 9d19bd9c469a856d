/*
 * Counts values on a fixed grid of logarithmic buckets, one span of counts per sign, with values
 * near zero counted apart. Add finds the bucket and widens the span, then Fit halves both spans
 * while together they exceed the bound. The signs share one coarseness, and spans can be added up
 * only at equal coarseness, so Merge first brings the finer sketch to the coarser one. Quantile
 * walks the buckets in order of value until it reaches a rank. Save and Load must keep the same
 * order of fields.
 */
#include "kinds/column/QuantileSketch.h"

#include <algorithm>
#include <cmath>

#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

const double kGrowth = (1 + QuantileSketch::kRelativeError) / (1 - QuantileSketch::kRelativeError);
// Namespace constants are initialised in the order they are defined, so each has to stand below
// those it is computed from.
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
    const std::size_t from = std::min(low, first);
    const std::size_t to = std::max(high, first + counts.size() - 1);
    if (from == first && to < first + counts.size()) {
        return;
    }
    // The memory already held is enough, so zeros are added at both ends in place. A span of 10 to
    // 12 widened down to 8 gets two zeros in front, and first becomes 8.
    if (to - from + 1 <= counts.capacity()) {
        counts.insert(counts.begin(), first - from, 0);
        counts.resize(to - from + 1, 0);
        first = from;
        return;
    }
    // Room for twice the counts, but not past the bound, which the counts never outgrow.
    std::vector<std::uint64_t> grown;
    // What the span needs wins over the bound; Fit merges buckets afterwards if they are too many.
    // With 100 counts held and a bound of 150, the room becomes 150 rather than 200, unless more
    // is needed.
    grown.reserve(std::max(to - from + 1, std::min(2 * counts.capacity(), most)));
    grown.assign(first - from, 0);
    grown.insert(grown.end(), counts.begin(), counts.end());
    grown.resize(to - from + 1, 0);
    counts = std::move(grown);
    first = from;
}

void QuantileSketch::Buckets::Add(std::size_t bucket, std::uint64_t count) {
    Cover(bucket, bucket);
    counts[bucket - first] += count;
}

// Pairs go by index on the grid, not by position in the span, so sketches whose spans start at
// different buckets still merge the same pairs. A span of 5 to 8 becomes 2 to 4: 5 goes to 2, 6
// and 7 to 3, and 8 to 4.
void QuantileSketch::Buckets::Halve() {
    if (counts.empty()) {
        return;
    }
    const std::size_t low = first / 2;
    std::vector<std::uint64_t> halved((first + counts.size() - 1) / 2 - low + 1, 0);
    for (std::size_t b = 0; b < counts.size(); ++b) {
        halved[(first + b) / 2 - low] += counts[b];
    }
    counts = std::move(halved);
    first = low;
}

// Indexes are matched as they stand, so both sides must have the same coarseness;
// QuantileSketch::Merge sees to that.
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

// The buckets of a sign, the negative ones after the mark of a coarseness above 0.
template <class Buckets>
void SaveBuckets(std::string& bytes, const Buckets& buckets, int coarseness) {
    // The mark is written as a pair like a bucket's, so it counts as one of those used.
    std::uint64_t used = coarseness > 0 ? 1 : 0;
    for (std::uint64_t count : buckets.counts) {
        used += count > 0 ? 1 : 0;
    }
    state::Put(bytes, used);
    if (coarseness > 0) {
        state::Put(bytes, kBuckets + static_cast<std::size_t>(coarseness));
        state::Put(bytes, 0);
    }
    for (std::size_t b = 0; b < buckets.counts.size(); ++b) {
        if (buckets.counts[b] > 0) {
            state::Put(bytes, buckets.first + b);
            state::Put(bytes, buckets.counts[b]);
        }
    }
}

// Reads a sign's buckets, and for the negative ones (coarseness not null) the mark of a
// coarseness first; returns their total count.
template <class Buckets>
std::uint64_t LoadBuckets(std::string_view& bytes, Buckets& buckets, int* coarseness) {
    std::uint64_t used = state::Take(bytes);
    // A pair takes 16 bytes. Dividing the bytes left, rather than multiplying used, cannot
    // overflow however large a number was read.
    if (used > bytes.size() / 16) {
        throw KindsError("Column state is cut short or malformed");
    }
    if (coarseness != nullptr && used > 0 && state::Peek(bytes) >= kBuckets) {
        const std::uint64_t mark = state::Take(bytes) - kBuckets;
        // SaveBuckets writes a mark only for a coarseness above 0, and with a count of 0.
        if (mark == 0 || mark > static_cast<std::uint64_t>(QuantileSketch::kCoarsest) ||
            state::Take(bytes) != 0) {
            throw KindsError("Column state is malformed");
        }
        *coarseness = static_cast<int>(mark);
        --used;
    }
    const int coarser = coarseness != nullptr ? *coarseness : 0;
    const std::size_t limit = ((kBuckets - 1) >> coarser) + 1;
    std::uint64_t total = 0;
    for (std::uint64_t i = 0; i < used; ++i) {
        const std::uint64_t bucket = state::Take(bytes);
        const std::uint64_t count = state::Take(bytes);
        if (bucket >= limit || count == 0) {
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

// Powers starts at g^(kFirstBucket - 1), so this index gives g^(bucket - 1).
double LowOf(int bucket) {
    return bucket == kFirstBucket ? 0 : Powers()[static_cast<std::size_t>(bucket - kFirstBucket)];
}

double HighOf(int bucket) {
    return bucket == kLastBucket ? HUGE_VAL
                                 : Powers()[static_cast<std::size_t>(bucket - kFirstBucket + 1)];
}

}  // namespace

// The magnitude must be above 0, or the step down would run past the first bucket, whose low bound
// is 0. Add counts those below kSmallest as zeros before it gets here.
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

double QuantileSketch::MiddleOf(std::size_t bucket, int coarseness) {
    if (coarseness == 0) {
        // This is 0.99 times the upper end and 1.01 times the lower one, so the error is the same
        // 1 % at both.
        return 2 * std::pow(kGrowth, static_cast<int>(bucket) + kFirstBucket) / (kGrowth + 1);
    }
    // Within the same relative error of both ends, (low, high]: their harmonic mean.
    const std::size_t finest = bucket << coarseness;
    // The grid can end inside the last merged bucket: at coarseness 2, bucket 777 would cover 3108
    // to 3111, but the last finest bucket is 3109.
    const std::size_t last = std::min(finest + (std::size_t{1} << coarseness), kBuckets) - 1;
    // The ends come from Powers and not from LowOf and HighOf, whose 0 and infinity at the ends of
    // the grid would give no usable mean.
    const double low = Powers()[finest];
    const double high = Powers()[last + 1];
    return 2 * low * high / (low + high);
}

void QuantileSketch::Bound(std::size_t bytes) {
    // The bound is for both signs together: 4,096 bytes allow 512 counts in all.
    m_mostBuckets = std::max(bytes / sizeof(std::uint64_t), kFewestBuckets);
    m_negative.most = m_mostBuckets;
    m_positive.most = m_mostBuckets;
}

void QuantileSketch::Coarsen(int coarseness) {
    for (; m_coarseness < coarseness; ++m_coarseness) {
        m_negative.Halve();
        m_positive.Halve();
    }
    // The buckets have new indexes now, so the remembered one is stale; no magnitude is at or
    // below -1, which makes the next Add look its bucket up.
    m_lastHigh = -1;
}

void QuantileSketch::Fit() {
    // One step at a time stops at the least coarseness that fits. The sizes are whole spans, empty
    // buckets included. At kCoarsest the 3,110 buckets of a sign come down to 25, so both signs
    // fit even in kFewestBuckets.
    while (m_coarseness < kCoarsest &&
           m_negative.counts.size() + m_positive.counts.size() > m_mostBuckets) {
        Coarsen(m_coarseness + 1);
    }
}

double QuantileSketch::RelativeError() const {
    if (m_coarseness == 0) {
        return kRelativeError;
    }
    // A bucket merged c times spans 2^c of the finest, so its ends differ by a factor of g^(2^c).
    // At coarseness 1 that is 1.0408, an error of about 0.02.
    const double growth = std::pow(kGrowth, 1 << m_coarseness);
    return (growth - 1) / (growth + 1);
}

void QuantileSketch::Add(double value, std::uint64_t count) {
    m_count += count;
    const double magnitude = std::fabs(value);
    if (magnitude < kSmallest) {
        m_zero += count;
        return;
    }
    Buckets& buckets = value < 0 ? m_negative : m_positive;
    // Both signs use the same grid, so the remembered bounds serve either and save the logarithm.
    if (!(magnitude > m_lastLow && magnitude <= m_lastHigh)) {
        // At coarseness 2 the finest bucket 21 falls in bucket 5, and the bounds remembered are
        // those of 20 to 23.
        m_lastBucket = BucketOf(magnitude) >> m_coarseness;
        const std::size_t finest = m_lastBucket << m_coarseness;
        const std::size_t last = std::min(finest + (std::size_t{1} << m_coarseness), kBuckets) - 1;
        m_lastLow = LowOf(static_cast<int>(finest) + kFirstBucket);
        m_lastHigh = HighOf(static_cast<int>(last) + kFirstBucket);
    }
    buckets.Add(m_lastBucket, count);
    Fit();
}

void QuantileSketch::Merge(const QuantileSketch& other) {
    if (other.m_coarseness < m_coarseness) {
        // The other sketch is const, so a copy is coarsened; the second call finds equal
        // coarseness and goes on past this branch.
        QuantileSketch coarsened = other;
        coarsened.Coarsen(m_coarseness);
        Merge(coarsened);
        return;
    }
    Coarsen(other.m_coarseness);
    m_negative.Merge(other.m_negative);
    m_positive.Merge(other.m_positive);
    m_zero += other.m_zero;
    m_count += other.m_count;
    Fit();
}

double QuantileSketch::Quantile(double q) const {
    if (m_count == 0) {
        return 0;
    }
    // For 5 values and q = 0.5 the rank is 2. With buckets of 2, 1 and 2 values, the second is the
    // first whose running count, 3, exceeds it.
    const auto rank = static_cast<std::uint64_t>(std::floor(q * static_cast<double>(m_count - 1)));
    std::uint64_t seen = 0;
    double found = 0;
    bool done = false;
    Each([&](double middle, std::uint64_t count) {
        // Each cannot be stopped early, so done keeps the first match.
        if (!done && rank < seen + count) {
            found = middle;
            done = true;
        }
        seen += count;
    });
    return found;
}

// The total is not written; Load adds it up from the zeros and the bucket counts.
void QuantileSketch::Save(std::string& bytes) const {
    state::Put(bytes, m_zero);
    SaveBuckets(bytes, m_negative, m_coarseness);
    SaveBuckets(bytes, m_positive, 0);
}

void QuantileSketch::Load(std::string_view& bytes) {
    // Reading into a fresh sketch leaves this one as it was when bad bytes throw, though part of
    // bytes may be consumed by then.
    QuantileSketch loaded;
    loaded.m_zero = state::Take(bytes);
    loaded.m_count = loaded.m_zero + LoadBuckets(bytes, loaded.m_negative, &loaded.m_coarseness);
    loaded.m_count += LoadBuckets(bytes, loaded.m_positive, nullptr);
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
