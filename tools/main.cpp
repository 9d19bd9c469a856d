// tarnwick: trains networks, analyses test-result strings, evaluates test files and
// cross-validates sample files through the Tarnwick shared library.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <csignal>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "CommandWords.h"
#include "Commands.h"
#include "Interruption.h"
#include "LibraryConsole.h"
#include "NearestName.h"

namespace tarnwick_tool {

// Each command is set up by a function of its own file (NameCommand.cpp).
CommandRun SetUpTrain(CLI::App& command);
CommandRun SetUpAnalyze(CLI::App& command);
CommandRun SetUpEvaluate(CLI::App& command);
CommandRun SetUpCrossval(CLI::App& command);
CommandRun SetUpFeatures(CLI::App& command);
CommandRun SetUpColumns(CLI::App& command);
CommandRun SetUpKind(CLI::App& command);
CommandRun SetUpKinds(CLI::App& command);

namespace {

struct CommandEntry {
    const char* name;
    CommandSetUp setUp;
};

// The commands, in the order the help and the messages list them.
const CommandEntry kCommands[] = {
    {"train", SetUpTrain},       {"analyze", SetUpAnalyze},   {"evaluate", SetUpEvaluate},
    {"crossval", SetUpCrossval}, {"features", SetUpFeatures}, {"columns", SetUpColumns},
    {"kind", SetUpKind},         {"kinds", SetUpKinds},
};

// "train, analyze, ... or features".
std::string CommandList() {
    std::string list;
    const std::size_t count = std::size(kCommands);
    for (std::size_t i = 0; i < count; ++i) {
        list += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(kCommands[i].name);
    }
    return list;
}

std::string NearestCommand(const std::string& word) {
    std::vector<std::string> names;
    for (const CommandEntry& entry : kCommands) {
        names.emplace_back(entry.name);
    }
    return Nearest(word, names);
}

// One line on standard error and the status 2 for every kind of wrong usage; CLI11 would
// print its own multi-line text with its own exit codes.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error,
                     const std::set<std::string>& plain) {
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    if (parsed.empty()) {
        // CLI11 checks for the command before it looks at the words left over, so a misspelt
        // command would be reported as a missing one.
        const std::vector<std::string> words = app.remaining();
        if (words.empty()) {
            return UsageError("a command is required: " + CommandList(), "tarnwick");
        }
        const std::string nearest = NearestCommand(words.front());
        return UsageError("unknown command: " + words.front() +
                              (nearest.empty() ? "" : ": did you mean " + nearest + "?"),
                          "tarnwick");
    }
    // The command's own sub-command ("kinds build") holds the words it did not take.
    const CLI::App* command = parsed.front();
    std::string name = "tarnwick " + command->get_name();
    while (!command->get_subcommands().empty()) {
        command = command->get_subcommands().front();
        name += " " + command->get_name();
    }
    if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
        std::vector<std::string> extras = command->remaining();
        if (extras.empty()) {
            extras = app.remaining();
        }
        // The "--" put before the positional words is no word of the user's there.
        extras.erase(std::remove(extras.begin(), extras.end(), "--"), extras.end());
        const std::string word = extras.empty() ? std::string() : extras.front();
        if (plain.count(word) == 0 && word.size() > 1 && word[0] == '-') {
            // A test-result string whose first test is not observed reads as a short option;
            // a word that begins with -- is taken for a long option that does not exist.
            const bool results = command->get_name() == "analyze" && word[1] != '-';
            return UsageError(results ? "unknown option: " + word : UnknownOption(*command, word),
                              name,
                              results ? "put -- before the test-result strings when one "
                                        "begins with -"
                                      : "");
        }
        return UsageError("unexpected argument: " + word, name);
    }
    // A misspelt option is left over, and what it should have given may then be missing: the
    // misspelling is the error to name.
    for (const std::string& word : command->remaining()) {
        if (plain.count(word) == 0 && word.size() > 2 && word[0] == '-' && word[1] == '-') {
            return UsageError(UnknownOption(*command, word), name);
        }
    }
    return UsageError(error.what(), name);
}

int Main(int argc, char** argv) {
    CLI::App app{
        "Trains naive Bayes networks, analyses test-result strings, evaluates test files and "
        "cross-validates sample files with the Tarnwick library; names the kinds of values and "
        "of the columns of CSV files with the Tarnwick kinds library.",
        "tarnwick"};
    app.set_version_flag("--version", "tarnwick " TARNWICK_VERSION);
    app.require_subcommand(1);
    app.footer("--quiet and --progress may also stand before the command.");
    std::vector<std::pair<CLI::App*, CommandRun>> commands;
    for (const CommandEntry& entry : kCommands) {
        CLI::App* command = app.add_subcommand(entry.name);
        commands.emplace_back(command, entry.setUp(*command));
    }

    std::vector<std::string> words(argv + 1, argv + argc);
    if (const int status = ArrangeWords(app, words); status >= 0) {
        return status;
    }
    std::set<std::string> plain;
    const Positionals positionals = MoveMarkBeforePositionals(app, words, plain);
    // CLI11 takes the words last first.
    std::vector<std::string> reversed(words.rbegin(), words.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp& help) {
        app.exit(help);
        return FinishStandardOutput() ? kExitSuccess : kExitLibraryFailure;
    } catch (const CLI::CallForAllHelp& help) {
        app.exit(help);
        return FinishStandardOutput() ? kExitSuccess : kExitLibraryFailure;
    } catch (const CLI::CallForVersion& version) {
        app.exit(version);
        return FinishStandardOutput() ? kExitSuccess : kExitLibraryFailure;
    } catch (const CLI::ParseError& error) {
        return ReportParseError(app, error, plain);
    }
    for (const auto& command : commands) {
        if (command.first->parsed()) {
            return command.second(positionals);
        }
    }
    return UsageError("a command is required: " + CommandList(), "tarnwick");
}

}  // namespace
}  // namespace tarnwick_tool

int main(int argc, char** argv) {
    tarnwick_tool::HoldClosedStandardDescriptors();
    // A reader that goes away must not end the tool before it has removed its private folder.
    std::signal(SIGPIPE, SIG_IGN);
    const int status = tarnwick_tool::Main(argc, argv);
    if (tarnwick_tool::StandardOutputBroken()) {
        tarnwick_tool::EndBy(SIGPIPE);
    }
    return status;
}
