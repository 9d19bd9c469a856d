// The entry points of a model: opening and closing it, its kinds and tests, classifying and
// explaining values, and building a model of a user's own kinds.
#include "kinds/api/Barrier.h"
#include "kinds/builder/ModelBuilder.h"
#include "kinds/builder/StagingFolder.h"

using tarnwick::kinds::KindModel;
using tarnwick::kinds::KindsError;
using tarnwick::kinds::ModelBuilder;
using tarnwick::kinds::api::CheckIndex;
using tarnwick::kinds::api::Guarded;
using tarnwick::kinds::api::kSuccess;
using tarnwick::kinds::api::NullArgument;
using tarnwick::kinds::api::ShippedModel;
using tarnwick::kinds::api::ThreadState;
using tarnwick::kinds::api::ValidKind;
using tarnwick::kinds::api::WriteRanking;

extern "C" {

// A null or empty folder opens the model that ShippedModel() names. *model is assigned only once
// the constructor has returned, so an open that throws leaves the caller's pointer as it was. The
// caller owns the object and gives it back through TarnwickKindsClose.
int TarnwickKindsOpen(const char* folder, TarnwickKinds** model) {
    if (model == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        const std::string path = folder == nullptr || *folder == '\0' ? ShippedModel() : folder;
        *model = new TarnwickKinds(path);
    });
}

// Takes the address of the handle so that it can be nulled here. A second close of the same
// variable deletes null, which does nothing, and still returns kSuccess. Other copies of the
// handle are not reset and must no longer be used.
int TarnwickKindsClose(TarnwickKinds** model) {
    if (model == nullptr) {
        return NullArgument();
    }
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

// Either output may be null when the caller does not want it. The strings are borrowed from the
// model's own entry for the kind, so the host must not free them or use them after closing the
// model.
int TarnwickKindsDescribe(const TarnwickKinds* model, int kind, const char** id,
                          const char** name) {
    if (model == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // Has to come before the cast below, where a kind of -1 would turn into the largest
        // size_t.
        CheckIndex(kind, model->model.Kinds().size(), "kind");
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

// The status tells only that the arguments were given. What the search came to is in *kind alone.
int TarnwickKindsFind(const TarnwickKinds* model, const char* id, int* kind) {
    if (model == nullptr || id == nullptr || kind == nullptr) {
        return NullArgument();
    }
    *kind = model->model.FindKind(id);
    return kSuccess;
}

// *capacity goes in as the room in both arrays and comes out as the number of entries written. A
// null value is accepted when its length is 0 and is classified as empty text.
int TarnwickKindsClassify(TarnwickKinds* model, const char* value, size_t length, int* kinds,
                          double* confidences, int* capacity) {
    if (model == nullptr || (value == nullptr && length != 0) || kinds == nullptr ||
        confidences == nullptr || capacity == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // The capacity is raised to 0 before the cast, since -1 would otherwise ask for a huge
        // number of entries.
        const std::vector<KindModel::Ranked>& ranking =
            model->model.Classify(std::string_view(value == nullptr ? "" : value, length),
                                  ThreadState(), static_cast<std::size_t>(std::max(0, *capacity)));
        // The smaller of what fits and what was ranked: a capacity of 5 with 3 ranked gives 3, and
        // a negative capacity gives 0.
        const int room = std::max(0, std::min(*capacity, static_cast<int>(ranking.size())));
        WriteRanking(ranking, room, kinds, confidences);
        *capacity = room;
    });
}

// Both output arrays need room for count times top entries. With a count of 0 the arrays may be
// null, but top is still checked.
int TarnwickKindsClassifyMany(TarnwickKinds* model, size_t count, const char* const* values,
                              const size_t* lengths, int top, int* kinds, double* confidences) {
    if (model == nullptr || (count != 0 && (values == nullptr || lengths == nullptr ||
                                            kinds == nullptr || confidences == nullptr))) {
        return NullArgument();
    }
    return Guarded([&] {
        tarnwick::kinds::ClassifyState& state = ThreadState();
        // The limit is one above the number of kinds: with 40 kinds, top may be from 1 to 41.
        const int entries = static_cast<int>(model->model.Kinds().size()) + 1;
        if (top < 1 || top > entries) {
            throw KindsError("top must be from 1 to " + std::to_string(entries) + ", not " +
                             std::to_string(top));
        }
        // Every value checked first: a failure writes nothing.
        for (size_t v = 0; v < count; ++v) {
            // Null is refused only with a length that would have it read; with a length of 0 it
            // stands for empty text.
            if (values[v] == nullptr && lengths[v] != 0) {
                throw KindsError("Null value at index " + std::to_string(v));
            }
        }
        for (size_t v = 0; v < count; ++v) {
            // The value after this one is handed to Prefetch before this one is classified. The
            // last value has none after it, and testing v + 1 first keeps the arrays from being
            // read past their end.
            if (v + 1 < count && values[v + 1] != nullptr) {
                model->model.Prefetch(std::string_view(values[v + 1], lengths[v + 1]));
            }
            const std::vector<KindModel::Ranked>& ranking = model->model.Classify(
                std::string_view(values[v] == nullptr ? "" : values[v], lengths[v]), state,
                static_cast<std::size_t>(top));
            // Each value has a row of top entries in both arrays: with a top of 3, the value at
            // index 2 starts at entry 6.
            WriteRanking(ranking, top, kinds + v * static_cast<size_t>(top),
                         confidences + v * static_cast<size_t>(top));
        }
    });
}

// *results points into the string that Extract returns. No copy is made for the host, so it has
// nothing to free.
int TarnwickKindsResults(TarnwickKinds* model, const char* value, size_t length,
                         const char** results) {
    if (model == nullptr || (value == nullptr && length != 0) || results == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        *results =
            model->model
                .Extract(std::string_view(value == nullptr ? "" : value, length), ThreadState())
                .c_str();
    });
}

int TarnwickKindsTestCount(const TarnwickKinds* model, int* count) {
    if (model == nullptr || count == nullptr) {
        return NullArgument();
    }
    *count = static_cast<int>(model->model.GetExtractor().Tests().size());
    return kSuccess;
}

// Tests are numbered from 0 to one below the count TarnwickKindsTestCount gives. The label is
// borrowed from the model, and unlike in TarnwickKindsDescribe the output is required.
int TarnwickKindsTest(const TarnwickKinds* model, int test, const char** name) {
    if (model == nullptr || name == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        const auto& tests = model->model.GetExtractor().Tests();
        CheckIndex(test, tests.size(), "test");
        *name = tests[static_cast<std::size_t>(test)].label.c_str();
    });
}

int TarnwickKindsExplain(TarnwickKinds* model, const char* value, size_t length, int kind,
                         int against, TarnwickKindsWeight* weights, int* capacity) {
    if (model == nullptr || (value == nullptr && length != 0) || weights == nullptr ||
        capacity == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        // Both indexes pass the same check before Explain sees either. TARNWICK_NO_KIND is let
        // through for each of them, though it is no index of a kind.
        for (int asked : {kind, against}) {
            if (asked != TARNWICK_NO_KIND && !ValidKind(model->model, asked)) {
                throw KindsError("No kind of index " + std::to_string(asked));
            }
        }
        const std::vector<tarnwick::kinds::KindModel::Weight>& explained = model->model.Explain(
            std::string_view(value == nullptr ? "" : value, length), kind, against, ThreadState());
        // Explain is not told the capacity, so the whole list is made and only its front is
        // copied. With 25 weights and a capacity of 10, the first 10 are written and *capacity
        // stays 10.
        const int room = std::max(0, std::min(*capacity, static_cast<int>(explained.size())));
        for (int i = 0; i < room; ++i) {
            const auto& weight = explained[static_cast<std::size_t>(i)];
            // The values fill TarnwickKindsWeight in the order its members are declared, so this
            // line has to change along with that order.
            weights[i] = {weight.test, weight.state, weight.weight, weight.rules};
        }
        *capacity = room;
    });
}

// Only out is always required. An array may be null when its count is 0, and a null or empty base
// starts from the shipped model.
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
        const auto pairs = [](const char* const* given, size_t count, const char* what) {
            std::vector<std::pair<std::string, std::string>> split;
            for (size_t i = 0; i < count; ++i) {
                const std::string text = given[i] == nullptr ? "" : given[i];
                // Splits at the first equals sign, so the text may hold more of them: "a=b=c"
                // gives "a" and "b=c". "=b", "a=" and a null entry, taken as empty, are refused.
                const std::size_t equals = text.find('=');
                if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
                    throw KindsError(std::string("Not ID=") + what + ": " + text);
                }
                split.emplace_back(text.substr(0, equals), text.substr(equals + 1));
            }
            return split;
        };
        ModelBuilder::UserKinds user;
        user.lists = pairs(lists, listCount, "FILE");
        user.values = pairs(values, valueCount, "FILE");
        user.names = pairs(names, nameCount, "TEXT");
        for (size_t i = 0; i < dropCount; ++i) {
            // Drops are bare strings and skip the check that pairs makes; a null one is passed on
            // as an empty string.
            user.drops.push_back(drops[i] == nullptr ? "" : drops[i]);
        }
        const std::string from = base == nullptr || *base == '\0' ? ShippedModel() : base;
        // The arguments are split before this, so a malformed one throws before the staging folder
        // is set up. The build writes to the staging path, and Settle is reached only when
        // BuildFrom returned without throwing.
        tarnwick::kinds::StagingFolder staging(out);
        ModelBuilder::BuildFrom(from, user, staging.Path(), staging.Path() + "/training");
        staging.Settle();
    });
}

// The figures are looked up by id in what ReadAccuracy finds for the model's folder, on each call.
// On failure neither output is written.
int TarnwickKindsAccuracy(const TarnwickKinds* model, int kind, uint64_t* right, uint64_t* all) {
    if (model == nullptr || right == nullptr || all == nullptr) {
        return NullArgument();
    }
    return Guarded([&] {
        if (kind != TARNWICK_NO_KIND && !ValidKind(model->model, kind)) {
            throw KindsError("No kind of index " + std::to_string(kind));
        }
        // TARNWICK_NO_KIND has no entry in Kinds(), so it is matched by the background's id
        // instead of being used as an index.
        const std::string id = kind == TARNWICK_NO_KIND
                                   ? ModelBuilder::kBackground
                                   : model->model.Kinds()[static_cast<std::size_t>(kind)].id;
        for (const ModelBuilder::Accuracy& figure :
             ModelBuilder::ReadAccuracy(model->model.Folder())) {
            if (figure.kind == id) {
                *right = figure.right;
                *all = figure.all;
                // Leaves the lambda, not the function. Without it a match would still run into the
                // throw below.
                return;
            }
        }
        throw KindsError("Kinds model " + model->model.Folder() + " has no accuracy of kind " + id);
    });
}

}  // extern "C"
