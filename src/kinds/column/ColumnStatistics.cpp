/*
 * Keeps running statistics of a column's values beyond its kept distinct ones, and counts of its
 * empty markers. AddBeyond hands each such value to Accumulate, which widens the extremes in byte,
 * number, time and version order and feeds the totals, the sketch, the distinct count and the
 * samples of shapes. Which orders beyond bytes are followed is settled from the kept values before
 * the first value is counted. A column split into parts uses ForPart for each part, then Merge to
 * join them. Maps of shapes and spellings are capped outside parts, with an overflow count for the
 * rest.
 */
#include "kinds/column/ColumnStatistics.h"

#include <algorithm>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"
#include "kinds/checks/ValueReadings.h"

namespace tarnwick::kinds {

// Any kind without an order of its own falls back to comparing bytes.
ColumnStatistics::Order ColumnStatistics::OrderOf(std::string_view kindId) {
    if (kindId == "integer" || kindId == "decimal") {
        return Order::kNumber;
    }
    if (kindId == "date" || kindId == "time" || kindId == "datetime") {
        return Order::kTime;
    }
    return kindId == "version" ? Order::kVersion : Order::kBytes;
}

// Markers stay out of m_count, so Counts can check the two totals separately.
void ColumnStatistics::AddEmpty(std::string_view trimmed, std::uint64_t count) {
    m_markers[std::string(trimmed)] += count;
}

// Both comparisons are strict, so of values with equal keys the first seen keeps its spelling:
// after "1.0", a "1.00" replaces neither end.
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

// Takes a range so that Merge can pass another's two ends; a single value is passed as both. The
// keys are left alone, as the texts themselves are compared, byte by byte as unsigned.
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

// A full map still counts the texts it holds; only new texts go to others. With a capacity of 2
// and "a" and "b" held, three of "c" add 3 to others, while a later "a" still adds to its own
// count. So the counts and others together equal all that was added.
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

// Has no cap: the order of first sight is recorded so that MergeCapped can apply the cap later.
// The reference returned lets CountShape hold on to the counter.
std::uint64_t& ColumnStatistics::AddInOrder(CountMap& counts, std::vector<std::string>& order,
                                            std::string_view text, std::uint64_t count) {
    const auto [found, added] = counts.emplace(std::string(text), 0);
    found->second += count;
    if (added) {
        order.push_back(found->first);
    }
    return found->second;
}

// Replays a part's texts in the order first seen, so that the texts that win the last free places
// are those that counting in one pass would have kept. This holds only if parts are merged in the
// order of their values.
void ColumnStatistics::MergeCapped(CountMap& counts, const CountMap& others,
                                   const std::vector<std::string>& order, std::size_t capacity,
                                   std::uint64_t& beyond) {
    // Without a recorded order, the map's own order decides who gets the free places.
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

// The orders come from the caller, since AddBeyond does not settle them in a part. Were each part
// to choose, Merge could join parts that had counted different orders.
ColumnStatistics ColumnStatistics::ForPart(unsigned followed) {
    ColumnStatistics part;
    part.m_inPart = true;
    part.m_followed = followed;
    part.m_distinct.Sparse();
    return part;
}

// Weighs each kept value by its count, not once per distinct value. One value can count towards
// two orders, as 20240105 does for numbers and times.
unsigned ColumnStatistics::OrdersOf(const DistinctValues& kept) {
    std::uint64_t all = 0;
    std::uint64_t numbers = 0;
    std::uint64_t times = 0;
    std::uint64_t versions = 0;
    for (const DistinctValues::Entry& entry : kept.Entries()) {
        const std::string_view value = kept.ValueOf(entry);
        const std::uint64_t count = entry.count;
        all += count;
        NumberReading number;
        TimeReading time;
        const bool isNumber = ReadNumberValue(value, number);
        numbers += isNumber ? count : 0;
        // The same condition as in Accumulate; change both together, or an order may be chosen on
        // values that are then not counted in it.
        times += (!isNumber || (value.size() == 8 && AllDigits(value))) &&
                         ReadTimeValue(value, false, time)
                     ? count
                     : 0;
        // A version that is no number: "1.2" is a decimal before it is a version.
        versions += !isNumber && IsVersion(value) ? count : 0;
    }
    // A tenth of the occurrences is enough: of 1000, 100 numbers are followed and 99 are not. With
    // nothing kept, 0 >= 0 holds and every order is followed.
    const auto followed = [&](std::uint64_t part) { return part * 10 >= all; };
    return (followed(numbers) ? kNumbers : 0) | (followed(times) ? kTimes : 0) |
           (followed(versions) ? kVersions : 0);
}

// Only the first value settles m_followed; changing it later would leave totals that cover just
// some of the values.
void ColumnStatistics::AddBeyond(const DistinctValues& kept, std::string_view value,
                                 std::uint64_t hash, std::uint64_t count) {
    if (m_count == 0 && !m_inPart) {
        m_followed = OrdersOf(kept);
    }
    Accumulate(value, hash, count, false, m_followed, true);
}

// Takes all count occurrences of a value at once: totals grow by count, while extremes and
// distinct values need the value only once.
void ColumnStatistics::Accumulate(std::string_view value, std::uint64_t hash, std::uint64_t count,
                                  bool monthFirst, unsigned follow, bool beyond) {
    const std::uint64_t length = CodePoints(value);
    // Must run before m_count grows, as a count of zero is what marks m_shortest as unset.
    m_shortest = m_count == 0 ? length : std::min(m_shortest, length);
    m_longest = std::max(m_longest, length);
    m_count += count;
    m_distinct.Add(hash);
    // Bytes and versions compare values themselves; equal ones keep the first seen.
    WidenBytes(m_bytes, value, value);
    if ((follow & kVersions) != 0) {
        WidenVersions(value);
    }
    // Sampling by hash takes a value either each time or not at all, in whichever part it turns
    // up. The mask needs kShapeSampling to be a power of two: with 8, say, hashes whose low three
    // bits are zero pass.
    if (beyond && (hash & (kShapeSampling - 1)) == 0) {
        CountShape(value, count);
    }
    if ((follow & (kNumbers | kTimes)) == 0) {
        return;
    }
    NumberReading number;
    // Read even when only times are followed, as the test for times below depends on it.
    const bool isNumber = ReadNumberValue(value, number);
    if (isNumber && (follow & kNumbers) != 0) {
        m_numberCount += count;
        m_sum.Add(number.value, count);
        m_squares.AddSquare(number.value, count);
        Widen(m_numbers, value, number.value);
        m_sketch.Add(number.value, count);
        // Zero means no separator was seen. Any other character the reader reports has to stand in
        // kDecimals, since its position there picks the counter; kGroups works likewise.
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
        // A part keeps every spelling, in order, and leaves the cap to Merge.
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

// Versions have no numeric key, so 0 fills its place. One branch is enough after the first value:
// what lies below low cannot also lie above high.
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
    // Counts shapes that find no place too, so it equals the held counts plus m_otherShapes.
    m_shapesSampled += count;
    char buffer[kShapeSize];
    const std::string_view shape(buffer, ShapeOf(value, buffer));
    // A run of values of one shape skips the map lookup. The pointer relies on map entries staying
    // in place while others are added.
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

// If into is still empty, the low end sets both ends and the high end then raises the upper one.
void ColumnStatistics::WidenExtremes(Extremes& into, const Extremes& from) {
    if (from.any) {
        Widen(into, from.low, from.lowKey);
        Widen(into, from.high, from.highKey);
    }
}

// An m_count of zero means nothing gathered here yet, so the orders and the shortest length are
// merged before the count is. Markers come first, since the other side may hold nothing but empty
// values.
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
    // Shapes that find no room here and those already beyond the other's cap both end in
    // m_otherShapes: 5 of a shape turned away and 2 from the other's overflow add 7.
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

// Load refuses a state when this is false: the markers must add up to the column's empty values,
// and m_count to its values beyond the kept ones.
bool ColumnStatistics::Counts(std::uint64_t empty, std::uint64_t beyond) const {
    std::uint64_t markers = 0;
    for (const auto& [marker, count] : m_markers) {
        markers += count;
    }
    return markers == empty && m_count == beyond;
}

}  // namespace tarnwick::kinds
