#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "ConfusionMatrix.h"
#include "Engine.h"
#include "FileArguments.h"
#include "Report.h"
#include "ResultFile.h"

namespace tarnwick_tool {

int RunEvaluate(const EvaluateOptions& options) {
    TemporaryFolder folder;
    OutputFile result(options.resultFile, folder, "result");
    // A result file on standard output leaves it to that file; the summary goes to standard
    // error then, and so does JSON, which must not mix with the library's output.
    const bool json = options.format == "json";
    const bool summaryToErrors = result.ToStandardOutput();
    LibraryConsole console(ConsoleFor(options.common, json || summaryToErrors ? 2 : 1));
    Engine engine(console);
    if (!engine.IsValid() || !result.Prepare() ||
        !engine.InitializeThruFile(InputPath(options.networkFile))) {
        return kExitLibraryFailure;
    }
    if (!engine.AnalyzeFile(InputPath(options.testFile), result.LibraryPath())) {
        result.Deliver();
        return kExitLibraryFailure;
    }
    // The summary comes from the file the library wrote, never from re-reading its place.
    std::vector<TestCase> cases;
    const bool read = ReadResultFile(result.LibraryPath(), options.resultFile, cases);
    if (!result.Deliver() || !read) {
        return kExitLibraryFailure;
    }
    ConfusionMatrix matrix;
    for (const TestCase& testCase : cases) {
        matrix.AddCase(testCase);
    }
    std::ostream& out = summaryToErrors ? std::cerr : std::cout;
    if (json) {
        out << '{' << SummaryJsonMembers(matrix) << "}\n";
    } else {
        PrintSummary(matrix, out);
    }
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace tarnwick_tool
