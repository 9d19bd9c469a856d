#include "kinds/column/ColumnStatistics.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"
#include "kinds/checks/ValueReadings.h"
#include "kinds/column/Column.h"
#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

// Shapes and spellings of the values beyond the kept ones, kept per column up to these.
constexpr std::size_t kShapesKept = 256;
constexpr std::size_t kSpellingsKept = 64;
// The most shapes of kept values counted, and one value in this many beyond the kept ones has
// its shape counted (a power of two).
constexpr std::size_t kShapesCounted = 4096;
constexpr std::uint64_t kShapeSampling = 8;

using CountMap = std::map<std::string, std::uint64_t>;

constexpr std::string_view kDecimals = ".,";
constexpr std::string_view kGroups = ",._' ";

// The first few of counts, commonest first, equal counts in the order of their texts.
template <class Map>
std::vector<ColumnStatistics::Counted> Commonest(const Map& counts, std::size_t few) {
    std::vector<ColumnStatistics::Counted> all;
    all.reserve(counts.size());
    for (const auto& [text, count] : counts) {
        all.push_back({text, count});
    }
    const auto before = [](const ColumnStatistics::Counted& a, const ColumnStatistics::Counted& b) {
        return a.count != b.count ? a.count > b.count : a.text < b.text;
    };
    const std::size_t shown = std::min(few, all.size());
    std::partial_sort(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(shown), all.end(),
                      before);
    all.resize(shown);
    return all;
}

void SaveCounts(std::string& bytes, const CountMap& counts) {
    state::Put(bytes, counts.size());
    for (const auto& [text, count] : counts) {
        state::PutText(bytes, text);
        state::Put(bytes, count);
    }
}

void LoadCounts(std::string_view& bytes, CountMap& counts, std::size_t capacity) {
    const std::uint64_t size = state::Take(bytes);
    if (size > capacity) {
        throw KindsError("Column state is malformed");
    }
    for (std::uint64_t i = 0; i < size; ++i) {
        const std::string_view text = state::TakeText(bytes);
        const std::uint64_t count = state::Take(bytes);
        if (count == 0) {
            throw KindsError("Column state is malformed");
        }
        counts[std::string(text)] += count;
    }
}

// A number or time value with its count, for the exact figures of the kept values.
struct Keyed {
    double key;
    std::uint64_t count;
};

// The value at rank q * (n - 1) of sorted keyed values, between the two nearest ranks.
double QuantileOf(const std::vector<Keyed>& sorted, std::uint64_t total, double q) {
    const double rank = q * static_cast<double>(total - 1);
    const auto below = static_cast<std::uint64_t>(std::floor(rank));
    const double fraction = rank - static_cast<double>(below);
    std::uint64_t seen = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        seen += sorted[i].count;
        if (below < seen) {
            // The next rank is in this entry too, or in the next one.
            const double next =
                below + 1 < seen || i + 1 == sorted.size() ? sorted[i].key : sorted[i + 1].key;
            return sorted[i].key + fraction * (next - sorted[i].key);
        }
    }
    return sorted.empty() ? 0 : sorted.back().key;
}

std::size_t BinOf(double key, double low, double high) {
    if (high <= low) {
        return 0;
    }
    const double place = (key - low) / (high - low) * ColumnStatistics::kHistogramBins;
    return std::min<std::size_t>(ColumnStatistics::kHistogramBins - 1,
                                 static_cast<std::size_t>(std::max(0.0, place)));
}

}  // namespace

ColumnStatistics::Order ColumnStatistics::OrderOf(std::string_view kindId) {
    if (kindId == "integer" || kindId == "decimal") {
        return Order::kNumber;
    }
    if (kindId == "date" || kindId == "time" || kindId == "datetime") {
        return Order::kTime;
    }
    return kindId == "version" ? Order::kVersion : Order::kBytes;
}

void ColumnStatistics::AddEmpty(std::string_view trimmed, std::uint64_t count) {
    m_markers[std::string(trimmed)] += count;
}

void ColumnStatistics::Widen(Extremes& extremes, std::string_view value, double key) {
    if (!extremes.any) {
        extremes = {true, std::string(value), std::string(value), key, key};
        return;
    }
    if (key < extremes.lowKey) {
        extremes.low.assign(value);
        extremes.lowKey = key;
    }
    if (key > extremes.highKey) {
        extremes.high.assign(value);
        extremes.highKey = key;
    }
}

void ColumnStatistics::WidenBytes(Extremes& extremes, std::string_view low, std::string_view high) {
    if (!extremes.any) {
        extremes.any = true;
        extremes.low.assign(low);
        extremes.high.assign(high);
        return;
    }
    if (low < extremes.low) {
        extremes.low.assign(low);
    }
    if (high > extremes.high) {
        extremes.high.assign(high);
    }
}

void ColumnStatistics::AddCapped(CountMap& counts, std::string_view text, std::uint64_t count,
                                 std::size_t capacity, std::uint64_t& others) {
    const auto found = counts.find(std::string(text));
    if (found != counts.end()) {
        found->second += count;
    } else if (counts.size() < capacity) {
        counts.emplace(std::string(text), count);
    } else {
        others += count;
    }
}

std::uint64_t& ColumnStatistics::AddInOrder(CountMap& counts, std::vector<std::string>& order,
                                            std::string_view text, std::uint64_t count) {
    const auto [found, added] = counts.emplace(std::string(text), 0);
    found->second += count;
    if (added) {
        order.push_back(found->first);
    }
    return found->second;
}

void ColumnStatistics::MergeCapped(CountMap& counts, const CountMap& others,
                                   const std::vector<std::string>& order, std::size_t capacity,
                                   std::uint64_t& beyond) {
    if (order.empty()) {
        for (const auto& [text, count] : others) {
            AddCapped(counts, text, count, capacity, beyond);
        }
        return;
    }
    for (const std::string& text : order) {
        AddCapped(counts, text, others.at(text), capacity, beyond);
    }
}

std::size_t ColumnStatistics::Footprint() const {
    // A map's node holds its key and count beside three links and a colour.
    const auto counted = [](const CountMap& counts) {
        std::size_t bytes = 0;
        for (const auto& [text, count] : counts) {
            bytes += 48 + sizeof(std::string) + text.capacity();
        }
        return bytes;
    };
    return sizeof(*this) + m_sketch.Footprint() + m_distinct.Footprint() + m_sum.Footprint() +
           m_squares.Footprint() + counted(m_markers) + counted(m_shapes) + counted(m_spellings) +
           (m_shapeOrder.capacity() + m_spellingOrder.capacity()) * sizeof(std::string);
}

ColumnStatistics ColumnStatistics::ForPart(unsigned followed) {
    ColumnStatistics part;
    part.m_inPart = true;
    part.m_followed = followed;
    return part;
}

unsigned ColumnStatistics::OrdersOf(const Column& column) {
    std::uint64_t all = 0;
    std::uint64_t numbers = 0;
    std::uint64_t times = 0;
    std::uint64_t versions = 0;
    for (std::size_t i = 0; i < column.Distinct(); ++i) {
        const std::string_view value = column.Example(static_cast<int>(i));
        const std::uint64_t count = column.CountOf(i);
        all += count;
        NumberReading number;
        TimeReading time;
        const bool isNumber = ReadNumberValue(value, number);
        numbers += isNumber ? count : 0;
        times += (!isNumber || (value.size() == 8 && AllDigits(value))) &&
                         ReadTimeValue(value, false, time)
                     ? count
                     : 0;
        // A version that is no number: "1.2" is a decimal before it is a version.
        versions += !isNumber && IsVersion(value) ? count : 0;
    }
    const auto followed = [&](std::uint64_t part) { return part * 10 >= all; };
    return (followed(numbers) ? kNumbers : 0) | (followed(times) ? kTimes : 0) |
           (followed(versions) ? kVersions : 0);
}

void ColumnStatistics::AddBeyond(const Column& column, std::string_view value, std::uint64_t hash,
                                 std::uint64_t count) {
    if (m_count == 0 && !m_inPart) {
        m_followed = OrdersOf(column);
    }
    Accumulate(value, hash, count, false, m_followed, true);
}

void ColumnStatistics::Accumulate(std::string_view value, std::uint64_t hash, std::uint64_t count,
                                  bool monthFirst, unsigned follow, bool beyond) {
    const std::uint64_t length = CodePoints(value);
    m_shortest = m_count == 0 ? length : std::min(m_shortest, length);
    m_longest = std::max(m_longest, length);
    m_count += count;
    m_distinct.Add(hash);
    // Bytes and versions compare values themselves; equal ones keep the first seen.
    WidenBytes(m_bytes, value, value);
    if ((follow & kVersions) != 0) {
        WidenVersions(value);
    }
    if (beyond && (hash & (kShapeSampling - 1)) == 0) {
        CountShape(value, count);
    }
    if ((follow & (kNumbers | kTimes)) == 0) {
        return;
    }
    NumberReading number;
    const bool isNumber = ReadNumberValue(value, number);
    if (isNumber && (follow & kNumbers) != 0) {
        m_numberCount += count;
        m_sum.Add(number.value, count);
        m_squares.AddSquare(number.value, count);
        Widen(m_numbers, value, number.value);
        m_sketch.Add(number.value, count);
        if (number.decimal != 0) {
            m_decimals[kDecimals.find(number.decimal)] += count;
        }
        if (number.group != 0) {
            m_groups[kGroups.find(number.group)] += count;
        }
    }
    // Whole numbers other than eight digits (20240105) are no dates.
    TimeReading time;
    if ((follow & kTimes) != 0 && (!isNumber || (value.size() == 8 && AllDigits(value))) &&
        ReadTimeValue(value, monthFirst, time)) {
        m_timeCount += count;
        Widen(m_times, value, time.key);
        if (m_inPart) {
            AddInOrder(m_spellings, m_spellingOrder, time.spelling, count);
        } else {
            AddCapped(m_spellings, time.spelling, count, kSpellingsKept, m_otherSpellings);
        }
        m_monthFirst += time.monthFirst ? count : 0;
        m_dayFirst += time.dayFirst ? count : 0;
        m_unpadded += time.unpadded ? count : 0;
    }
}

void ColumnStatistics::WidenVersions(std::string_view value) {
    if (!m_versions.any) {
        Widen(m_versions, value, 0);
    } else if (CompareVersions(value, m_versions.low) < 0) {
        m_versions.low.assign(value);
    } else if (CompareVersions(value, m_versions.high) > 0) {
        m_versions.high.assign(value);
    }
}

void ColumnStatistics::CountShape(std::string_view value, std::uint64_t count) {
    m_shapesSampled += count;
    char buffer[kShapeSize];
    const std::string_view shape(buffer, ShapeOf(value, buffer));
    if (m_lastShape.count != nullptr && shape == m_lastShape.shape) {
        *m_lastShape.count += count;
    } else if (m_inPart) {
        m_lastShape.count = &AddInOrder(m_shapes, m_shapeOrder, shape, count);
        m_lastShape.shape = shape;
    } else if (m_shapes.size() < kShapesKept || m_shapes.count(std::string(shape)) != 0) {
        std::uint64_t& counted = m_shapes[std::string(shape)];
        counted += count;
        m_lastShape.shape = shape;
        m_lastShape.count = &counted;
    } else {
        m_otherShapes += count;
    }
}

void ColumnStatistics::WidenExtremes(Extremes& into, const Extremes& from) {
    if (from.any) {
        Widen(into, from.low, from.lowKey);
        Widen(into, from.high, from.highKey);
    }
}

void ColumnStatistics::Merge(const ColumnStatistics& other) {
    for (const auto& [marker, count] : other.m_markers) {
        m_markers[marker] += count;
    }
    if (other.m_count == 0) {
        return;
    }
    m_followed = m_count == 0 ? other.m_followed : m_followed | other.m_followed;
    m_shapesSampled += other.m_shapesSampled;
    m_shortest = m_count == 0 ? other.m_shortest : std::min(m_shortest, other.m_shortest);
    m_longest = std::max(m_longest, other.m_longest);
    m_count += other.m_count;
    if (other.m_bytes.any) {
        WidenBytes(m_bytes, other.m_bytes.low, other.m_bytes.high);
    }
    if (!m_versions.any) {
        m_versions = other.m_versions;
    } else if (other.m_versions.any) {
        if (CompareVersions(other.m_versions.low, m_versions.low) < 0) {
            m_versions.low = other.m_versions.low;
        }
        if (CompareVersions(other.m_versions.high, m_versions.high) > 0) {
            m_versions.high = other.m_versions.high;
        }
    }
    WidenExtremes(m_numbers, other.m_numbers);
    WidenExtremes(m_times, other.m_times);
    m_numberCount += other.m_numberCount;
    m_sum.Merge(other.m_sum);
    m_squares.Merge(other.m_squares);
    m_timeCount += other.m_timeCount;
    m_monthFirst += other.m_monthFirst;
    m_dayFirst += other.m_dayFirst;
    m_unpadded += other.m_unpadded;
    m_sketch.Merge(other.m_sketch);
    m_distinct.Merge(other.m_distinct);
    MergeCapped(m_shapes, other.m_shapes, other.m_shapeOrder, kShapesKept, m_otherShapes);
    m_otherShapes += other.m_otherShapes;
    MergeCapped(m_spellings, other.m_spellings, other.m_spellingOrder, kSpellingsKept,
                m_otherSpellings);
    m_otherSpellings += other.m_otherSpellings;
    for (std::size_t i = 0; i < kDecimals.size(); ++i) {
        m_decimals[i] += other.m_decimals[i];
    }
    for (std::size_t i = 0; i < kGroups.size(); ++i) {
        m_groups[i] += other.m_groups[i];
    }
}

bool ColumnStatistics::Counts(std::uint64_t empty, std::uint64_t beyond) const {
    std::uint64_t markers = 0;
    for (const auto& [marker, count] : m_markers) {
        markers += count;
    }
    return markers == empty && m_count == beyond;
}

void ColumnStatistics::Save(std::string& bytes) const {
    SaveCounts(bytes, m_markers);
    state::Put(bytes, m_count);
    if (m_count == 0) {
        return;
    }
    state::Put(bytes, m_followed);
    state::Put(bytes, m_shapesSampled);
    state::Put(bytes, m_shortest);
    state::Put(bytes, m_longest);
    for (const Extremes* extremes : {&m_bytes, &m_versions, &m_numbers, &m_times}) {
        state::Put(bytes, extremes->any ? 1 : 0);
        state::PutText(bytes, extremes->low);
        state::PutText(bytes, extremes->high);
        state::PutDouble(bytes, extremes->lowKey);
        state::PutDouble(bytes, extremes->highKey);
    }
    state::Put(bytes, m_numberCount);
    m_sum.Save(bytes);
    m_squares.Save(bytes);
    state::Put(bytes, m_timeCount);
    state::Put(bytes, m_monthFirst);
    state::Put(bytes, m_dayFirst);
    state::Put(bytes, m_unpadded);
    m_sketch.Save(bytes);
    m_distinct.Save(bytes);
    SaveCounts(bytes, m_shapes);
    state::Put(bytes, m_otherShapes);
    SaveCounts(bytes, m_spellings);
    state::Put(bytes, m_otherSpellings);
    for (std::uint64_t count : m_decimals) {
        state::Put(bytes, count);
    }
    for (std::uint64_t count : m_groups) {
        state::Put(bytes, count);
    }
}

void ColumnStatistics::Load(std::string_view& bytes) {
    ColumnStatistics loaded;
    // The usual markers, one for blanks and a few for a spelling in another case.
    LoadCounts(bytes, loaded.m_markers, 64);
    loaded.m_count = state::Take(bytes);
    if (loaded.m_count != 0) {
        const std::uint64_t followed = state::Take(bytes);
        if (followed > kAll) {
            throw KindsError("Column state is malformed");
        }
        loaded.m_followed = static_cast<unsigned>(followed);
        loaded.m_shapesSampled = state::Take(bytes);
        loaded.m_shortest = state::Take(bytes);
        loaded.m_longest = state::Take(bytes);
        for (Extremes* extremes :
             {&loaded.m_bytes, &loaded.m_versions, &loaded.m_numbers, &loaded.m_times}) {
            extremes->any = state::Take(bytes) != 0;
            extremes->low = state::TakeText(bytes);
            extremes->high = state::TakeText(bytes);
            extremes->lowKey = state::TakeDouble(bytes);
            extremes->highKey = state::TakeDouble(bytes);
        }
        loaded.m_numberCount = state::Take(bytes);
        loaded.m_sum.Load(bytes);
        loaded.m_squares.Load(bytes);
        loaded.m_timeCount = state::Take(bytes);
        loaded.m_monthFirst = state::Take(bytes);
        loaded.m_dayFirst = state::Take(bytes);
        loaded.m_unpadded = state::Take(bytes);
        loaded.m_sketch.Load(bytes);
        loaded.m_distinct.Load(bytes);
        LoadCounts(bytes, loaded.m_shapes, kShapesKept);
        loaded.m_otherShapes = state::Take(bytes);
        LoadCounts(bytes, loaded.m_spellings, kSpellingsKept);
        loaded.m_otherSpellings = state::Take(bytes);
        for (std::uint64_t& count : loaded.m_decimals) {
            count = state::Take(bytes);
        }
        for (std::uint64_t& count : loaded.m_groups) {
            count = state::Take(bytes);
        }
        if (loaded.m_numberCount > loaded.m_count || loaded.m_timeCount > loaded.m_count ||
            loaded.m_sketch.Count() != loaded.m_numberCount ||
            loaded.m_shapesSampled > loaded.m_count || loaded.m_shortest > loaded.m_longest ||
            !loaded.m_bytes.any) {
            throw KindsError("Column state is malformed");
        }
    }
    *this = std::move(loaded);
}

ColumnStatistics::Figures ColumnStatistics::Describe(const Column& column,
                                                     std::string_view kindId) const {
    Figures figures;
    figures.order = OrderOf(kindId);
    for (const auto& [marker, count] : m_markers) {
        figures.empty += count;
    }
    figures.emptyMarkers = Commonest(m_markers, m_markers.size());
    const bool capped = m_count > 0;
    const std::size_t kept = column.Distinct();
    // Numeric dates are read month first when more values hold only that way than day first.
    std::uint64_t monthFirst = m_monthFirst;
    std::uint64_t dayFirst = m_dayFirst;
    if (figures.order == Order::kTime) {
        TimeReading time;
        for (std::size_t i = 0; i < kept; ++i) {
            if (ReadTimeValue(column.Example(static_cast<int>(i)), false, time)) {
                monthFirst += time.monthFirst ? column.CountOf(i) : 0;
                dayFirst += time.dayFirst ? column.CountOf(i) : 0;
            }
        }
    }
    // Everything beyond the kept values, with the kept ones added.
    ColumnStatistics all = *this;
    std::vector<Keyed> keyed;
    std::string shape;
    std::unordered_map<std::string, std::uint64_t> shapes;
    for (std::size_t i = 0; i < kept; ++i) {
        const std::string_view value = column.Example(static_cast<int>(i));
        const std::uint64_t count = column.CountOf(i);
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
    for (std::size_t i = 0; i < kept; ++i) {
        top[i] = static_cast<std::uint32_t>(i);
    }
    const std::size_t shown = std::min(kept, kTop);
    std::partial_sort(top.begin(), top.begin() + static_cast<std::ptrdiff_t>(shown), top.end(),
                      [&](std::uint32_t a, std::uint32_t b) {
                          return column.CountOf(a) != column.CountOf(b)
                                     ? column.CountOf(a) > column.CountOf(b)
                                     : a < b;
                      });
    for (std::size_t i = 0; i < shown; ++i) {
        figures.top.push_back(
            {std::string(column.Example(static_cast<int>(top[i]))), column.CountOf(top[i])});
    }
    figures.topEstimated = capped;
    // The shapes beyond the kept values, counted one in kShapeSampling, stand for them all.
    for (const auto& [beyondShape, count] : m_shapes) {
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
    if (figures.ordered == 0 || (capped && figures.order == Order::kTime)) {
        return figures;
    }
    figures.histogram.assign(kHistogramBins, 0);
    if (!capped) {
        for (const Keyed& entry : keyed) {
            figures.histogram[BinOf(entry.key, figures.low, figures.high)] += entry.count;
        }
    } else {
        all.m_sketch.Each([&](double middle, std::uint64_t count) {
            figures.histogram[BinOf(middle, figures.low, figures.high)] += count;
        });
    }
    if (figures.order != Order::kNumber) {
        return figures;
    }
    const double n = static_cast<double>(figures.ordered);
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
