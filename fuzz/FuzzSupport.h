// What every fuzz target shares: the status check that turns a broken promise into a crash
// libFuzzer records, an engine that is always destroyed, scratch files, and the network the
// analysis targets run against.
#ifndef TARNWICK_FUZZ_FUZZSUPPORT_H
#define TARNWICK_FUZZ_FUZZSUPPORT_H

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tarnwick/tarnwick.h"

namespace tarnwick::fuzz {

// Every call promises 0 or -1; anything else is a finding.
inline int Checked(int status) {
    if (status != 0 && status != -1) {
        std::fprintf(stderr, "status %d is neither 0 nor -1\n", status);
        std::abort();
    }
    return status;
}

class Engine {
  public:
    Engine() {
        if (Checked(CreateBayesianEngine(&m_handle)) != 0 || m_handle == nullptr) {
            std::fprintf(stderr, "cannot create an engine\n");
            std::abort();
        }
    }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() { Checked(DestroyBayesianEngine(&m_handle)); }

    void* Handle() const { return m_handle; }

  private:
    void* m_handle = nullptr;
};

// A folder of this process, under TMPDIR, for the files a target writes; the same names are
// reused by every input, so the folder stays small.
inline const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary != nullptr ? temporary : "/tmp") + "/tarnwick-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            std::abort();
        }
        return pattern;
    }();
    return folder;
}

inline std::string ScratchFile(const char* name) {
    return ScratchFolder() + "/" + name;
}

inline std::string WriteScratch(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string path = ScratchFile(name);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::abort();
    }
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::abort();
    }
    std::fclose(file);
    return path;
}

// Analyses one test-result string and checks what the call promises about its outputs.
inline void AnalyzeChecked(void* engine, const std::string& results, int capacity) {
    char letters[64];
    double values[64];
    int count = capacity;
    const int status = Checked(Analyze(engine, results.c_str(), letters, values, &count));
    if (status == 0 && (count < 0 || count > capacity)) {
        std::fprintf(stderr, "Analyze reported %d results for a capacity of %d\n", count, capacity);
        std::abort();
    }
    if (status != 0 && count != capacity) {
        std::fprintf(stderr, "a failed Analyze changed the capacity\n");
        std::abort();
    }
}

// Three hypothesis states, four tests of two to four states, every probability given.
constexpr const char* kFixedNetwork =
    "H = \"Kind\" A, N, D\n"
    "T1 = \"Starts with a digit\" y, n\n"
    "T2 = \"All capitals\" y, n\n"
    "T3 = \"Length\" s, m, l\n"
    "T4 = \"Dots\" 0, 1, 2, 3\n"
    "P(H=A) = 0.5\nP(H=N) = 0.3\nP(H=D) = 0.2\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\n"
    "P(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n"
    "P(T1=y|H=D) = 0.999\nP(T1=n|H=D) = 0.001\n"
    "P(T2=y|H=A) = 0.6\nP(T2=n|H=A) = 0.4\n"
    "P(T2=y|H=N) = 0.01\nP(T2=n|H=N) = 0.99\n"
    "P(T2=y|H=D) = 0.5\nP(T2=n|H=D) = 0.5\n"
    "P(T3=s|H=A) = 0.2\nP(T3=m|H=A) = 0.5\nP(T3=l|H=A) = 0.3\n"
    "P(T3=s|H=N) = 0.6\nP(T3=m|H=N) = 0.3\nP(T3=l|H=N) = 0.1\n"
    "P(T3=s|H=D) = 0.1\nP(T3=m|H=D) = 0.1\nP(T3=l|H=D) = 0.8\n"
    "P(T4=0|H=A) = 0.7\nP(T4=1|H=A) = 0.1\nP(T4=2|H=A) = 0.1\nP(T4=3|H=A) = 0.1\n"
    "P(T4=0|H=N) = 0.25\nP(T4=1|H=N) = 0.25\nP(T4=2|H=N) = 0.25\nP(T4=3|H=N) = 0.25\n"
    "P(T4=0|H=D) = 0.001\nP(T4=1|H=D) = 0.001\nP(T4=2|H=D) = 0.499\nP(T4=3|H=D) = 0.499\n";

// The same network without probabilities, as a definition for training.
constexpr const char* kFixedDefinition =
    "H = \"Kind\" A, N, D\n"
    "T1 = \"Starts with a digit\" y, n\n"
    "T2 = \"All capitals\" y, n\n"
    "T3 = \"Length\" s, m, l\n"
    "T4 = \"Dots\" 0, 1, 2, 3\n";

}  // namespace tarnwick::fuzz

#endif
