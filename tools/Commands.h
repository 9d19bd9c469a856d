// The commands of the tarnwick tool. Each returns the process's exit status.
#ifndef TARNWICK_TOOLS_COMMANDS_H
#define TARNWICK_TOOLS_COMMANDS_H

#include <iosfwd>
#include <string>
#include <vector>

namespace tarnwick_tool {

constexpr int kExitSuccess = 0;
constexpr int kExitLibraryFailure = 1;
constexpr int kExitUsage = 2;

struct TrainOptions {
    std::string definitionFile;
    std::string sampleFile;
    std::string trainedFile;
};

struct AnalyzeOptions {
    std::string networkFile;
    std::vector<std::string> results;  // empty: read test-result strings from the input stream
    int top = 0;                       // 0: show every state
};

struct EvaluateOptions {
    std::string networkFile;
    std::string testFile;
    std::string resultFile;
};

int RunTrain(const TrainOptions& options);
int RunAnalyze(const AnalyzeOptions& options, std::istream& in, std::ostream& out);
int RunEvaluate(const EvaluateOptions& options, std::ostream& out);

}  // namespace tarnwick_tool

#endif
