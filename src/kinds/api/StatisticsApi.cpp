// The entry points of a column's statistics beside its kind.
#include "kinds/api/Barrier.h"

using tarnwick::kinds::ColumnStatistics;
using tarnwick::kinds::KindsError;
using tarnwick::kinds::api::Guarded;
using tarnwick::kinds::api::NullArgument;

namespace {

// Returns a reference into figures, so nothing is copied and the result lives as long as they do.
// The default branch takes any other number as the spellings, so callers must deal with the
// histogram and with bad indexes first.
const std::vector<ColumnStatistics::Counted>& ListOf(const ColumnStatistics::Figures& figures,
                                                     int list) {
    switch (list) {
        case TARNWICK_LIST_EMPTY_MARKERS:
            return figures.emptyMarkers;
        case TARNWICK_LIST_TOP_VALUES:
            return figures.top;
        case TARNWICK_LIST_SHAPES:
            return figures.shapes;
        default:
            return figures.spellings;
    }
}

}  // namespace

extern "C" {

// Computes the figures, keeps them in the column and fills the host's flat struct from them. The
// texts of the lists are not handed over here, just their sizes, which bound the indexes for
// TarnwickColumnStatisticsEntry.
int TarnwickColumnStatistics(TarnwickColumn* column, int kind, TarnwickColumnStats* statistics) {
    if (column == nullptr || statistics == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        const tarnwick::kinds::KindModel& model = column->column->Model();
        // The marker for no kind is let through before the range check, as it is not an index into
        // the model's kinds.
        if (kind != TARNWICK_NO_KIND && !tarnwick::kinds::api::ValidKind(model, kind)) {
            throw KindsError("No kind of index " + std::to_string(kind));
        }
        const std::string id = kind == TARNWICK_NO_KIND
                                   ? std::string()
                                   : model.Kinds()[static_cast<std::size_t>(kind)].id;
        // Stored in the column rather than in a local, since the minimum and maximum below point
        // into its strings. A second call replaces them and ends the life of the earlier pointers.
        column->statistics = column->column->Statistics(id);
        const ColumnStatistics::Figures& figures = column->statistics;
        *statistics = TarnwickColumnStats{};
        statistics->values = figures.values;
        statistics->empty = figures.empty;
        statistics->distinct = figures.distinct;
        statistics->distinctEstimated = figures.distinctEstimated ? 1 : 0;
        // The enumerator crosses the C boundary as its plain number, so renumbering the enum
        // changes what hosts read.
        statistics->order = static_cast<int>(figures.order);
        statistics->ordered = figures.ordered;
        // Without ordered values there is no minimum or maximum, and the pointers and lengths keep
        // the zeros set by the value-initialisation above.
        if (figures.ordered > 0) {
            statistics->minimum = figures.minimum.data();
            statistics->minimumLength = figures.minimum.size();
            statistics->maximum = figures.maximum.data();
            statistics->maximumLength = figures.maximum.size();
        }
        statistics->mean = figures.mean;
        statistics->deviation = figures.deviation;
        for (int q = 0; q < 3; ++q) {
            statistics->quartiles[q] = figures.quartiles[q];
        }
        statistics->quartilesEstimated = figures.quartilesEstimated ? 1 : 0;
        statistics->shortest = figures.shortest;
        statistics->longest = figures.longest;
        statistics->topEstimated = figures.topEstimated ? 1 : 0;
        statistics->decimalSeparator = figures.decimalSeparator;
        statistics->groupSeparator = figures.groupSeparator;
        statistics->low = figures.low;
        statistics->high = figures.high;
        // Covers the lists numbered below the histogram, which ListOf can return. The histogram
        // holds bare counts of another type, so its size is set separately after the loop.
        for (int list = 0; list < TARNWICK_LIST_HISTOGRAM; ++list) {
            statistics->entries[list] = static_cast<int>(ListOf(figures, list).size());
        }
        statistics->entries[TARNWICK_LIST_HISTOGRAM] = static_cast<int>(figures.histogram.size());
    });
}

// Reads the figures left by the last TarnwickColumnStatistics call on this column, which therefore
// has to come first.
int TarnwickColumnStatisticsEntry(TarnwickColumn* column, int list, int i, const char** text,
                                  size_t* length, uint64_t* count) {
    if (column == nullptr || text == nullptr || length == nullptr || count == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // Checked before ListOf is reached, because a list of -1 would otherwise be answered with
        // the spellings.
        if (list < 0 || list >= TARNWICK_LISTS) {
            throw KindsError("No statistics list of index " + std::to_string(list));
        }
        const ColumnStatistics::Figures& figures = column->statistics;
        const std::size_t size = list == TARNWICK_LIST_HISTOGRAM ? figures.histogram.size()
                                                                 : ListOf(figures, list).size();
        if (i < 0 || static_cast<std::size_t>(i) >= size) {
            throw KindsError("No entry of index " + std::to_string(i) + " in statistics list " +
                             std::to_string(list));
        }
        const auto at = static_cast<std::size_t>(i);
        // A histogram entry has a count and no text, so the host gets an empty string of length 0
        // instead of a null pointer.
        if (list == TARNWICK_LIST_HISTOGRAM) {
            *text = "";
            *length = 0;
            *count = figures.histogram[at];
            // Leaves the lambda alone; the entry point still returns what Guarded gives.
            return;
        }
        // The text points into the column's stored figures and holds until they are computed
        // again.
        const ColumnStatistics::Counted& entry = ListOf(figures, list)[at];
        *text = entry.text.data();
        *length = entry.text.size();
        *count = entry.count;
    });
}

}  // extern "C"
