// A column's figures from its kept values and its statistics beyond them (Describe).
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"
#include "kinds/checks/ValueReadings.h"
#include "kinds/column/ColumnStatistics.h"

namespace tarnwick::kinds {

namespace {

// The first few of counts, commonest first, equal counts in the order of their texts.
template <class Map>
std::vector<ColumnStatistics::Counted> Commonest(const Map& counts, std::size_t few) {
    std::vector<ColumnStatistics::Counted> all;
    all.reserve(counts.size());
    for (const auto& [text, count] : counts) {
        all.push_back({text, count});
    }
    // Equal counts fall back to the text because the map may be unordered: without that tie-break
    // the same counts could list differently from one run to the next.
    const auto before = [](const ColumnStatistics::Counted& a, const ColumnStatistics::Counted& b) {
        return a.count != b.count ? a.count > b.count : a.text < b.text;
    };
    const std::size_t shown = std::min(few, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                      before);
    all.resize(shown);
    return all;
}
// A number or time value with its count, for the exact figures of the kept values.
struct Keyed {
    // Several entries may share a key, as different texts can read as the same number or time.
    double key;
    std::uint64_t count;
};

// The value at rank q * (n - 1) of sorted keyed values, between the two nearest ranks.
double QuantileOf(const std::vector<Keyed>& sorted, std::uint64_t total, double q) {
    // The total must be at least 1, as total - 1 is unsigned and would wrap at zero; Describe
    // returns before this when nothing was ordered. For 10, 20, 30, 40 once each, q = 0.25 gives
    // rank 0.75, so 10 + 0.75 * 10 = 17.5.
    const double rank = q * static_cast<double>(total - 1);
    const auto below = static_cast<std::uint64_t>(std::floor(rank));
    const double fraction = rank - static_cast<double>(below);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        seen += sorted[i].count;
        // With 10 counted three times and 20 once, q = 0.75 gives rank 2.25: rank 2 is the last 10
        // and rank 3 the 20, so the result is 12.5. At rank 1 the next rank would still be a 10.
        if (below < seen) {
            // The next rank is in this entry too, or in the next one.
            const double next =
                below + 1 < seen || i + 1 == sorted.size() ? sorted[i].key : sorted[i + 1].key;
            return sorted[i].key + fraction * (next - sorted[i].key);
        }
    }
    return sorted.empty() ? 0 : sorted.back().key;
}

// Maps a key to one of the equal bins, keeping keys at or past the ends inside. From 0 to 100, 37
// gives 7.4 and so bin 7, while 100 gives 20 and is held to bin 19.
std::size_t BinOf(double key, double low, double high) {
    // A column of one single key has no width to divide by; everything goes to the first bin.
    if (high <= low) {
        return 0;
    }
    const double place = (key - low) / (high - low) * ColumnStatistics::kHistogramBins;
    // The lower clamp comes before the cast, since converting a negative double to an unsigned
    // type is undefined.
    return std::min<std::size_t>(ColumnStatistics::kHistogramBins - 1,
                                 static_cast<std::size_t>(std::max(0.0, place)));
}
}  // namespace

// Works on a copy of the statistics, into which the kept values are added, so a column can be
// described again or go on growing. The kept values are passed over twice: once to settle how
// numeric dates read, then to accumulate them under that reading.
ColumnStatistics::Figures ColumnStatistics::Describe(const DistinctValues& values,
                                                     std::string_view kindId) const {
    Figures figures;
    figures.order = OrderOf(kindId);
    // Done before the early return for no values, so a column of nothing but empty values still
    // reports them.
    for (const auto& [marker, count] : m_markers) {
        figures.empty += count;
    }
    figures.emptyMarkers = Commonest(m_markers, m_markers.size());
    // Taken from this object, not from the copy below, whose count also takes in the kept values.
    // It decides throughout between exact figures and those from the sketches.
    const bool capped = m_count > 0;
    const std::size_t kept = values.Size();
    // Numeric dates are read month first when more values hold only that way than day first.
    std::uint64_t monthFirst = m_monthFirst;
    std::uint64_t dayFirst = m_dayFirst;
    // This vote has to be complete before any value is accumulated, because a date such as
    // 03/04/2024 is settled only by the others. Votes are weighted by occurrences, and a tie reads
    // day first.
    if (figures.order == Order::kTime) {
        TimeReading time;
        for (std::size_t i = 0; i < kept; ++i) {
            if (ReadTimeValue(values.ValueOf(values.At(i)), false, time)) {
                monthFirst += time.monthFirst ? values.At(i).count : 0;
                dayFirst += time.dayFirst ? values.At(i).count : 0;
            }
        }
    }
    // Everything beyond the kept values, with the kept ones added.
    ColumnStatistics all = *this;
    std::vector<Keyed> keyed;
    std::string shape;
    std::unordered_map<std::string, std::uint64_t> shapes;
    for (std::size_t i = 0; i < kept; ++i) {
        const std::string_view value = values.ValueOf(values.At(i));
        const std::uint64_t count = values.At(i).count;
        // Kept values are read in every order, whatever is followed beyond them. Their shapes stay
        // out of the copy, being counted in full in the local map; the sampled ones are scaled
        // separately.
        all.Accumulate(value, HashBytes(value), count, monthFirst > dayFirst, kAll, false);
        ShapeOf(value, shape);
        // Values of a thousand shapes have no commonest one worth the memory of all of them.
        if (shapes.size() < kShapesCounted || shapes.count(shape) != 0) {
            shapes[shape] += count;
        }
        if (figures.order == Order::kNumber) {
            NumberReading number;
            if (ReadNumberValue(value, number)) {
                keyed.push_back({number.value, count});
            }
        } else if (figures.order == Order::kTime) {
            TimeReading time;
            NumberReading number;
            // What reads as a number is not taken for a time, except exactly eight digits, such as
            // 20240131, which may be a date without separators.
            if ((!ReadNumberValue(value, number) || (value.size() == 8 && AllDigits(value))) &&
                ReadTimeValue(value, monthFirst > dayFirst, time)) {
                keyed.push_back({time.key, count});
            }
        }
    }
    figures.values = all.m_count;
    if (figures.values == 0) {
        return figures;
    }
    figures.distinct = kept;
    // The sketch may estimate fewer than the kept values, which are certainly distinct, so these
    // are the floor: 1,000 kept and an estimate of 990 give 1,000.
    if (capped) {
        // The values beyond the kept ones, with the kept ones added.
        figures.distinct = std::max<std::uint64_t>(
            kept, static_cast<std::uint64_t>(std::llround(all.m_distinct.Estimate())));
        figures.distinctEstimated = true;
    }
    figures.shortest = all.m_shortest;
    figures.longest = all.m_longest;
    // The commonest kept values, equal counts in the order first seen.
    std::vector<std::uint32_t> top(kept);
    // Positions are sorted instead of the values, which stay in place; a position also serves as
    // the tie-break.
    for (std::size_t i = 0; i < kept; ++i) {
        top[i] = static_cast<std::uint32_t>(i);
    }
    const std::size_t shown = std::min(kept, kTop);
    std::partial_sort(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(shown), top.end(),
                      [&](std::uint32_t a, std::uint32_t b) {
                          return values.At(a).count != values.At(b).count
                                     ? values.At(a).count > values.At(b).count
                                     : a < b;
                      });
    for (std::size_t i = 0; i < shown; ++i) {
        figures.top.push_back(
            {std::string(values.ValueOf(values.At(top[i]))), values.At(top[i]).count});
    }
    figures.topEstimated = capped;
    // The shapes beyond the kept values, counted one in kShapeSampling, stand for them all.
    for (const auto& [beyondShape, count] : m_shapes) {
        // Uses this object's own counts, as the copy's total includes kept values that were never
        // sampled. With 1,000 values beyond and 125 sampled, a shape counted 25 times stands for
        // 200.
        shapes[beyondShape] += static_cast<std::uint64_t>(
            std::llround(static_cast<double>(count) * static_cast<double>(m_count) /
                         static_cast<double>(m_shapesSampled)));
    }
    figures.shapes = Commonest(shapes, kTop);
    const Extremes* range = &all.m_bytes;
    figures.ordered = figures.values;
    if (figures.order == Order::kVersion) {
        range = &all.m_versions;
    } else if (figures.order == Order::kNumber) {
        range = &all.m_numbers;
        figures.ordered = all.m_numberCount;
    } else if (figures.order == Order::kTime) {
        range = &all.m_times;
        figures.ordered = all.m_timeCount;
        figures.spellings = Commonest(all.m_spellings, kSpellings);
        figures.unpadded = all.m_unpadded;
    }
    if (range->any) {
        figures.minimum = range->low;
        figures.maximum = range->high;
    }
    if (figures.order == Order::kNumber && figures.ordered > 0) {
        // The comparison is strict, so a tie goes to the separator listed first, and the figure
        // stays 0 when none was met.
        std::uint64_t most = 0;
        for (std::size_t i = 0; i < kDecimals.size(); ++i) {
            if (all.m_decimals[i] > most) {
                most = all.m_decimals[i];
                figures.decimalSeparator = kDecimals[i];
            }
        }
        most = 0;
        for (std::size_t i = 0; i < kGroups.size(); ++i) {
            if (all.m_groups[i] > most) {
                most = all.m_groups[i];
                figures.groupSeparator = kGroups[i];
            }
        }
    }
    if (figures.order != Order::kNumber && figures.order != Order::kTime) {
        return figures;
    }
    std::sort(keyed.begin(), keyed.end(),
              [](const Keyed& a, const Keyed& b) { return a.key < b.key; });
    figures.low = range->lowKey;
    figures.high = range->highKey;
    // Times beyond the kept values are in no sketch, so a histogram of a capped time column would
    // show the kept ones only; it is left empty, with the range still given.
    if (figures.ordered == 0 || (capped && figures.order == Order::kTime)) {
        return figures;
    }
    figures.histogram.assign(kHistogramBins, 0);
    if (!capped) {
        for (const Keyed& entry : keyed) {
            figures.histogram[BinOf(entry.key, figures.low, figures.high)] += entry.count;
        }
    } else {
        // The sketch holds kept and further numbers alike. A bucket's middle may lie slightly
        // outside the exact range, which BinOf absorbs.
        all.m_sketch.Each([&](double middle, std::uint64_t count) {
            figures.histogram[BinOf(middle, figures.low, figures.high)] += count;
        });
    }
    if (figures.order != Order::kNumber) {
        return figures;
    }
    const double n = static_cast<double>(figures.ordered);
    // Taking the deviations from a finished mean loses less precision than subtracting large sums.
    // For 2, 4, 9 the mean is 5, the squares add up to 26, and the deviation is the root of 26 /
    // 2, about 3.61.
    if (!capped) {
        long double sum = 0;
        for (const Keyed& entry : keyed) {
            sum += static_cast<long double>(entry.key) * entry.count;
        }
        const long double mean = sum / figures.ordered;
        long double squares = 0;
        for (const Keyed& entry : keyed) {
            squares += (entry.key - mean) * (entry.key - mean) * entry.count;
        }
        figures.mean = static_cast<double>(mean);
        figures.deviation =
            figures.ordered > 1 ? static_cast<double>(std::sqrt(squares / (n - 1))) : 0;
        for (int q = 0; q < 3; ++q) {
            figures.quartiles[q] = QuantileOf(keyed, figures.ordered, 0.25 * (q + 1));
        }
    } else {
        const long double mean = all.m_sum.Value() / figures.ordered;
        figures.mean = static_cast<double>(mean);
        // The same spread from running sums: for 2, 4, 9 it is 101 - 25 * 3 = 26. Rounding can
        // leave it just below zero when the numbers are nearly equal, hence the clamp before the
        // root, which would otherwise give NaN.
        const long double spread = all.m_squares.Value() - mean * mean * figures.ordered;
        figures.deviation =
            figures.ordered > 1
                ? static_cast<double>(std::sqrt(std::max<long double>(0, spread) / (n - 1)))
                : 0;
        for (int q = 0; q < 3; ++q) {
            figures.quartiles[q] = all.m_sketch.Quantile(0.25 * (q + 1));
        }
        figures.quartilesEstimated = true;
    }
    return figures;
}

}  // namespace tarnwick::kinds
