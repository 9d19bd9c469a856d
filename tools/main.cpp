// tarnwick: trains networks, analyses test-result strings, evaluates test files and
// cross-validates sample files through the Tarnwick shared library.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "Commands.h"
#include "FileArguments.h"
#include "KindsCommands.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {
namespace {

const std::vector<std::string> kGlobalFlags = {"--quiet", "-q", "--progress"};

bool IsGlobalFlag(const std::string& word) {
    return std::find(kGlobalFlags.begin(), kGlobalFlags.end(), word) != kGlobalFlags.end();
}

std::string Hint(const std::string& command) {
    return "see '" + command + " --help'";
}

int UsageError(const std::string& message, const std::string& command,
               const std::string& advice = std::string()) {
    std::string line = message;
    for (char& c : line) {
        if (c == '\n') {
            c = ' ';
        }
    }
    std::cerr << "tarnwick: " << line << " (" << (advice.empty() ? "" : advice + "; ")
              << Hint(command) << ")\n";
    return kExitUsage;
}

// A whole number within [lowest, int's largest]; text names what is checked.
CLI::Validator WholeNumber(int lowest, const std::string& name) {
    return CLI::Validator(
        [lowest, name](std::string& text) -> std::string {
            std::size_t end = 0;
            long value = 0;
            try {
                value = std::stol(text, &end);
            } catch (const std::exception&) {
                end = 0;
            }
            if (end == 0 || end != text.size() || value < lowest ||
                value > std::numeric_limits<int>::max()) {
                return name + " must be a whole number of at least " + std::to_string(lowest) +
                       ", not " + text;
            }
            return {};
        },
        "");
}

void AddCommonOptions(CLI::App* command, CommonOptions& common) {
    CLI::Option* quiet = command->add_flag(
        "-q,--quiet", common.quiet,
        "Drop the library's progress, warnings and summaries (its errors stay on standard "
        "error)");
    command
        ->add_flag("--progress", common.progress,
                   "Keep the library's progress display even where standard output is no "
                   "terminal")
        ->excludes(quiet);
}

CLI::App* AddTrain(CLI::App& app, TrainOptions& train) {
    CLI::App* command = app.add_subcommand(
        "train",
        "Count the tests lines of SAMPLES under the network of DEFINITION and write the "
        "trained network file TRAINED.");
    command->add_option("DEFINITION", train.definitionFile, "Network definition file")->required();
    command->add_option("SAMPLES", train.sampleFile, "Sample file of ;TESTS lines")->required();
    command->add_option("TRAINED", train.trainedFile, "Trained network file to write")->required();
    command->footer("Any file may be -: standard input, or standard output for TRAINED.");
    AddCommonOptions(command, train.common);
    return command;
}

CLI::App* AddAnalyze(CLI::App& app, AnalyzeOptions& analyze) {
    CLI::App* command = app.add_subcommand(
        "analyze",
        "Rank the hypothesis states for each test-result string given, or for each line of "
        "standard input when none is given (blank lines are skipped).");
    command->footer(
        "Prints one line per string: the string, then each state's letter and its confidence, "
        "most confident first, all separated by tabs (with --keyed, the key comes first). When "
        "a test-result string begins with - (its first test not observed), put -- before the "
        "first test-result string. NETWORK may be - (standard input) when the strings are "
        "given as arguments.");
    command->add_option("NETWORK", analyze.networkFile, "Network definition or trained file")
        ->required();
    command->add_option("RESULTS", analyze.results, "Test-result strings");
    command->add_option("--top", analyze.top, "Show only the N most confident states")
        ->type_name("N")
        ->check(WholeNumber(1, "N"));
    command->add_flag("--keyed", analyze.keyed,
                      "Each string is KEY<TAB>RESULTS; the key is printed first");
    command->add_option("--format", analyze.format, "tsv (the default), csv or json (JSON Lines)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"tsv", "csv", "json"}));
    command->add_flag("--skip-errors", analyze.skipErrors,
                      "Report a refused string on standard error and go on (status 1 at the "
                      "end)");
    AddCommonOptions(command, analyze.common);
    return command;
}

CLI::App* AddEvaluate(CLI::App& app, EvaluateOptions& evaluate) {
    CLI::App* command = app.add_subcommand(
        "evaluate",
        "Evaluate the test file TESTS into the result file RESULT; show the correctly and "
        "incorrectly classified cases, Cohen's kappa, each state's precision, recall and F1, "
        "their averages and the confusion matrix.");
    command->add_option("NETWORK", evaluate.networkFile, "Network definition or trained file")
        ->required();
    command->add_option("TESTS", evaluate.testFile, "Test file of ;TESTS lines")->required();
    command->add_option("RESULT", evaluate.resultFile, "Result file to write")->required();
    command->add_option("--format", evaluate.format, "text (the default) or json")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    command->footer(
        "Any file may be -: standard input, or standard output for RESULT (the summary then "
        "goes to standard error).");
    AddCommonOptions(command, evaluate.common);
    return command;
}

CLI::App* AddCrossval(CLI::App& app, CrossvalOptions& crossval) {
    CLI::App* command = app.add_subcommand(
        "crossval",
        "Stratified k-fold cross-validation: deal the tests lines of SAMPLES into folds, train "
        "on all folds but one and evaluate that one, for each fold; show the accuracy of each "
        "fold and the summary over all of them.");
    command->add_option("DEFINITION", crossval.definitionFile, "Network definition file")
        ->required();
    command->add_option("SAMPLES", crossval.sampleFile, "Sample file of ;TESTS lines")->required();
    command->add_option("--folds", crossval.folds, "Number of folds (default 10)")
        ->type_name("K")
        ->check(WholeNumber(2, "K"));
    command->add_option("--seed", crossval.seed, "Seed of the shuffle (default 1)")->type_name("N");
    command->add_option("--format", crossval.format, "text (the default) or json")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    command->footer("DEFINITION or SAMPLES may be -: standard input.");
    AddCommonOptions(command, crossval.common);
    return command;
}

CLI::App* AddFeatures(CLI::App& app, FeaturesOptions& features) {
    CLI::App* command = app.add_subcommand(
        "features",
        "Rank the tests of the trained network file NETWORK by how well they separate the "
        "hypothesis states: its DP values, then its CP values, largest first.");
    command
        ->add_option("NETWORK", features.networkFile, "Trained network file (- for standard input)")
        ->required();
    command->add_option("--format", features.format, "text (the default) or json")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
    AddCommonOptions(command, features.common);
    return command;
}

// The first word that names a command: options of the tool stand before it.
std::size_t CommandPosition(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "--" || words[i].empty() || words[i][0] != '-') {
            return i;
        }
    }
    return words.size();
}

// The command that has the option, the one the command line names first.
const CLI::App* OwnerOf(const CLI::App& app, const std::string& option, const std::string& named) {
    const CLI::App* owner = nullptr;
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        if (command->get_option_no_throw(option) != nullptr &&
            (owner == nullptr || command->get_name() == named)) {
            owner = command;
        }
    }
    return owner;
}

// Takes the options of every command (--quiet, --progress) where they stand before the
// command, and names an option of a command that stands there; -1 when all is well.
int ArrangeWords(CLI::App& app, std::vector<std::string>& words) {
    const std::size_t position = CommandPosition(words);
    const std::string named = position < words.size() ? words[position] : std::string();
    std::vector<std::string> global;
    std::vector<std::string> before;
    for (std::size_t i = 0; i < position; ++i) {
        const std::string& word = words[i];
        const std::string option = word.substr(0, word.find('='));
        if (IsGlobalFlag(word)) {
            global.push_back(word);
        } else if (word == "--help" || word == "-h" || word == "--version") {
            before.push_back(word);
        } else if (const CLI::App* owner = OwnerOf(app, option, named)) {
            const std::string command = "tarnwick " + owner->get_name();
            return UsageError(option + " is an option of " + owner->get_name() +
                                  " and goes after the command name: " + command + " " + option +
                                  " ...",
                              command);
        } else {
            return UsageError("unknown option: " + word, "tarnwick");
        }
    }
    if (global.empty() || position == words.size()) {
        return -1;
    }
    std::vector<std::string> arranged = before;
    arranged.push_back(words[position]);
    arranged.insert(arranged.end(), global.begin(), global.end());
    arranged.insert(arranged.end(), words.begin() + static_cast<long>(position) + 1, words.end());
    words = arranged;
    return -1;
}

// The words after "--", which are arguments whatever they begin with. CLI11 2.1 gives up on
// "--" once a command's positional arguments have their least number of words (so that
// "analyze NET yy -- -y" failed); each such word is therefore handed to it as a stand-in that
// reads as a plain argument and put back after parsing.
class PlainArguments {
  public:
    // Replaces the words after the first "--" of the command line, and drops that "--".
    void TakeFrom(std::vector<std::string>& words) {
        const auto mark = std::find(words.begin(), words.end(), "--");
        if (mark == words.end()) {
            return;
        }
        std::vector<std::string> arranged(words.begin(), mark);
        for (auto word = mark + 1; word != words.end(); ++word) {
            arranged.push_back(kStandIn + std::to_string(m_words.size()));
            m_words.push_back(*word);
        }
        words = arranged;
    }

    bool IsStandIn(const std::string& text) const {
        return text.compare(0, kStandIn.size(), kStandIn) == 0;
    }

    void Restore(std::string& text) const {
        if (IsStandIn(text)) {
            text = m_words.at(std::stoul(text.substr(kStandIn.size())));
        }
    }

    void Restore(std::vector<std::string>& texts) const {
        for (std::string& text : texts) {
            Restore(text);
        }
    }

  private:
    const std::string kStandIn = "\x1a";
    std::vector<std::string> m_words;
};

// One line on standard error and the status 2 for every kind of wrong usage; CLI11 would
// print its own multi-line text with its own exit codes.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error,
                     const PlainArguments& plain) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    if (parsed.empty()) {
        // CLI11 checks for the command before it looks at the words left over, so a misspelt
        // command would be reported as a missing one.
        const std::vector<std::string> words = app.remaining();
        if (words.empty()) {
            return UsageError(
                "a command is required: train, analyze, evaluate, crossval or "
                "features",
                "tarnwick");
        }
        std::string word = words.front();
        plain.Restore(word);
        return UsageError("unknown command: " + word, "tarnwick");
    }
    const CLI::App* command = parsed.front();
    const std::string name = "tarnwick " + command->get_name();
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        std::vector<std::string> extras = command->remaining();
        if (extras.empty()) {
            extras = app.remaining();
        }
        std::string word = extras.empty() ? std::string() : extras.front();
        const bool plainWord = plain.IsStandIn(word);
        plain.Restore(word);
        if (!plainWord && word.size() > 1 && word[0] == '-') {
            // A test-result string whose first test is not observed reads as a short option;
            // a word that begins with -- is taken for a long option that does not exist.
            const bool results = command->get_name() == "analyze" && word[1] != '-';
            return UsageError("unknown option: " + word, name,
                              results ? "put -- before the test-result strings when one "
                                        "begins with -"
                                      : "");
        }
        return UsageError("unexpected argument: " + word, name);
    }
    return UsageError(error.what(), name);
}

// Only one file argument can be standard input.
int CheckStandardInput(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::string& command) {
    std::vector<std::string> named;
    for (const auto& input : inputs) {
        if (input.second == kStandardStream) {
            named.push_back(input.first);
        }
    }
    if (named.size() < 2) {
        return -1;
    }
    return UsageError(named[0] + " and " + named[1] + " cannot both be - (standard input)",
                      command);
}

}  // namespace
}  // namespace tarnwick_tool

namespace tarnwick_tool {
namespace {

int Main(int argc, char** argv) {
    CLI::App app{
        "Trains naive Bayes networks, analyses test-result strings, evaluates test files and "
        "cross-validates sample files with the Tarnwick library.",
        "tarnwick"};
    app.set_version_flag("--version", "tarnwick " TARNWICK_VERSION);
    app.require_subcommand(1);
    app.footer("--quiet and --progress may also stand before the command.");

    TrainOptions train;
    AnalyzeOptions analyze;
    EvaluateOptions evaluate;
    CrossvalOptions crossval;
    FeaturesOptions features;
    const CLI::App* trainCommand = AddTrain(app, train);
    const CLI::App* analyzeCommand = AddAnalyze(app, analyze);
    const CLI::App* evaluateCommand = AddEvaluate(app, evaluate);
    const CLI::App* crossvalCommand = AddCrossval(app, crossval);
    AddFeatures(app, features);
    ColumnsOptions columns;
    KindOptions kind;
    const CLI::App* columnsCommand = AddColumns(app, columns);
    const CLI::App* kindCommand = AddKind(app, kind);

    std::vector<std::string> words(argv + 1, argv + argc);
    if (const int status = ArrangeWords(app, words); status >= 0) {
        return status;
    }
    PlainArguments plain;
    plain.TakeFrom(words);
    // CLI11 takes the words last first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version);
    } catch (const CLI::ParseError& error) {
        return ReportParseError(app, error, plain);
    }
    for (std::string* text :
         {&train.definitionFile, &train.sampleFile, &train.trainedFile, &analyze.networkFile,
          &evaluate.networkFile, &evaluate.testFile, &evaluate.resultFile, &crossval.definitionFile,
          &crossval.sampleFile, &features.networkFile}) {
        plain.Restore(*text);
    }
    plain.Restore(analyze.results);
    plain.Restore(columns.file);
    plain.Restore(kind.values);

    if (columnsCommand->parsed() || kindCommand->parsed()) {
        return columnsCommand->parsed() ? RunColumns(columns) : RunKind(kind);
    }
    if (trainCommand->parsed()) {
        if (const int status = CheckStandardInput(
                {{"DEFINITION", train.definitionFile}, {"SAMPLES", train.sampleFile}},
                "tarnwick train");
            status >= 0) {
            return status;
        }
        return RunTrain(train);
    }
    if (analyzeCommand->parsed()) {
        if (analyze.networkFile == kStandardStream && analyze.results.empty()) {
            return UsageError(
                "NETWORK is - (standard input), so the test-result strings must be arguments",
                "tarnwick analyze");
        }
        return RunAnalyze(analyze);
    }
    if (evaluateCommand->parsed()) {
        if (const int status = CheckStandardInput(
                {{"NETWORK", evaluate.networkFile}, {"TESTS", evaluate.testFile}},
                "tarnwick evaluate");
            status >= 0) {
            return status;
        }
        return RunEvaluate(evaluate);
    }
    if (crossvalCommand->parsed()) {
        if (const int status = CheckStandardInput(
                {{"DEFINITION", crossval.definitionFile}, {"SAMPLES", crossval.sampleFile}},
                "tarnwick crossval");
            status >= 0) {
            return status;
        }
        return RunCrossval(crossval);
    }
    return RunFeatures(features);
}

}  // namespace
}  // namespace tarnwick_tool

int main(int argc, char** argv) {
    // A reader that goes away must not end the tool before it has removed its private folder.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = tarnwick_tool::Main(argc, argv);
    if (tarnwick_tool::StandardOutputBroken()) {
        std::signal(SIGPIPE, SIG_DFL);
        std::raise(SIGPIPE);
    }
    return status;
}
