// What every entry point of the kinds library shares: the handles behind the opaque types,
// and the barrier that turns every failure into -1 with its message on standard error and
// kept for the thread.
#ifndef TARNWICK_KINDS_API_BARRIER_H
#define TARNWICK_KINDS_API_BARRIER_H

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "Bulwark/CLocaleScope.h"
#include "Bulwark/Trap.h"
#include "kinds/base/KindsError.h"
#include "kinds/column/Column.h"
#include "kinds/csv/CsvReader.h"
#include "kinds/model/KindModel.h"
#include "kinds/profile/Profile.h"
#include "tarnwick/kinds.h"

// Only read once opened: every thread may classify with it at once, each with its own state.
struct TarnwickKinds {
    explicit TarnwickKinds(const std::string& folder) : model(folder) {}
    const tarnwick::kinds::KindModel model;
};

struct TarnwickColumn {
    explicit TarnwickColumn(const tarnwick::kinds::KindModel& model)
        : owned(std::make_unique<tarnwick::kinds::Column>(model)), column(owned.get()) {}
    // A column of a profile, which owns it.
    explicit TarnwickColumn(tarnwick::kinds::Column& ofProfile) : column(&ofProfile) {}
    std::unique_ptr<tarnwick::kinds::Column> owned;
    tarnwick::kinds::Column* column;
    std::string example;
    tarnwick::kinds::ColumnStatistics::Figures statistics;
};

struct TarnwickProfile {
    explicit TarnwickProfile(const tarnwick::kinds::KindModel& model) : profile(model) {}
    tarnwick::kinds::Profile profile;
    std::vector<std::unique_ptr<TarnwickColumn>> columns;
    std::string schema;
    std::vector<std::string> failures;
};

namespace tarnwick::kinds::api {

constexpr int kSuccess = 0;
constexpr int kFailure = -1;

// Keeps the message for the thread and, unless a trap wrote it already, writes it to standard
// error; returns -1. Allocates nothing that can fail it: out of memory, the kept message is
// "Out of memory".
int Fail(const char* message, bool written) noexcept;
// A null argument: -1 with nothing written.
int NullArgument();

// The barrier: nothing of any kind propagates into the host; every failure becomes -1 with its
// message written and kept.
template <class Work>
inline int Guarded(Work&& work) noexcept {
    try {
        // Numbers in the C form, whatever locale the host set.
        CLocaleScope scope;
        work();
        return kSuccess;
    } catch (const KindsError& error) {
        return Fail(error.what(), false);
    } catch (const CsvError& error) {
        return Fail(error.what(), false);
    } catch (const TrapException& trap) {
        // A trap has written its message already.
        return Fail(trap.GetMessage().c_str(), true);
    } catch (const std::bad_alloc&) {
        return Fail("Out of memory", false);
    } catch (const std::exception& error) {
        return Fail(error.what(), false);
    } catch (...) {
        return Fail("Unknown failure", false);
    }
}

// The index checks of every entry point, with the messages of this library.
void CheckIndex(int index, std::size_t size, const char* what);

// The calling thread's state for classifying with any model: the model is shared, the state
// is the thread's own.
ClassifyState& ThreadState();

// The shipped model: share/tarnwick/kinds beside the lib folder this library was loaded from.
std::string ShippedModel();

inline bool ValidKind(const KindModel& model, int kind) {
    return kind >= 0 && static_cast<std::size_t>(kind) < model.Kinds().size();
}

// A ranking's first room entries into the caller's arrays.
inline void WriteRanking(const std::vector<KindModel::Ranked>& ranking, int room, int* kinds,
                         double* confidences) {
    for (int i = 0; i < room; ++i) {
        kinds[i] = ranking[static_cast<std::size_t>(i)].kind;
        confidences[i] = ranking[static_cast<std::size_t>(i)].confidence;
    }
}

}  // namespace tarnwick::kinds::api

#endif
