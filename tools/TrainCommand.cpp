/*
 * Runs one training from the parsed options to an exit status. The file checks come first, then
 * the library trains into a path supplied by the output file object, and only afterwards is the
 * result delivered to TRAINED. Captured library output is boiled down to a short report, unless
 * verbose or quiet is set. The set-up function binds the options to the command line and returns
 * the closure that later starts the run.
 */
#include <iostream>
#include <memory>

#include "CommandLine.h"
#include "Commands.h"
#include "Engine.h"
#include "FileArguments.h"
#include "FileChecks.h"
#include "Hints.h"
#include "OutputFile.h"
#include "TrainingSummary.h"

namespace tarnwick_tool {

namespace {

struct TrainOptions {
    CommonOptions common;
    std::string definitionFile;
    std::string sampleFile;
    std::string trainedFile;
};

int RunTrain(const TrainOptions& options) {
    // A status of zero or more ends the run with that status; a negative one means carry on.
    if (const int status = CheckStandardInput(
            {{"DEFINITION", options.definitionFile}, {"SAMPLES", options.sampleFile}},
            "tarnwick train");
        status >= 0) {
        return status;
    }
    if (!CheckFiles({{"DEFINITION", options.definitionFile}, {"SAMPLES", options.sampleFile}},
                    {{"TRAINED", options.trainedFile}})) {
        return kExitLibraryFailure;
    }
    // Locals are destroyed in reverse order, so the engine goes before the console it was given,
    // and the folder outlasts the output file that uses it.
    TemporaryFolder folder;
    OutputFile trained(options.trainedFile, "TRAINED", folder, "trained");
    // A trained file on standard output leaves it to that file alone.
    const int target = trained.ToStandardOutput() ? 2 : 1;
    LibraryConsole console(ConsoleFor(options.common, target));
    Engine engine(console);
    if (!engine.IsValid() || !trained.Prepare()) {
        return kExitLibraryFailure;
    }
    std::string output;
    // With --verbose no capture string is passed, so output stays empty and the summary below is
    // skipped.
    const bool done =
        engine.Train(InputPath(options.definitionFile), InputPath(options.sampleFile),
                     trained.LibraryPath(), options.common.verbose ? nullptr : &output);
    if (!done) {
        HintAfterLoading("DEFINITION", options.definitionFile, "definition");
    }
    // Deliver is called after a failed training too, and is told the outcome through done.
    const bool delivered = trained.Deliver(done);
    if (!options.common.verbose && !options.common.quiet) {
        TrainingSummary summary;
        SumUp(output, summary);
        std::ostream& out = target == 2 ? std::cerr : std::cout;
        // These lines are printed even when training failed; the closing report needs both
        // training and delivery to have succeeded.
        out << summary.otherLines;
        if (done && delivered) {
            out << "Trained on " << Describe(summary)
                << (summary.zeroCounts > 0 ? " (--verbose lists them)" : "") << ".\n"
                << "Trained network written to "
                << (trained.ToStandardOutput() ? std::string("standard output")
                                               : ArgumentName("TRAINED", options.trainedFile))
                << ".\n";
        }
    }
    if (!done || !delivered || !FinishStandardOutput(console)) {
        return kExitLibraryFailure;
    }
    return kExitSuccess;
}

}  // namespace

CommandRun SetUpTrain(CLI::App& command) {
    auto options = std::make_shared<TrainOptions>();
    command.description(
        "Count the tests lines of SAMPLES under the network of DEFINITION and write the "
        "trained network file TRAINED.");
    command.add_option("DEFINITION", options->definitionFile, "Network definition file")
        ->required();
    command.add_option("SAMPLES", options->sampleFile, "Sample file of ;TESTS lines")->required();
    command.add_option("TRAINED", options->trainedFile, "Trained network file to write")
        ->required();
    command.footer(
        "Any file may be -: standard input, or standard output for TRAINED. TRAINED is replaced "
        "only when the training succeeded.");
    AddCommonOptions(command, options->common, true);
    // The closure shares ownership of the options: CLI11 fills them during parsing, after this
    // function has returned, and the run reads them later still.
    return [options](const Positionals&) { return RunTrain(*options); };
}

}  // namespace tarnwick_tool
