// A column's statistics beside its kind: what its empty values were, how many values are
// distinct, its range in the kind's own order, the mean, spread and quartiles of numbers,
// lengths, the commonest values and shapes, the spelling of dates and the separators of
// numbers.
//
// The column keeps its distinct values with their counts, and the figures are read from them
// when asked for, exactly. What this class keeps as the values come is only what those kept
// values cannot tell: the empty markers met, and the values beyond the kept ones, summed (the
// count, the extremes in every order, sums of numbers, a quantile sketch, a distinct sketch,
// the shapes and spellings met). Every part adds up across partitions whatever the order.
#ifndef TARNWICK_KINDS_COLUMNSTATISTICS_H
#define TARNWICK_KINDS_COLUMNSTATISTICS_H

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/column/DistinctSketch.h"
#include "kinds/column/DistinctValues.h"
#include "kinds/column/ExactSum.h"
#include "kinds/column/QuantileSketch.h"

namespace tarnwick::kinds {

class ColumnStatistics {
  public:
    static constexpr std::size_t kTop = 5;
    static constexpr std::size_t kSpellings = 3;
    static constexpr std::size_t kHistogramBins = 20;
    // The distinct sketch takes at most this part of a column's share of the memory, the
    // quantile sketch at most kQuantileShare: a column of 1,000 in the default 64 MiB holds
    // numbers of twelve orders of magnitude in its finest buckets.
    static constexpr std::size_t kSketchShare = 8;
    static constexpr std::size_t kQuantileShare = 4;

    // How a kind's values are ordered for their minimum and maximum.
    enum class Order { kBytes, kNumber, kTime, kVersion };
    static Order OrderOf(std::string_view kindId);

    struct Counted {
        std::string text;
        std::uint64_t count;
    };

    struct Figures {
        Order order = Order::kBytes;
        std::uint64_t values = 0;
        std::uint64_t empty = 0;
        // The empty values as they were spelt ("" for blanks), commonest first.
        std::vector<Counted> emptyMarkers;
        std::uint64_t distinct = 0;
        bool distinctEstimated = false;
        // The values that read in the kind's order (all of them for bytes and versions).
        std::uint64_t ordered = 0;
        std::string minimum;
        std::string maximum;
        // Of numbers: sample standard deviation, and the quartiles interpolated between ranks.
        double mean = 0;
        double deviation = 0;
        double quartiles[3] = {0, 0, 0};
        bool quartilesEstimated = false;
        // In characters.
        std::uint64_t shortest = 0;
        std::uint64_t longest = 0;
        std::vector<Counted> top;
        // More distinct values came than are kept: the top values are among the kept ones.
        bool topEstimated = false;
        std::vector<Counted> shapes;
        std::vector<Counted> spellings;
        // Dates and times with a day, month or hour of one digit where its spelling has two.
        std::uint64_t unpadded = 0;
        char decimalSeparator = 0;
        char groupSeparator = 0;
        // Of numbers, dates and times: kHistogramBins counts of equal bins from low to high
        // (keys of times: seconds from 1970, or of the day); empty when there is none.
        double low = 0;
        double high = 0;
        std::vector<std::uint64_t> histogram;
    };

    // The memory the column's share allows its sketches, before the first value: a small share
    // takes a distinct sketch of fewer registers and a quantile sketch of fewer buckets (their
    // estimates the coarser).
    void Bound(std::size_t share) {
        m_distinct.Bound(share / kSketchShare);
        m_sketch.Bound(share / kQuantileShare);
    }
    // An empty value, as it was spelt after trimming.
    void AddEmpty(std::string_view trimmed, std::uint64_t count);
    // A value the column does not keep (its kept values: kept). The first one decides from the
    // kept values which orders
    // the values beyond them are followed in: numbers, times and versions each when at least a
    // tenth of the kept values read so (bytes always); their shapes are counted one in eight,
    // chosen by the hash, and scaled.
    void AddBeyond(const DistinctValues& kept, std::string_view value, std::uint64_t hash,
                   std::uint64_t count);
    void Merge(const ColumnStatistics& other);
    // The statistics of a part of the input's values beyond a column's kept ones, following the
    // orders that column's statistics follow (Followed, once they have a value beyond): their
    // shapes and spellings are kept whatever their number, in the order first met, so that
    // Merge after the values before the part adds them as if they had come one by one.
    static ColumnStatistics ForPart(unsigned followed);
    unsigned Followed() const { return m_followed; }
    // About the memory held, in bytes.
    std::size_t Footprint() const;
    // Whether these statistics count that many empty values and values beyond the kept ones.
    bool Counts(std::uint64_t empty, std::uint64_t beyond) const;
    void Save(std::string& bytes) const;
    // Reads what Save wrote from the front of bytes, removing it; throws on bad bytes.
    void Load(std::string_view& bytes);

    // The figures of the column whose kept values are values, this being its statistics, for a
    // kind of that id.
    Figures Describe(const DistinctValues& values, std::string_view kindId) const;

  private:
    using CountMap = std::map<std::string, std::uint64_t>;
    // Shapes and spellings of the values beyond the kept ones, kept per column up to these.
    static constexpr std::size_t kShapesKept = 256;
    static constexpr std::size_t kSpellingsKept = 64;
    // The most shapes of kept values counted, and one value in this many beyond the kept ones
    // has its shape counted (a power of two).
    static constexpr std::size_t kShapesCounted = 4096;
    static constexpr std::uint64_t kShapeSampling = 8;
    static constexpr std::string_view kDecimals = ".,";
    static constexpr std::string_view kGroups = ",._' ";

    struct Extremes {
        bool any = false;
        std::string low;
        std::string high;
        double lowKey = 0;
        double highKey = 0;
    };

    // The orders followed beyond the kept values, as bits.
    static constexpr unsigned kNumbers = 1;
    static constexpr unsigned kTimes = 2;
    static constexpr unsigned kVersions = 4;
    static constexpr unsigned kAll = kNumbers | kTimes | kVersions;
    static unsigned OrdersOf(const DistinctValues& kept);
    // A value into the sums; its shape too when beyond (the kept ones' are counted apart).
    void Accumulate(std::string_view value, std::uint64_t hash, std::uint64_t count,
                    bool monthFirst, unsigned follow, bool beyond);
    static void Widen(Extremes& extremes, std::string_view value, double key);
    void CountShape(std::string_view value, std::uint64_t count);
    void WidenVersions(std::string_view value);
    static void WidenBytes(Extremes& extremes, std::string_view low, std::string_view high);
    static void WidenExtremes(Extremes& into, const Extremes& from);
    static void AddCapped(std::map<std::string, std::uint64_t>& counts, std::string_view text,
                          std::uint64_t count, std::size_t capacity, std::uint64_t& others);
    // A shape or spelling of a part, in the order first met.
    static std::uint64_t& AddInOrder(std::map<std::string, std::uint64_t>& counts,
                                     std::vector<std::string>& order, std::string_view text,
                                     std::uint64_t count);
    // Adds a part's, or another's, counts of shapes or spellings.
    static void MergeCapped(std::map<std::string, std::uint64_t>& counts,
                            const std::map<std::string, std::uint64_t>& others,
                            const std::vector<std::string>& order, std::size_t capacity,
                            std::uint64_t& beyond);

    std::map<std::string, std::uint64_t> m_markers;
    // The values beyond the kept ones.
    std::uint64_t m_count = 0;
    std::uint64_t m_shortest = 0;
    std::uint64_t m_longest = 0;
    Extremes m_bytes;
    Extremes m_versions;
    Extremes m_numbers;
    Extremes m_times;
    std::uint64_t m_numberCount = 0;
    ExactSum m_sum;
    ExactSum m_squares;
    std::uint64_t m_timeCount = 0;
    // Numeric dates that read only month first, or only day first.
    std::uint64_t m_monthFirst = 0;
    std::uint64_t m_dayFirst = 0;
    std::uint64_t m_unpadded = 0;
    QuantileSketch m_sketch;
    DistinctSketch m_distinct;
    // Shapes and spellings, up to a bound; the occurrences of others beyond it.
    std::map<std::string, std::uint64_t> m_shapes;
    std::uint64_t m_otherShapes = 0;
    // The occurrences beyond the kept values whose shapes were counted, and the orders followed.
    std::uint64_t m_shapesSampled = 0;
    unsigned m_followed = 0;
    std::map<std::string, std::uint64_t> m_spellings;
    std::uint64_t m_otherSpellings = 0;
    // Occurrences of each decimal separator (kDecimals) and separator of thousands (kGroups).
    std::uint64_t m_decimals[2] = {0, 0};
    std::uint64_t m_groups[5] = {0, 0, 0, 0, 0};
    // The shape last counted and its count in m_shapes, which the next value most often
    // shares; a copy starts without it, as it points into the other's map.
    struct ShapeCache {
        ShapeCache() = default;
        ShapeCache(const ShapeCache&) {}
        ShapeCache& operator=(const ShapeCache&) {
            shape.clear();
            count = nullptr;
            return *this;
        }
        std::string shape;
        std::uint64_t* count = nullptr;
    };
    ShapeCache m_lastShape;
    // Statistics of a part (ForPart), and its shapes and spellings in the order first met.
    bool m_inPart = false;
    std::vector<std::string> m_shapeOrder;
    std::vector<std::string> m_spellingOrder;
};

}  // namespace tarnwick::kinds

#endif
