// The commands of the tarnwick tool. Each returns the process's exit status.
#ifndef TARNWICK_TOOLS_COMMANDS_H
#define TARNWICK_TOOLS_COMMANDS_H

#include <string>
#include <vector>

#include "LibraryConsole.h"

namespace tarnwick_tool {

constexpr int kExitSuccess = 0;
constexpr int kExitLibraryFailure = 1;
constexpr int kExitUsage = 2;

// The options every command takes.
struct CommonOptions {
    bool quiet = false;
    bool progress = false;
};

struct TrainOptions {
    CommonOptions common;
    std::string definitionFile;
    std::string sampleFile;
    std::string trainedFile;
};

struct AnalyzeOptions {
    CommonOptions common;
    std::string networkFile;
    std::vector<std::string> results;  // empty: read test-result strings from standard input
    int top = 0;                       // 0: show every state
    bool keyed = false;                // each string is KEY<TAB>RESULTS
    std::string format = "tsv";        // tsv, csv or json (JSON Lines)
    bool skipErrors = false;
};

struct EvaluateOptions {
    CommonOptions common;
    std::string networkFile;
    std::string testFile;
    std::string resultFile;
    std::string format = "text";  // text or json
};

struct CrossvalOptions {
    CommonOptions common;
    std::string definitionFile;
    std::string sampleFile;
    int folds = 10;
    unsigned long long seed = 1;
    std::string format = "text";
};

struct FeaturesOptions {
    CommonOptions common;
    std::string networkFile;
    std::string format = "text";
};

int RunTrain(const TrainOptions& options);
int RunAnalyze(const AnalyzeOptions& options);
int RunEvaluate(const EvaluateOptions& options);
int RunCrossval(const CrossvalOptions& options);
int RunFeatures(const FeaturesOptions& options);

// How a command that writes what is kept of the library's output to target routes it.
inline ConsoleChoice ConsoleFor(const CommonOptions& common, int target) {
    ConsoleChoice choice;
    choice.quiet = common.quiet;
    choice.progress = common.progress;
    choice.target = target;
    return choice;
}

}  // namespace tarnwick_tool

#endif
