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
#include "Commands.h"
#include "Interruption.h"
#include "LibraryConsole.h"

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

const std::vector<std::string> kGlobalFlags = {"--quiet", "-q", "--progress"};

bool IsGlobalFlag(const std::string& word) {
    return std::find(kGlobalFlags.begin(), kGlobalFlags.end(), word) != kGlobalFlags.end();
}

// "train, analyze, ... or features".
std::string CommandList() {
    std::string list;
    const std::size_t count = std::size(kCommands);
    for (std::size_t i = 0; i < count; ++i) {
        list += (i == 0 ? "" : i + 1 == count ? " or " : ", ") + std::string(kCommands[i].name);
    }
    return list;
}

// The number of single-character edits (insert, delete, replace, swap two neighbours) from
// one word to the other.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) {
        d[i][0] = i;
    }
    for (std::size_t j = 0; j <= b.size(); ++j) {
        d[0][j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
            }
        }
    }
    return d[a.size()][b.size()];
}

// The name a misspelt word most likely meant, or the empty text when none is near.
std::string Nearest(const std::string& word, const std::vector<std::string>& names) {
    std::string nearest;
    std::size_t best = 3;
    for (const std::string& name : names) {
        const std::size_t distance = EditDistance(word, name);
        if (distance < best && distance * 3 <= name.size()) {
            best = distance;
            nearest = name;
        }
    }
    return nearest;
}

std::string NearestCommand(const std::string& word) {
    std::vector<std::string> names;
    for (const CommandEntry& entry : kCommands) {
        names.emplace_back(entry.name);
    }
    return Nearest(word, names);
}

// The long option of command a misspelt option (with its "=value", if any) most likely meant,
// measured without the dashes, so a word of one dash finds it too ("-delimiter").
std::string NearestOption(const CLI::App& command, const std::string& word) {
    std::vector<std::string> names;
    for (const CLI::Option* option : command.get_options()) {
        const std::vector<std::string>& longNames = option->get_lnames();
        names.insert(names.end(), longNames.begin(), longNames.end());
    }
    if (command.get_parent() == nullptr) {
        names.insert(names.end(), {"quiet", "progress"});
    }
    const std::string option = word.substr(0, word.find('='));
    const std::size_t start = option.find_first_not_of('-');
    if (start == std::string::npos) {
        return {};
    }
    const std::string nearest = Nearest(option.substr(start), names);
    return nearest.empty() ? nearest : "--" + nearest;
}

// "unknown option: WORD", with the option it most likely meant.
std::string UnknownOption(const CLI::App& command, const std::string& word) {
    const std::string nearest = NearestOption(command, word);
    return "unknown option: " + word + (nearest.empty() ? "" : ": did you mean " + nearest + "?");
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
            return UsageError(UnknownOption(app, word), "tarnwick");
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

// CLI11 2.1 gives up on "--" once a command's positional arguments have their least number of
// words (so that "analyze NET yy -- -y" failed). The command's words are therefore put in the
// order it always takes: its options with their values first, then "--", then every
// positional word in its order, so that "--" comes while no positional is filled. The words
// that followed "--" are gathered in plain; the result tells each positional's side.
Positionals MoveMarkBeforePositionals(const CLI::App& app, std::vector<std::string>& words,
                                      std::set<std::string>& plain) {
    const std::size_t position = CommandPosition(words);
    const auto mark = std::find(words.begin(), words.end(), "--");
    if (position >= words.size() || mark == words.end() || mark < words.begin() + position + 1) {
        return Positionals({});
    }
    const CLI::App* command = nullptr;
    for (const CLI::App* each : app.get_subcommands([](const CLI::App*) { return true; })) {
        command = each->get_name() == words[position] ? each : command;
    }
    // A command's own sub-command ("kinds build") belongs to it, not to its positionals.
    std::size_t last = position;
    for (bool deeper = true; deeper && command != nullptr && words.begin() + last + 1 < mark;) {
        deeper = false;
        for (const CLI::App* each :
             command->get_subcommands([](const CLI::App*) { return true; })) {
            if (each->get_name() == words[last + 1]) {
                command = each;
                ++last;
                deeper = true;
                break;
            }
        }
    }
    std::vector<std::string> options;
    std::vector<std::string> positional;
    for (auto word = words.begin() + static_cast<long>(last) + 1; word != mark; ++word) {
        if (*word == "-" || word->empty() || (*word)[0] != '-') {
            positional.push_back(*word);
            continue;
        }
        options.push_back(*word);
        const CLI::Option* option =
            command == nullptr ? nullptr
                               : command->get_option_no_throw(word->substr(0, word->find('=')));
        if (option != nullptr && word->find('=') == std::string::npos &&
            option->get_items_expected_min() > 0 && word + 1 != mark) {
            options.push_back(*++word);
        }
    }
    std::vector<bool> afterMark(positional.size(), false);
    std::vector<std::string> arranged(words.begin(), words.begin() + static_cast<long>(last) + 1);
    arranged.insert(arranged.end(), options.begin(), options.end());
    arranged.push_back("--");
    arranged.insert(arranged.end(), positional.begin(), positional.end());
    for (auto word = mark + 1; word != words.end(); ++word) {
        arranged.push_back(*word);
        plain.insert(*word);
        afterMark.push_back(true);
    }
    words = arranged;
    return Positionals(afterMark);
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
