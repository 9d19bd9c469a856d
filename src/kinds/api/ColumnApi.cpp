// The entry points of a column accumulator.
#include <algorithm>

#include "kinds/api/Barrier.h"
#include "kinds/column/ColumnJudgement.h"

using tarnwick::kinds::Column;
using tarnwick::kinds::ColumnJudgement;

// The header's bits are the judgement's own.
static_assert(TARNWICK_AGAINST_SHARE == ColumnJudgement::kShare &&
              TARNWICK_AGAINST_CHANCE == ColumnJudgement::kChance &&
              TARNWICK_AGAINST_DISTINCT == ColumnJudgement::kDistinct &&
              TARNWICK_AGAINST_HEADER == ColumnJudgement::kHeader &&
              TARNWICK_AGAINST_CATEGORIES == ColumnJudgement::kCategories &&
              TARNWICK_AGAINST_SHAPE == ColumnJudgement::kShape &&
              TARNWICK_AGAINST_CASE == ColumnJudgement::kCase &&
              TARNWICK_AGAINST_REGIONS == ColumnJudgement::kRegions);
using tarnwick::kinds::KindsError;
using tarnwick::kinds::api::CheckIndex;
using tarnwick::kinds::api::Guarded;
using tarnwick::kinds::api::kSuccess;
using tarnwick::kinds::api::NullArgument;

extern "C" {

// The caller owns the new handle and frees it with TarnwickColumnDestroy. If construction throws,
// *column is left as it was.
int TarnwickColumnCreate(TarnwickKinds* model, TarnwickColumn** column) {
    if (model == nullptr || column == nullptr) {
        return NullArgument();
    }
    return Guarded([&] { *column = new TarnwickColumn(model->model); });
}

int TarnwickColumnDestroy(TarnwickColumn** column) {
    if (column == nullptr) {
        return NullArgument();
    }
    // A handle without an owned column belongs to the profile's list of handles, which deletes it
    // later; deleting it here as well would free it twice.
    if (*column != nullptr && (*column)->owned == nullptr) {
        return tarnwick::kinds::api::Fail(
            "A column of a profile is destroyed with its profile (TarnwickProfileDestroy)", false);
    }
    // Deleting null does nothing, and the handle is nulled afterwards, so destroying twice through
    // the same pointer succeeds.
    delete *column;
    *column = nullptr;
    return kSuccess;
}

// The name is taken by its length and needs no terminating zero. A null name is accepted with
// length 0 and read as the empty string.
int TarnwickColumnName(TarnwickColumn* column, const char* name, size_t length) {
    if (column == nullptr || (name == nullptr && length != 0)) {
        return NullArgument();
    }
    return Guarded(
        [&] { column->column->Name(std::string_view(name == nullptr ? "" : name, length)); });
}

// On return *capacity is the number of named kinds, not the number written. With 3 named kinds and
// a capacity of 2, two are written and *capacity becomes 3, so a first call with a null array and
// capacity 0 tells the size to allocate.
int TarnwickColumnNamedKinds(const TarnwickColumn* column, int* kinds, int* capacity) {
    if (column == nullptr || capacity == nullptr || (kinds == nullptr && *capacity > 0)) {
        return NullArgument();
    }
    return Guarded([&] {
        const std::vector<int>& named = column->column->NamedKinds();
        // A negative capacity gives room 0, and then copying to a null array touches nothing.
        const int room = std::max(0, std::min(*capacity, static_cast<int>(named.size())));
        std::copy(named.begin(), named.begin() + room, kinds);
        *capacity = static_cast<int>(named.size());
    });
}

// Unlike TarnwickColumnNamedKinds, this sets *capacity to the number of entries written, and both
// arrays must be given even for a capacity of 0.
int TarnwickColumnClassify(TarnwickColumn* column, const char* value, size_t length, int* kinds,
                           double* confidences, int* capacity) {
    if (column == nullptr || (value == nullptr && length != 0) || kinds == nullptr ||
        confidences == nullptr || capacity == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The capacity is raised to 0 before the cast, since a negative int would turn into a huge
        // size.
        const std::vector<tarnwick::kinds::KindModel::Ranked>& ranking =
            column->column->Rank(std::string_view(value == nullptr ? "" : value, length),
                                 static_cast<std::size_t>(std::max(0, *capacity)));
        const int room = std::max(0, std::min(*capacity, static_cast<int>(ranking.size())));
        tarnwick::kinds::api::WriteRanking(ranking, room, kinds, confidences);
        *capacity = room;
    });
}

int TarnwickColumnAdd(TarnwickColumn* column, const char* value, size_t length, uint64_t count) {
    if (column == nullptr || (value == nullptr && length != 0)) {
        return NullArgument();
    }
    return Guarded([&] {
        column->column->Add(std::string_view(value == nullptr ? "" : value, length), count);
    });
}

// Adds many values in one call. They lie end to end in bytes, and ends[i] is the offset just past
// value i: "abcde" with ends 2, 2, 5 holds "ab", "" and "cde". A null counts means that each value
// occurs once.
int TarnwickColumnAddPacked(TarnwickColumn* column, const char* bytes, const uint64_t* ends,
                            const uint64_t* counts, size_t count) {
    if (column == nullptr || (count != 0 && (bytes == nullptr || ends == nullptr))) {
        return NullArgument();
    }
    return Guarded([&] {
        uint64_t begin = 0;
        // All ends are checked before the first value is added, so a bad offset leaves the column
        // unchanged. Ends 3, 1 fail at value 1.
        for (size_t i = 0; i < count; ++i) {
            if (ends[i] < begin) {
                throw KindsError("The end of value " + std::to_string(i) +
                                 " lies before its start");
            }
            begin = ends[i];
        }
        begin = 0;
        for (size_t i = 0; i < count; ++i) {
            column->column->Add(std::string_view(bytes + begin, ends[i] - begin),
                                counts == nullptr ? 1 : counts[i]);
            begin = ends[i];
        }
    });
}

int TarnwickColumnMerge(TarnwickColumn* column, const TarnwickColumn* from) {
    if (column == nullptr || from == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The columns behind the handles are compared, not the handles, so two handles on one
        // column are caught too.
        if (column->column == from->column) {
            throw KindsError("A column cannot be merged into itself");
        }
        column->column->Merge(*from->column);
    });
}

int TarnwickColumnSave(TarnwickColumn* column, const char** bytes, size_t* size) {
    if (column == nullptr || bytes == nullptr || size == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The caller gets a pointer into the string that Save returns by reference, not a copy. It
        // must not be freed, and should be copied before the column is used again.
        const std::string& saved = column->column->Save();
        *bytes = saved.data();
        *size = saved.size();
    });
}

int TarnwickColumnLoad(TarnwickColumn* column, const char* bytes, size_t size) {
    if (column == nullptr || (bytes == nullptr && size != 0)) {
        return NullArgument();
    }
    return Guarded(
        [&] { column->column->Load(std::string_view(bytes == nullptr ? "" : bytes, size)); });
}

int TarnwickColumnFigures(TarnwickColumn* column, TarnwickColumnSummary* summary) {
    if (column == nullptr || summary == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The summary is copied field by field, so it stays valid after later changes to the
        // column.
        const Column::Figures& figures = column->column->Decide();
        summary->kind = figures.kind;
        summary->share = figures.share;
        summary->confidence = figures.confidence;
        summary->values = figures.values;
        summary->empty = figures.empty;
        summary->distinct = figures.distinct;
        summary->distinctCapped = figures.distinctCapped ? 1 : 0;
        for (int a = 0; a < 2; ++a) {
            summary->alternatives[a] = figures.alternatives[a];
            summary->alternativeShares[a] = figures.alternativeShares[a];
        }
        summary->examples = figures.examples;
    });
}

// Reports the closest kind from the same Decide that TarnwickColumnFigures uses. The against value
// is a set of bits, to be tested with the TARNWICK_AGAINST_ constants that are asserted above to
// equal the judgement's own.
int TarnwickColumnJudgement(TarnwickColumn* column, int* closest, double* probability,
                            unsigned* against) {
    if (column == nullptr || closest == nullptr || probability == nullptr || against == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        const Column::Figures& figures = column->column->Decide();
        *closest = figures.closest;
        *probability = figures.closestConfidence;
        *against = figures.against;
    });
}

int TarnwickColumnDistinct(TarnwickColumn* column, int i, const char** value, size_t* length,
                           uint64_t* count) {
    if (column == nullptr || value == nullptr || length == nullptr || count == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // Bounded by the number of distinct values, not by kExamples, so this reaches values that
        // TarnwickColumnExample refuses.
        CheckIndex(i, column->column->Distinct(), "distinct value");
        // The view is passed on without a copy, so the caller must go by the length and not expect
        // a terminating zero.
        const std::string_view distinct = column->column->Example(i);
        *value = distinct.data();
        *length = distinct.size();
        *count = column->column->CountOf(static_cast<std::size_t>(i));
    });
}

int TarnwickColumnExample(TarnwickColumn* column, int i, const char** value, size_t* length) {
    if (column == nullptr || value == nullptr || length == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The first distinct values, as many as there are up to kExamples.
        CheckIndex(i, std::min<std::size_t>(column->column->Distinct(), Column::kExamples),
                   "example");
        // Copied into the handle, so the text ends in a zero and lasts until the next example is
        // asked of this handle.
        column->example.assign(column->column->Example(i));
        *value = column->example.data();
        *length = column->example.size();
    });
}

}  // extern "C"
