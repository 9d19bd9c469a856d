// The exported C functions: each checks its pointers, copies its texts and forwards to one
// engine operation inside the barrier, which turns every failure into -1.
#include <new>

#include "Bulwark/CLocaleScope.h"
#include "classifier/FieldClassifier.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::CLocaleScope;
using tarnwick::FieldClassifier;
using tarnwick::String;

constexpr int kSuccess = 0;
constexpr int kFailure = -1;

// The barrier: nothing of any kind propagates into the host. A trap has already written its
// message; the barrier itself writes nothing.
template <class Work>
int Guarded(Work&& work) noexcept {
    try {
        // Numbers in the C form, whatever locale the host set.
        CLocaleScope scope;
        return work();
    } catch (...) {
        return kFailure;
    }
}

FieldClassifier& EngineOf(void* engine) {
    return *static_cast<FieldClassifier*>(engine);
}

}  // namespace

extern "C" {

int CreateBayesianEngine(void** engine) {
    if (engine == nullptr) {
        return kFailure;
    }
    // Plain memory, not CheckedNew: the engine belongs to the host and is never a leak.
    void* memory = ::operator new(sizeof(FieldClassifier), std::nothrow);
    if (memory == nullptr) {
        *engine = nullptr;
        return kSuccess;
    }
    const int status = Guarded([&] {
        *engine = new (memory) FieldClassifier();
        return kSuccess;
    });
    if (status != kSuccess) {
        ::operator delete(memory);
    }
    return status;
}

int DestroyBayesianEngine(void** engine) {
    if (engine == nullptr) {
        return kFailure;
    }
    if (*engine == nullptr) {
        return kSuccess;
    }
    return Guarded([&] {
        FieldClassifier* classifier = &EngineOf(*engine);
        classifier->~FieldClassifier();
        ::operator delete(classifier);
        return kSuccess;
    });
}

int InitializeThruFile(void* engine, const char* path) {
    if (engine == nullptr || path == nullptr) {
        return kFailure;
    }
    return Guarded([&] {
        EngineOf(engine).InitializeThruFile(String(path));
        return kSuccess;
    });
}

int InitializeThruParam(void* engine, const char* definition) {
    if (engine == nullptr || definition == nullptr) {
        return kFailure;
    }
    return Guarded([&] {
        EngineOf(engine).Network().Load(String(definition));
        return kSuccess;
    });
}

int Analyze(void* engine, const char* results, char* letters, double* values, int* capacity) {
    if (engine == nullptr || results == nullptr || letters == nullptr || values == nullptr ||
        capacity == nullptr) {
        return kFailure;
    }
    return Guarded([&] {
        const tarnwick::Vector<FieldClassifier::RankedState>& ranking =
            EngineOf(engine).Rank(results);
        const int count = ranking.Size();
        if (*capacity < count) {
            return kFailure;
        }
        for (int i = 0; i < count; ++i) {
            const FieldClassifier::RankedState& entry = ranking.At(i);
            letters[i] = entry.name.empty() ? '\0' : entry.name.front();
            values[i] = entry.confidence;
        }
        *capacity = count;
        return kSuccess;
    });
}

int Train(void* engine, const char* definitionFile, const char* sampleFile,
          const char* trainedFile) {
    if (engine == nullptr) {
        return kFailure;
    }
    return Guarded([&] {
        EngineOf(engine).Train(String(definitionFile), String(sampleFile), String(trainedFile));
        return kSuccess;
    });
}

int AnalyzeFile(void* engine, const char* testFile, const char* resultFile) {
    if (engine == nullptr) {
        return kFailure;
    }
    return Guarded([&] {
        EngineOf(engine).AnalyzeFile(String(testFile), String(resultFile));
        return kSuccess;
    });
}

}  // extern "C"
