// A column's statistics as bytes, and back (Save, Load).
#include "kinds/base/KindsError.h"
#include "kinds/column/ColumnStatistics.h"
#include "kinds/column/StateBytes.h"

namespace tarnwick::kinds {

namespace {

using CountMap = std::map<std::string, std::uint64_t>;

// The size goes first so that LoadCounts knows how many pairs follow. The map is sorted, so equal
// counts give equal bytes whatever order they came in.
void SaveCounts(std::string& bytes, const CountMap& counts) {
    state::Put(bytes, counts.size());
    for (const auto& [text, count] : counts) {
        state::PutText(bytes, text);
        state::Put(bytes, count);
    }
}

void LoadCounts(std::string_view& bytes, CountMap& counts, std::size_t capacity) {
    const std::uint64_t size = state::Take(bytes);
    // Checked before the loop, so that a corrupt size cannot fill memory with entries.
    if (size > capacity) {
        throw KindsError("Column state is malformed");
    }
    for (std::uint64_t i = 0; i < size; ++i) {
        const std::string_view text = state::TakeText(bytes);
        const std::uint64_t count = state::Take(bytes);
        if (count == 0) {
            throw KindsError("Column state is malformed");
        }
        // The text is a view into the input and is copied to outlive it; a text that appears twice
        // has its counts added.
        counts[std::string(text)] += count;
    }
}

}  // namespace

// The order of these writes is the format: Load reads the fields back in the same order, so a
// change here needs the same change there. The order lists of a part and the last shape are not
// written.
void ColumnStatistics::Save(std::string& bytes) const {
    SaveCounts(bytes, m_markers);
    state::Put(bytes, m_count);
    // Without values beyond the kept ones the rest is left out; Load makes the same test on the
    // count to know where to stop.
    if (m_count == 0) {
        return;
    }
    state::Put(bytes, m_followed);
    state::Put(bytes, m_shapesSampled);
    state::Put(bytes, m_shortest);
    state::Put(bytes, m_longest);
    // Each is written whole even when it holds nothing, which keeps the layout fixed.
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
    // These two arrays carry no length, so adding a separator changes the format.
    for (std::uint64_t count : m_decimals) {
        state::Put(bytes, count);
    }
    for (std::uint64_t count : m_groups) {
        state::Put(bytes, count);
    }
}

// Reads into a separate object and assigns it last, so a throw leaves these statistics as they
// were, though bytes may be partly consumed. The assignment replaces instead of merging, and
// clears the last shape, whose pointer would lead into the replaced map.
void ColumnStatistics::Load(std::string_view& bytes) {
    ColumnStatistics loaded;
    // The usual markers, one for blanks and a few for a spelling in another case.
    LoadCounts(bytes, loaded.m_markers, 64);
    loaded.m_count = state::Take(bytes);
    if (loaded.m_count != 0) {
        const std::uint64_t followed = state::Take(bytes);
        // The orders are the bits 1, 2 and 4, so every mask from 0 to 7 is possible and anything
        // larger is malformed.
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
        // Checks the fields against each other: numbers, times and sampled shapes are part of the
        // values, the quantile sketch holds exactly the numbers, and byte order is always
        // followed, so one value is enough to set its extremes.
        if (loaded.m_numberCount > loaded.m_count || loaded.m_timeCount > loaded.m_count ||
            loaded.m_sketch.Count() != loaded.m_numberCount ||
            loaded.m_shapesSampled > loaded.m_count || loaded.m_shortest > loaded.m_longest ||
            !loaded.m_bytes.any) {
            throw KindsError("Column state is malformed");
        }
    }
    *this = std::move(loaded);
}

}  // namespace tarnwick::kinds
