// Quantiles of numbers beyond those a column keeps: counts in buckets of logarithmic width, so
// that any quantile is read within a relative error of kRelativeError, and sketches of
// partitions add up to the sketch of the whole whatever the order. A sketch bounded to fewer
// buckets than its values span merges its buckets in pairs until they fit (each merge about
// doubles the error): the coarseness is the least that holds all the values met, so that it
// too is the same whatever the order.
#ifndef TARNWICK_KINDS_QUANTILESKETCH_H
#define TARNWICK_KINDS_QUANTILESKETCH_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::kinds {

class QuantileSketch {
  public:
    // Bucket i holds magnitudes in (g^(i-1), g^i] with g = (1 + e) / (1 - e): its middle is
    // within e of each. Magnitudes below 1e-9 count as 0 and above 1e18 fall in the last
    // bucket, which bounds the buckets to about 3,200 per sign.
    static constexpr double kRelativeError = 0.01;

    // Buckets merged in pairs this many times at the most, the error then past 80 %.
    static constexpr int kCoarsest = 7;
    static constexpr std::size_t kFewestBuckets = 64;

    // The most counts a sketch that takes at most bytes may hold (never below kFewestBuckets);
    // before the first value.
    void Bound(std::size_t bytes);
    void Add(double value, std::uint64_t count);
    void Merge(const QuantileSketch& other);
    std::uint64_t Count() const { return m_count; }
    // The value at rank q * (count - 1) of the sorted values (0 <= q <= 1); 0 when empty.
    double Quantile(double q) const;
    // The relative error of what Quantile reads: kRelativeError unless the buckets were merged.
    double RelativeError() const;
    // How many times the buckets were merged in pairs.
    int Coarseness() const { return m_coarseness; }
    // Each bucket's middle with its count, smallest first.
    template <class Visit>
    void Each(Visit&& visit) const;

    // The memory its counts take, in bytes.
    std::size_t Footprint() const {
        return (m_negative.counts.capacity() + m_positive.counts.capacity()) *
               sizeof(std::uint64_t);
    }
    // A sketch of merged buckets is saved with a first negative bucket past the finest ones
    // (its coarseness beyond them, of no count), which a reader that knows of no coarseness
    // refuses as malformed; a sketch of the finest buckets is saved as it always was.
    void Save(std::string& bytes) const;
    // Reads what Save wrote from the front of bytes, removing it; throws on bad bytes. The
    // sketch read is unbounded.
    void Load(std::string_view& bytes);

  private:
    // The index of a magnitude's bucket in m_negative and m_positive, and its middle.
    static std::size_t BucketOf(double magnitude);
    // The middle of a bucket of buckets merged coarseness times.
    static double MiddleOf(std::size_t bucket, int coarseness);

    // Counts of the buckets from first on, smallest magnitude first: the span of those that
    // a sign's values met (empty until one comes), so that numbers of a few magnitudes take a
    // few hundred counts rather than all.
    struct Buckets {
        std::size_t first = 0;
        std::vector<std::uint64_t> counts;
        // The sketch's bound: the counts grow to it at the most, then merge.
        std::size_t most = ~std::size_t{0};
        void Add(std::size_t bucket, std::uint64_t count);
        void Merge(const Buckets& other);
        // Each pair of buckets (2i, 2i + 1) as one bucket i.
        void Halve();

      private:
        // Widens the span to hold buckets low to high.
        void Cover(std::size_t low, std::size_t high);
    };
    // Merges buckets in pairs until they fit m_mostBuckets, or the coarsest.
    void Fit();
    void Coarsen(int coarseness);

    Buckets m_negative;
    Buckets m_positive;
    std::size_t m_mostBuckets = ~std::size_t{0};
    int m_coarseness = 0;
    std::uint64_t m_zero = 0;
    std::uint64_t m_count = 0;
    // The magnitudes of the bucket last added to, which the next value often falls in too.
    double m_lastLow = 0;
    double m_lastHigh = -1;
    std::size_t m_lastBucket = 0;
};

template <class Visit>
void QuantileSketch::Each(Visit&& visit) const {
    for (std::size_t b = m_negative.counts.size(); b-- > 0;) {
        if (m_negative.counts[b] > 0) {
            visit(-MiddleOf(m_negative.first + b, m_coarseness), m_negative.counts[b]);
        }
    }
    if (m_zero > 0) {
        visit(0.0, m_zero);
    }
    for (std::size_t b = 0; b < m_positive.counts.size(); ++b) {
        if (m_positive.counts[b] > 0) {
            visit(MiddleOf(m_positive.first + b, m_coarseness), m_positive.counts[b]);
        }
    }
}

}  // namespace tarnwick::kinds

#endif
