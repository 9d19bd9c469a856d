/*
 * Runs one evaluation from the checks of the arguments to the printed summary. The network is
 * loaded into an engine, the engine writes its verdicts to a path chosen by OutputFile, and that
 * file is read back into test cases for a ConfusionMatrix. OutputFile is then told whether all
 * went well, and only after that is the summary written. Each early exit after Prepare has
 * succeeded first reports the failure to OutputFile.
 */
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ConfusionMatrix.h"
#include "Engine.h"
#include "FileArguments.h"
#include "FileChecks.h"
#include "Hints.h"
#include "OutputFile.h"
#include "Report.h"
#include "ResultFile.h"

namespace tarnwick_tool {

namespace {

// Filled while the command line is parsed and only read by RunEvaluate. The format stays "text"
// when the option is not given.
struct EvaluateOptions {
    CommonOptions common;
    std::string networkFile;
    std::string testFile;
    std::string resultFile;
    std::string format = "text";  // text or json
};

int RunEvaluate(const EvaluateOptions& options) {
    if (const int status = CheckStandardInput(
            {{"NETWORK", options.networkFile}, {"TESTS", options.testFile}}, "tarnwick evaluate");
        status >= 0) {
        return status;
    }
    if (!CheckFiles({{"NETWORK", options.networkFile}, {"TESTS", options.testFile}},
                    {{"RESULT", options.resultFile}})) {
        return kExitLibraryFailure;
    }
    TemporaryFolder folder;
    // OutputFile is given the folder, which is therefore declared first and, as locals go in
    // reverse order, destroyed after it.
    OutputFile result(options.resultFile, "RESULT", folder, "result");
    // A result file on standard output leaves it to that file; the summary goes to standard
    // error then, and so does JSON, which must not mix with the library's output.
    const bool json = options.format == "json";
    const bool summaryToErrors = result.ToStandardOutput();
    // With text and RESULT in a file, the library's output goes to descriptor 1 beside the
    // summary. With JSON, or with RESULT as -, it goes to descriptor 2, away from what standard
    // output carries.
    LibraryConsole console(ConsoleFor(options.common, json || summaryToErrors ? 2 : 1));
    Engine engine(console);
    if (!engine.IsValid() || !result.Prepare()) {
        return kExitLibraryFailure;
    }
    // The network must be in the engine before AnalyzeFile runs. The hint is given only here,
    // where a failure concerns the NETWORK file.
    if (!engine.InitializeThruFile(InputPath(options.networkFile))) {
        HintAfterLoading("NETWORK", options.networkFile, "network");
        result.Deliver(false);
        return kExitLibraryFailure;
    }
    if (!engine.AnalyzeFile(InputPath(options.testFile), result.LibraryPath())) {
        result.Deliver(false);
        return kExitLibraryFailure;
    }
    // The summary comes from the file the library wrote, never from re-reading its place.
    std::vector<TestCase> cases;
    const bool read =
        ReadResultFile(result.LibraryPath(),
                       result.ToStandardOutput() ? "the RESULT on standard output"
                                                 : ArgumentName("RESULT", options.resultFile),
                       cases);
    // Deliver stands first so that it is called even when reading failed, and is then told so;
    // with the operands swapped, a failed read would skip it.
    if (!result.Deliver(read) || !read) {
        return kExitLibraryFailure;
    }
    ConfusionMatrix matrix;
    for (const TestCase& testCase : cases) {
        matrix.AddCase(testCase);
    }
    WriteSummary(matrix, json, "", summaryToErrors ? std::cerr : std::cout);
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace

CommandRun SetUpEvaluate(CLI::App& command) {
    // The options are shared with the returned lambda, because CLI11 fills them and the command
    // runs only after this function has returned.
    auto options = std::make_shared<EvaluateOptions>();
    command.description(
        "Evaluate the test file TESTS into the result file RESULT; show the correctly and "
        "incorrectly classified cases, Cohen's kappa, each state's precision, recall and F1, "
        "their averages and the confusion matrix.");
    AddRequiredFiles(command,
                     {{"NETWORK", &options->networkFile, "Network definition or trained file"},
                      {"TESTS", &options->testFile, "Test file of ;TESTS lines"},
                      {"RESULT", &options->resultFile, "Result file to write"}});
    AddTextOrJson(command, options->format);
    command.footer(
        "Any file may be -: standard input, or standard output for RESULT (the summary then "
        "goes to standard error). RESULT is replaced only when the evaluation succeeded.");
    AddCommonOptions(command, options->common);
    return [options](const Positionals&) { return RunEvaluate(*options); };
}

}  // namespace tarnwick_tool
