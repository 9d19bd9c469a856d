#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Engine.h"

namespace tarnwick_tool {

namespace {

// Used when the network file's size cannot be known (a pipe, a device).
constexpr std::size_t kFallbackStateCapacity = 65536;

// Every hypothesis state after the first needs a comma in the definition text, so the file's
// size and one more bound the number of states.
std::size_t StateCapacityFor(const std::string& networkFile) {
    std::error_code error;
    const auto size = std::filesystem::file_size(networkFile, error);
    if (error) {
        return kFallbackStateCapacity;
    }
    return static_cast<std::size_t>(size) + 1;
}

void PrintRanking(const std::string& results, const std::vector<RankedState>& ranking, int top,
                  std::ostream& out) {
    std::size_t shown = ranking.size();
    if (top > 0 && static_cast<std::size_t>(top) < shown) {
        shown = static_cast<std::size_t>(top);
    }
    out << results;
    for (std::size_t i = 0; i < shown; ++i) {
        char confidence[32];
        std::snprintf(confidence, sizeof confidence, "%.6g", ranking[i].confidence);
        out << '\t';
        // A state named by the empty text has no letter: its field stays empty.
        if (ranking[i].letter != '\0') {
            out << ranking[i].letter;
        }
        out << '\t' << confidence;
    }
    out << '\n';
}

// Analyses one string and prints its line; on failure names the string after the
// library's own message.
bool AnalyzeOne(Engine& engine, const std::string& results, int top, std::ostream& out) {
    std::vector<RankedState> ranking;
    if (!engine.Analyze(results, ranking)) {
        out.flush();
        std::cerr << "tarnwick analyze: stopped at the test-result string: " << results << '\n';
        return false;
    }
    PrintRanking(results, ranking, top, out);
    return true;
}

}  // namespace

int RunAnalyze(const AnalyzeOptions& options, std::istream& in, std::ostream& out) {
    Engine engine;
    if (!engine.IsValid() || !engine.InitializeThruFile(options.networkFile)) {
        return kExitLibraryFailure;
    }
    engine.SetStateCapacity(StateCapacityFor(options.networkFile));

    for (const std::string& results : options.results) {
        if (!AnalyzeOne(engine, results, options.top, out)) {
            return kExitLibraryFailure;
        }
    }
    if (options.results.empty()) {
        std::string line;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!AnalyzeOne(engine, line, options.top, out)) {
                return kExitLibraryFailure;
            }
        }
    }
    out.flush();
    return kExitSuccess;
}

}  // namespace tarnwick_tool
