// tarnwick: trains networks, analyses test-result strings and evaluates test files through
// the Tarnwick shared library.
#include <CLI/CLI.hpp>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "Commands.h"

namespace tarnwick_tool {
namespace {

// The command line as far as it names a command, for a hint that points at its help.
std::string CommandName(const CLI::App& app) {
    const std::vector<CLI::App*> commands = app.get_subcommands();
    return commands.empty() ? app.get_name() : app.get_name() + " " + commands.front()->get_name();
}

// A test-result string that begins with "-" (its first test not observed) reads as an option
// unless "--" ends the options before the first test-result string.
bool NamesUnknownOption(const CLI::App& app, const CLI::ParseError& error) {
    const std::vector<CLI::App*> commands = app.get_subcommands();
    return !commands.empty() && commands.front()->get_name() == "analyze" &&
           dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr &&
           std::string(error.what()).find(": -") != std::string::npos;
}

// What stood where a command was expected.
std::string UnknownWord(const CLI::App& app) {
    const std::vector<std::string> words = app.remaining();
    if (words.empty()) {
        return "a command is required: train, analyze or evaluate";
    }
    const bool option = words.front().compare(0, 1, "-") == 0;
    return (option ? "unknown option: " : "unknown command: ") + words.front();
}

// CLI11 would print its own multi-line text with its own exit codes; wrong usage here is
// always one line on standard error and the status 2.
int ReportUsageError(const CLI::App& app, const CLI::ParseError& error) {
    std::string message = error.what();
    // CLI11 checks for the command before it looks at the words left over, so a misspelt
    // command would be reported as a missing one.
    if (CommandName(app) == app.get_name() &&
        dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
        message = UnknownWord(app);
    }
    for (char& c : message) {
        if (c == '\n') {
            c = ' ';
        }
    }
    const std::string command = CommandName(app);
    std::cerr << command << ": " << message << " (";
    if (NamesUnknownOption(app, error)) {
        std::cerr << "put -- before the test-result strings when one begins with -; ";
    }
    std::cerr << "see '" << command << " --help')\n";
    return kExitUsage;
}

// The number of states to show: a whole number of at least 1.
std::string CheckTop(const std::string& text) {
    std::size_t end = 0;
    long value = 0;
    try {
        value = std::stol(text, &end);
    } catch (const std::exception&) {
        end = 0;
    }
    if (end == 0 || end != text.size() || value < 1 || value > std::numeric_limits<int>::max()) {
        return "N must be a whole number of at least 1, not " + text;
    }
    return {};
}

CLI::App* AddTrain(CLI::App& app, TrainOptions& train) {
    CLI::App* command = app.add_subcommand(
        "train",
        "Count the tests lines of SAMPLES under the network of DEFINITION and write the "
        "trained network file TRAINED.");
    command->add_option("DEFINITION", train.definitionFile, "Network definition file")->required();
    command->add_option("SAMPLES", train.sampleFile, "Sample file of ;TESTS lines")->required();
    command->add_option("TRAINED", train.trainedFile, "Trained network file to write")->required();
    return command;
}

CLI::App* AddAnalyze(CLI::App& app, AnalyzeOptions& analyze) {
    CLI::App* command = app.add_subcommand(
        "analyze",
        "Rank the hypothesis states for each test-result string given, or for each line of "
        "standard input when none is given.");
    command->footer(
        "Prints one line per string: the string, then each state's letter and its confidence, "
        "most confident first, all separated by tabs. When a test-result string begins with - "
        "(its first test not observed), put -- before the first test-result string.");
    command->add_option("NETWORK", analyze.networkFile, "Network definition or trained file")
        ->required();
    command->add_option("RESULTS", analyze.results, "Test-result strings");
    command->add_option("--top", analyze.top, "Show only the N most confident states")
        ->type_name("N")
        ->check(CLI::Validator(CheckTop, ""));
    return command;
}

CLI::App* AddEvaluate(CLI::App& app, EvaluateOptions& evaluate) {
    CLI::App* command = app.add_subcommand(
        "evaluate",
        "Evaluate the test file TESTS into the result file RESULT; show the accuracy, the "
        "confusion matrix and each state's precision and recall.");
    command->add_option("NETWORK", evaluate.networkFile, "Network definition or trained file")
        ->required();
    command->add_option("TESTS", evaluate.testFile, "Test file of ;TESTS lines")->required();
    command->add_option("RESULT", evaluate.resultFile, "Result file to write")->required();
    return command;
}

}  // namespace
}  // namespace tarnwick_tool

int main(int argc, char** argv) {
    using namespace tarnwick_tool;

    CLI::App app{
        "Trains naive Bayes networks, analyses test-result strings and evaluates test files "
        "with the Tarnwick library.",
        "tarnwick"};
    app.set_version_flag("--version", "tarnwick " TARNWICK_VERSION);
    app.require_subcommand(1);

    TrainOptions train;
    AnalyzeOptions analyze;
    EvaluateOptions evaluate;
    const CLI::App* trainCommand = AddTrain(app, train);
    const CLI::App* analyzeCommand = AddAnalyze(app, analyze);
    AddEvaluate(app, evaluate);

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        return ReportUsageError(app, error);
    }

    if (trainCommand->parsed()) {
        return RunTrain(train);
    }
    if (analyzeCommand->parsed()) {
        return RunAnalyze(analyze, std::cin, std::cout);
    }
    return RunEvaluate(evaluate, std::cout);
}
