// A long analysis run: a million Analyze calls over changing test-result strings, a few of
// them malformed, on one engine. Memory must stay flat once the caches have filled: the live
// heap and the resident size at every checkpoint are compared with the first checkpoint, and
// the cache sizes with their bounds. Prints the figures; exits 1 when anything grew.
//   tarnwick_soak [calls (1000000)]
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "classifier/FieldClassifier.h"
#include "tarnwick/tarnwick.h"

namespace {

constexpr int kCheckpoints = 10;
// What an allocator may keep on top of a flat heap: fragments of freed blocks.
constexpr long kHeapSlack = 256 * 1024;
constexpr long kResidentSlack = 2 * 1024 * 1024;

// Four hypothesis states and eight tests of three states.
std::string Network() {
    const char* const kStates[] = {"A", "B", "C", "D"};
    std::string text = "H = \"Kind\" A, B, C, D\n";
    for (int t = 1; t <= 8; ++t) {
        text += "T" + std::to_string(t) + " = \"test " + std::to_string(t) + "\" x, y, z\n";
    }
    for (const char* state : kStates) {
        text += std::string("P(H=") + state + ") = 0.25\n";
    }
    for (int t = 1; t <= 8; ++t) {
        for (int s = 0; s < 4; ++s) {
            const double x = 0.1 * ((t + s) % 5 + 1);
            const double y = (1.0 - x) / 2;
            const std::string condition = std::string("|H=") + kStates[s] + ") = ";
            text += "P(T" + std::to_string(t) + "=x" + condition + std::to_string(x) + "\n";
            text += "P(T" + std::to_string(t) + "=y" + condition + std::to_string(y) + "\n";
            text +=
                "P(T" + std::to_string(t) + "=z" + condition + std::to_string(1.0 - x - y) + "\n";
        }
    }
    return text;
}

// A string of the eight results drawn from x, y, z and "-", with dots now and then, and every
// thousandth one a test short, which traps.
std::string NextResults(std::uint64_t& state, long call) {
    static const char kResults[] = {'x', 'y', 'z', '-'};
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    std::uint64_t bits = state >> 16;
    std::string results;
    const int length = call % 1000 == 999 ? 7 : 8;
    for (int i = 0; i < length; ++i) {
        results += kResults[bits & 3];
        bits >>= 2;
        if (bits % 7 == 0) {
            results += '.';
        }
    }
    return results;
}

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm != nullptr) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

long HeapBytes() {
    return static_cast<long>(mallinfo2().uordblks);
}

}  // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::atol(argv[1]) : 1000000;
    void* engine = nullptr;
    if (CreateBayesianEngine(&engine) != 0 || engine == nullptr ||
        InitializeThruParam(engine, Network().c_str()) != 0) {
        std::fprintf(stderr, "cannot set up the engine\n");
        return 2;
    }
    tarnwick::Inference& inference =
        static_cast<tarnwick::FieldClassifier*>(engine)->GetInference();
    // The malformed strings' messages would fill the terminal.
    std::fflush(stderr);
    const int savedErr = dup(2);
    const int nowhere = open("/dev/null", O_WRONLY);
    dup2(nowhere, 2);

    std::printf("%10s %12s %12s %12s %12s %8s\n", "calls", "heap bytes", "resident", "confidences",
                "products", "failed");
    std::uint64_t state = 42;
    long failed = 0;
    long firstHeap = 0;
    long firstResident = 0;
    bool grew = false;
    for (long call = 0; call < calls; ++call) {
        char letters[4];
        double values[4];
        int capacity = 4;
        if (Analyze(engine, NextResults(state, call).c_str(), letters, values, &capacity) != 0) {
            ++failed;
        }
        if ((call + 1) % (calls / kCheckpoints > 0 ? calls / kCheckpoints : 1) == 0) {
            const long heap = HeapBytes();
            const long resident = ResidentBytes();
            if (firstHeap == 0) {
                firstHeap = heap;
                firstResident = resident;
            }
            const bool bounded = inference.ConfidenceCacheSize() <= tarnwick::LevelCache::kBound &&
                                 inference.ProductCacheSize() <= tarnwick::ProductCache::kBound;
            grew = grew || !bounded || heap > firstHeap + kHeapSlack ||
                   resident > firstResident + kResidentSlack;
            std::printf("%10ld %12ld %12ld %12d %12d %8ld\n", call + 1, heap, resident,
                        inference.ConfidenceCacheSize(), inference.ProductCacheSize(), failed);
            std::fflush(stdout);
        }
    }
    dup2(savedErr, 2);
    close(savedErr);
    close(nowhere);
    DestroyBayesianEngine(&engine);
    std::printf("%s: live heap %ld -> %ld bytes, resident %ld -> %ld bytes\n",
                grew ? "GREW" : "flat", firstHeap, HeapBytes(), firstResident, ResidentBytes());
    return grew ? 1 : 0;
}
