// The kinds library's exported C functions: each checks its pointers and forwards to one
// operation of the kinds layer inside the barrier, which turns every failure into -1 with its
// message on standard error and kept for the thread.
#include <dlfcn.h>
#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "Bulwark/Trap.h"
#include "kinds/Column.h"
#include "kinds/KindModel.h"
#include "kinds/KindsError.h"
#include "kinds/ModelBuilder.h"
#include "kinds/Profile.h"
#include "tarnwick/kinds.h"

using tarnwick::kinds::Column;
using tarnwick::kinds::CsvError;
using tarnwick::kinds::KindModel;
using tarnwick::kinds::KindsError;
using tarnwick::kinds::ModelBuilder;
using tarnwick::kinds::Profile;

// The handle behind an opened model. Columns and profiles are built on the model inside it, so it
// has to outlive their use.
struct TarnwickKinds {
    explicit TarnwickKinds(const std::string& folder) : model(folder) {}
    KindModel model;
};

// A handle on a column that it either owns or borrows from a profile. The entry points work
// through the plain pointer, so the same code serves both sorts.
struct TarnwickColumn {
    explicit TarnwickColumn(KindModel& model)
        : owned(std::make_unique<Column>(model)), column(owned.get()) {}
    // A column of a profile, which owns it.
    explicit TarnwickColumn(Column& ofProfile) : column(&ofProfile) {}
    // Must stay declared before the plain pointer: members are initialized in this order, and the
    // first constructor reads owned.get() to set it. It is empty for a borrowed column.
    std::unique_ptr<Column> owned;
    Column* column;
    // Keeps the text of the last example alive after TarnwickColumnExample has returned.
    std::string example;
};

// A profile together with the handles on its columns, so that destroying it releases both.
struct TarnwickProfile {
    explicit TarnwickProfile(KindModel& model) : profile(model) {}
    Profile profile;
    // Declared after the profile, so the handles are destroyed before the columns they point to.
    std::vector<std::unique_ptr<TarnwickColumn>> columns;
};

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = -1;

// One message per thread: a failure on one thread does not overwrite what another is about to
// read.
thread_local std::string t_lastError;

// Records the message and returns -1, so a caller can fail in one return statement. With written
// set, standard error is left alone, since the message is there already.
int Fail(const std::string& message, bool written) {
    t_lastError = message;
    if (!written) {
        std::fprintf(stderr, "%s\n", message.c_str());
        std::fflush(stderr);
    }
    return kFailure;
}

// Records the failure without writing to standard error. The entry points call it before entering
// Guarded, so no work has started when it returns.
int NullArgument() {
    t_lastError = "Null argument";
    return kFailure;
}

// Numbers are read in the C locale whatever the host set, as in the core library.
class CLocaleScope {
  public:
    // Switches the calling thread only; uselocale leaves the host's other threads as they are.
    CLocaleScope() {
        // Made once, on first use, and shared from then on, so later scopes cost no allocation.
        static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        // If the C locale could not be made, the host's locale stays in force and m_previous stays
        // zero, which tells the destructor to restore nothing.
        if (cLocale != static_cast<locale_t>(0)) {
            m_previous = uselocale(cLocale);
        }
    }
    // A copy would restore the previous locale a second time, perhaps after another scope had
    // begun.
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;
    ~CLocaleScope() {
        if (m_previous != static_cast<locale_t>(0)) {
            uselocale(m_previous);
        }
    }

  private:
    locale_t m_previous = static_cast<locale_t>(0);
};

// Runs the work and turns an exception into -1 with its message kept. Being noexcept, it lets
// nothing pass into a C caller. Success leaves the last message as it was. The handler for
// bad_alloc has to stand before the one for std::exception, its base, which would otherwise take
// it.
template <class Work>
int Guarded(Work&& work) noexcept {
    try {
        // Lives inside the try block, so the host's locale is back before a handler runs.
        CLocaleScope scope;
        work();
        return kSuccess;
    } catch (const KindsError& error) {
        return Fail(error.what(), false);
    } catch (const CsvError& error) {
        return Fail(error.what(), false);
    } catch (const tarnwick::TrapException& trap) {
        // A trap has written its message already.
        return Fail(trap.GetMessage(), true);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory", false);
    } catch (const std::exception& error) {
        return Fail(error.what(), false);
    } catch (...) {
        return Fail("Unknown failure", false);
    }
}

// The shipped model: share/tarnwick/kinds beside the lib folder this library was loaded from.
std::string ShippedModel() {
    Dl_info info;
    // Looks up the file that holds this library's own function, which works wherever the library
    // was installed and whatever program loaded it.
    if (dladdr(reinterpret_cast<void*>(&TarnwickKindsOpen), &info) == 0 ||
        info.dli_fname == nullptr) {
        throw KindsError("Cannot find the folder of the kinds library");
    }
    std::string library = info.dli_fname;
    const std::size_t slash = library.rfind('/');
    // A path without a slash means the current folder. From "/opt/x/lib/libk.so" the folder is
    // "/opt/x/lib", and the second candidate becomes "/opt/x/lib/../share/tarnwick/kinds".
    const std::string folder = slash == std::string::npos ? "." : library.substr(0, slash);
    for (const char* relative : {TARNWICK_KINDS_MODEL_FROM_LIBDIR, "../share/tarnwick/kinds"}) {
        const std::string candidate = folder + "/" + relative;
        // The manifest stands for the whole model: the first candidate whose manifest can be read
        // is taken, and the model's other files are not looked at here.
        if (access((candidate + "/manifest.tsv").c_str(), R_OK) == 0) {
            return candidate;
        }
    }
    throw KindsError("The shipped kinds model is not installed: no " + folder + "/" +
                     TARNWICK_KINDS_MODEL_FROM_LIBDIR + "/manifest.tsv");
}

// TARNWICK_NO_KIND gets no special treatment here; the entry points that accept it test for it
// first.
bool ValidKind(const KindModel& model, int kind) {
    return kind >= 0 && static_cast<std::size_t>(kind) < model.Kinds().size();
}

// Does not check room against the ranking, so the caller must keep it within the ranking's size
// and within both arrays.
void WriteRanking(const std::vector<KindModel::Ranked>& ranking, int room, int* kinds,
                  double* confidences) {
    for (int i = 0; i < room; ++i) {
        kinds[i] = ranking[static_cast<std::size_t>(i)].kind;
        confidences[i] = ranking[static_cast<std::size_t>(i)].confidence;
    }
}

}  // namespace

extern "C" {

// The pointer leads into the thread's own string and holds until that thread's next failure. A
// success does not clear it, so it has meaning only after a call that returned -1.
const char* TarnwickKindsLastError(void) {
    return t_lastError.c_str();
}

int TarnwickKindsOpen(const char* folder, TarnwickKinds** model) {
    if (model == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // A null or an empty folder both ask for the shipped model. If opening throws, *model is
        // left unassigned.
        const std::string path = folder == nullptr || *folder == '\0' ? ShippedModel() : folder;
        *model = new TarnwickKinds(path);
    });
}

int TarnwickKindsClose(TarnwickKinds** model) {
    if (model == nullptr) {
        return NullArgument();
    }
    // A profile keeps a reference to the model, so finish with profiles before closing it. A null
    // handle is accepted, and the handle is nulled so that a second close does nothing.
    delete *model;
    *model = nullptr;
    return kSuccess;
}

int TarnwickKindsCount(const TarnwickKinds* model, int* count) {
    if (model == nullptr || count == nullptr) {
        return NullArgument();
    }
    *count = static_cast<int>(model->model.Kinds().size());
    return kSuccess;
}

// Either output may be null when it is not wanted. The strings are the model's own: the caller
// must not free them, and they end with the model.
int TarnwickKindsDescribe(const TarnwickKinds* model, int kind, const char** id,
                          const char** name) {
    if (model == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        if (!ValidKind(model->model, kind)) {
            throw KindsError("No kind of index " + std::to_string(kind));
        }
        // The index was checked above, so the cast and the unchecked access stay in range.
        const tarnwick::kinds::Manifest::Kind& described =
            model->model.Kinds()[static_cast<std::size_t>(kind)];
        if (id != nullptr) {
            *id = described.id.c_str();
        }
        if (name != nullptr) {
            *name = described.name.c_str();
        }
    });
}

// Returns success with whatever FindKind answers, so the caller has to judge by *kind whether the
// id was found.
int TarnwickKindsFind(const TarnwickKinds* model, const char* id, int* kind) {
    if (model == nullptr || id == nullptr || kind == nullptr) {
        return NullArgument();
    }
    *kind = model->model.FindKind(id);
    return kSuccess;
}

// On entry *capacity is the size of both arrays, on return the number of entries written. A null
// value is accepted with length 0 and read as empty.
int TarnwickKindsClassify(TarnwickKinds* model, const char* value, size_t length, int* kinds,
                          double* confidences, int* capacity) {
    if (model == nullptr || (value == nullptr && length != 0) || kinds == nullptr ||
        confidences == nullptr || capacity == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The capacity also limits the ranking that is asked for. It is raised to 0 first, as a
        // negative int would become a huge size in the cast.
        const std::vector<KindModel::Ranked>& ranking =
            model->model.Classify(std::string_view(value == nullptr ? "" : value, length),
                                  static_cast<std::size_t>(std::max(0, *capacity)));
        const int room = std::max(0, std::min(*capacity, static_cast<int>(ranking.size())));
        WriteRanking(ranking, room, kinds, confidences);
        *capacity = room;
    });
}

// Classifies count values into two flat arrays, top entries for each value, so both need room for
// count * top. With 2 values and a top of 3 they hold 6 entries, and the second value's start at
// index 3.
int TarnwickKindsClassifyMany(TarnwickKinds* model, size_t count, const char* const* values,
                              const size_t* lengths, int top, int* kinds, double* confidences) {
    if (model == nullptr || (count != 0 && (values == nullptr || lengths == nullptr ||
                                            kinds == nullptr || confidences == nullptr))) {
        return NullArgument();
    }
    return Guarded([&] {
        // The ranking can have one entry more than there are kinds: with 30 kinds, top may be 1 to
        // 31.
        const int entries = static_cast<int>(model->model.Kinds().size()) + 1;
        if (top < 1 || top > entries) {
            throw KindsError("top must be from 1 to " + std::to_string(entries) + ", not " +
                             std::to_string(top));
        }
        for (size_t v = 0; v < count; ++v) {
            // Found only when the loop reaches the value, so the entries of the values before it
            // have been written by then.
            if (values[v] == nullptr && lengths[v] != 0) {
                throw KindsError("Null value at index " + std::to_string(v));
            }
            const std::vector<KindModel::Ranked>& ranking = model->model.Classify(
                std::string_view(values[v] == nullptr ? "" : values[v], lengths[v]),
                static_cast<std::size_t>(top));
            // Reads exactly top entries without looking at the ranking's size, which is why top is
            // limited above. The offset is computed in size_t, so large batches do not overflow an
            // int.
            WriteRanking(ranking, top, kinds + v * static_cast<size_t>(top),
                         confidences + v * static_cast<size_t>(top));
        }
    });
}

// Hands out the extractor's results for one value as a C string. It points into the string that
// Extract returns, so it must not be freed, and should be copied before the model is used again.
int TarnwickKindsResults(TarnwickKinds* model, const char* value, size_t length,
                         const char** results) {
    if (model == nullptr || (value == nullptr && length != 0) || results == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        *results =
            model->model.Extract(std::string_view(value == nullptr ? "" : value, length)).c_str();
    });
}

// Gives the bound for TarnwickKindsTest, whose indexes run from 0 to this count less one.
int TarnwickKindsTestCount(const TarnwickKinds* model, int* count) {
    if (model == nullptr || count == nullptr) {
        return NullArgument();
    }
    *count = static_cast<int>(model->model.GetExtractor().Tests().size());
    return kSuccess;
}

// The name is the test's label inside the model; it is not copied and lasts no longer than the
// model.
int TarnwickKindsTest(const TarnwickKinds* model, int test, const char** name) {
    if (model == nullptr || name == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        const auto& tests = model->model.GetExtractor().Tests();
        if (test < 0 || static_cast<std::size_t>(test) >= tests.size()) {
            throw KindsError("No test of index " + std::to_string(test));
        }
        *name = tests[static_cast<std::size_t>(test)].label.c_str();
    });
}

// Lists the weights that Explain finds for a value, for one kind against another. TARNWICK_NO_KIND
// is accepted on either side. On return *capacity is the number of weights written, so a result
// that fills the array may have been cut.
int TarnwickKindsExplain(TarnwickKinds* model, const char* value, size_t length, int kind,
                         int against, TarnwickKindsWeight* weights, int* capacity) {
    if (model == nullptr || (value == nullptr && length != 0) || weights == nullptr ||
        capacity == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // Both sides are checked before Explain runs, so it is not handed an index outside the
        // kinds.
        for (int asked : {kind, against}) {
            if (asked != TARNWICK_NO_KIND && !ValidKind(model->model, asked)) {
                throw KindsError("No kind of index " + std::to_string(asked));
            }
        }
        const std::vector<tarnwick::kinds::KindModel::Weight>& explained = model->model.Explain(
            std::string_view(value == nullptr ? "" : value, length), kind, against);
        const int room = std::max(0, std::min(*capacity, static_cast<int>(explained.size())));
        for (int i = 0; i < room; ++i) {
            const auto& weight = explained[static_cast<std::size_t>(i)];
            // Filled by position, so the order here has to follow the order of the fields in
            // TarnwickKindsWeight.
            weights[i] = {weight.test, weight.state, weight.weight, weight.rules};
        }
        *capacity = room;
    });
}

// Builds a model into the folder out, starting from the base model and the caller's changes. An
// array may be null when its count is 0. The specs of lists, values and names have the form
// ID=TEXT, while drops are bare ids.
int TarnwickKindsBuild(const char* base, const char* out, const char* const* lists,
                       size_t listCount, const char* const* values, size_t valueCount,
                       const char* const* drops, size_t dropCount, const char* const* names,
                       size_t nameCount) {
    if (out == nullptr || (listCount != 0 && lists == nullptr) ||
        (valueCount != 0 && values == nullptr) || (dropCount != 0 && drops == nullptr) ||
        (nameCount != 0 && names == nullptr)) {
        return NullArgument();
    }
    return Guarded([&] {
        // "ID=TEXT" into its two sides.
        const auto pairs = [](const char* const* specs, size_t count, const char* what) {
            std::vector<std::pair<std::string, std::string>> split;
            for (size_t i = 0; i < count; ++i) {
                const std::string spec = specs[i] == nullptr ? "" : specs[i];
                const std::size_t equals = spec.find('=');
                // Both sides must have text, so "=x" and "x=" are refused, and so is a null entry,
                // which was read as empty. Only the first equals sign splits: "color=c=1.txt"
                // gives "color" and "c=1.txt".
                if (equals == std::string::npos || equals == 0 || equals + 1 == spec.size()) {
                    throw KindsError(std::string("Not ID=") + what + ": " + spec);
                }
                split.emplace_back(spec.substr(0, equals), spec.substr(equals + 1));
            }
            return split;
        };
        ModelBuilder::UserKinds user;
        user.lists = pairs(lists, listCount, "FILE");
        user.values = pairs(values, valueCount, "FILE");
        user.names = pairs(names, nameCount, "TEXT");
        for (size_t i = 0; i < dropCount; ++i) {
            user.drops.push_back(drops[i] == nullptr ? "" : drops[i]);
        }
        // As in TarnwickKindsOpen, a null or empty base means the shipped model.
        const std::string from = base == nullptr || *base == '\0' ? ShippedModel() : base;
        const std::string folder = out;
        // The last argument is the work folder, kept as "training" inside the new model's folder.
        ModelBuilder::BuildFrom(from, user, folder, folder + "/training");
    });
}

// Reports how many of a kind's values were judged right, out of how many. TARNWICK_NO_KIND asks
// for the background.
int TarnwickKindsAccuracy(const TarnwickKinds* model, int kind, uint64_t* right, uint64_t* all) {
    if (model == nullptr || right == nullptr || all == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        if (kind != TARNWICK_NO_KIND && !ValidKind(model->model, kind)) {
            throw KindsError("No kind of index " + std::to_string(kind));
        }
        // The figures are filed by id and not by index, so the index is translated first; the
        // background goes by kBackground, "none".
        const std::string id = kind == TARNWICK_NO_KIND
                                   ? ModelBuilder::kBackground
                                   : model->model.Kinds()[static_cast<std::size_t>(kind)].id;
        // The figures are fetched through the model's folder on each call and are not kept in the
        // handle, so that folder must still be there.
        for (const ModelBuilder::Accuracy& figure :
             ModelBuilder::ReadAccuracy(model->model.Folder())) {
            if (figure.kind == id) {
                *right = figure.right;
                *all = figure.all;
                return;
            }
        }
        // Reached when no record bears the id; *right and *all are then untouched.
        throw KindsError("Kinds model " + model->model.Folder() + " has no accuracy of kind " + id);
    });
}

// The caller owns the new handle. It is assigned only once the column has been built, so a failure
// leaves *column as it was.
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
    delete *column;
    *column = nullptr;
    return kSuccess;
}

// Adds one value as if it had occurred count times. The length rules, not a terminating zero, and
// null with length 0 is the empty value.
int TarnwickColumnAdd(TarnwickColumn* column, const char* value, size_t length, uint64_t count) {
    if (column == nullptr || (value == nullptr && length != 0)) {
        return NullArgument();
    }
    return Guarded([&] {
        column->column->Add(std::string_view(value == nullptr ? "" : value, length), count);
    });
}

// Takes values packed end to end, where ends[i] is the offset just past value i and each value
// starts where the one before it ended. "abcde" with ends 2, 2, 5 holds "ab", "" and "cde".
// Without counts, each value occurs once.
int TarnwickColumnAddPacked(TarnwickColumn* column, const char* bytes, const uint64_t* ends,
                            const uint64_t* counts, size_t count) {
    if (column == nullptr || (count != 0 && (bytes == nullptr || ends == nullptr))) {
        return NullArgument();
    }
    return Guarded([&] {
        uint64_t begin = 0;
        // A first pass over the offsets alone: a decreasing end is refused before the column has
        // taken in a value.
        for (size_t i = 0; i < count; ++i) {
            if (ends[i] < begin) {
                throw KindsError("The end of value " + std::to_string(i) +
                                 " lies before its start");
            }
            begin = ends[i];
        }
        // The second pass starts again from the first byte, since the check left this at the last
        // end.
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
        // Compares the columns and not the handles, which may be two on the same column.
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
        // Bound by reference so that the pointer below leads into the string Save refers to and
        // not into a local copy. The caller should copy the bytes before using the column again.
        const std::string& saved = column->column->Save();
        *bytes = saved.data();
        *size = saved.size();
    });
}

// Null with size 0 is passed on as an empty state, and Column::Load decides what to make of it.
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
        // One decision fills the whole summary, so its fields agree with each other.
        const Column::Figures figures = column->column->Decide();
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

// Gives a distinct value with its number of occurrences. The text is not copied and need not end
// in a zero, so the caller must use the length.
int TarnwickColumnDistinct(TarnwickColumn* column, uint64_t i, const char** value, size_t* length,
                           uint64_t* count) {
    if (column == nullptr || value == nullptr || length == nullptr || count == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        if (i >= column->column->Distinct()) {
            throw KindsError("No distinct value of index " + std::to_string(i));
        }
        const std::string_view distinct = column->column->Example(static_cast<int>(i));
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
        if (i < 0 || i >= Column::kExamples) {
            throw KindsError("No example of index " + std::to_string(i));
        }
        // Kept in the handle so that the pointer outlives this call. The next example asked of the
        // same handle replaces it.
        column->example.assign(column->column->Example(i));
        *value = column->example.data();
        *length = column->example.size();
    });
}

// Profiles a whole file and returns a handle that owns the profile and its column handles. Null
// options leave the defaults of CsvOptions in place.
int TarnwickProfileCsv(TarnwickKinds* model, const char* path, const TarnwickCsvOptions* options,
                       TarnwickProfile** profile) {
    if (model == nullptr || path == nullptr || profile == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        tarnwick::kinds::CsvOptions read;
        if (options != nullptr) {
            read.delimiter = options->delimiter;
            // The C option is reversed, so that a zeroed struct means a file with a header.
            read.header = options->noHeader == 0;
            read.sampleRows = options->sampleRows;
        }
        // Held by a unique_ptr until the end, so a failure while reading frees the half-made
        // profile and leaves *profile alone.
        auto made = std::make_unique<TarnwickProfile>(model->model);
        made->profile.Read(path, read);
        // Handles are made only after reading, because a longer row can still add columns up to
        // the last record.
        for (std::size_t i = 0; i < made->profile.Size(); ++i) {
            made->columns.push_back(std::make_unique<TarnwickColumn>(made->profile.ColumnAt(i)));
        }
        *profile = made.release();
    });
}

int TarnwickProfileDestroy(TarnwickProfile** profile) {
    if (profile == nullptr) {
        return NullArgument();
    }
    // This also frees the column handles that TarnwickProfileColumn gave out, so they must not be
    // used or destroyed afterwards.
    delete *profile;
    *profile = nullptr;
    return kSuccess;
}

// Either output may be null. The figures are copied from the finished profile, so they stay valid
// after it is destroyed.
int TarnwickProfileFigures(const TarnwickProfile* profile, TarnwickCsvFigures* figures,
                           int* columns) {
    if (profile == nullptr) {
        return NullArgument();
    }
    const tarnwick::kinds::CsvFigures& read = profile->profile.Figures();
    if (figures != nullptr) {
        figures->rows = read.rows;
        figures->raggedRows = read.raggedRows;
        figures->invalidUtf8 = read.invalidUtf8;
        figures->longFields = read.longFields;
        figures->droppedFields = read.droppedFields;
        figures->delimiter = read.delimiter;
    }
    if (columns != nullptr) {
        *columns = static_cast<int>(profile->columns.size());
    }
    return kSuccess;
}

// Gives a column's header and handle, each output being optional. Both belong to the profile and
// end with it. The header's length is given apart from its text, which may itself hold zero bytes.
int TarnwickProfileColumn(TarnwickProfile* profile, int i, const char** header,
                          size_t* headerLength, TarnwickColumn** column) {
    if (profile == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        if (i < 0 || static_cast<std::size_t>(i) >= profile->columns.size()) {
            throw KindsError("No column of index " + std::to_string(i));
        }
        // The checked column index is also good for the headers, since widening a profile gives a
        // column without a header its number as one.
        const std::string& text = profile->profile.HeaderOf(static_cast<std::size_t>(i));
        if (header != nullptr) {
            *header = text.data();
        }
        if (headerLength != nullptr) {
            *headerLength = text.size();
        }
        if (column != nullptr) {
            *column = profile->columns[static_cast<std::size_t>(i)].get();
        }
    });
}

}  // extern "C"
