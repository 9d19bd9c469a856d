// The command line's words arranged before they are parsed.
#include "CommandWords.h"

#include <algorithm>

#include "NearestName.h"

namespace tarnwick_tool {

namespace {

// Compared with the whole word, so a form with a value, such as --quiet=true, is not one of these.
const std::vector<std::string> kGlobalFlags = {"--quiet", "-q", "--progress"};

bool IsGlobalFlag(const std::string& word) {
    return std::find(kGlobalFlags.begin(), kGlobalFlags.end(), word) != kGlobalFlags.end();
}

// The first word that names a command: options of the tool stand before it.
std::size_t CommandPosition(const std::vector<std::string>& words) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        // The word "--" also ends the search, so the position returned can be that of the mark
        // rather than a command; with options alone it is the number of words.
        if (words[i] == "--" || words[i].empty() || words[i][0] != '-') {
            return i;
        }
    }
    return words.size();
}

// The command that has the option, the one the command line names first.
const CLI::App* OwnerOf(const CLI::App& app, const std::string& option, const std::string& named) {
    const CLI::App* owner = nullptr;
    // This overload with a filter lists the commands defined, not those parsed, which is needed
    // because the words are still to be parsed.
    for (const CLI::App* command : app.get_subcommands([](const CLI::App*) { return true; })) {
        // The first command with the option is kept unless the named command has it too, which
        // then replaces it; later commands do not.
        if (command->get_option_no_throw(option) != nullptr &&
            (owner == nullptr || command->get_name() == named)) {
            owner = command;
        }
    }
    return owner;
}

}  // namespace

// Returns -1 when the parse can go on, otherwise the status of a usage error already written.
// Flags before the command move behind it: --quiet kinds a.txt becomes kinds --quiet a.txt.
int ArrangeWords(CLI::App& app, std::vector<std::string>& words) {
    const std::size_t position = CommandPosition(words);
    const std::string named = position < words.size() ? words[position] : std::string();
    std::vector<std::string> global;
    std::vector<std::string> before;
    for (std::size_t i = 0; i < position; ++i) {
        const std::string& word = words[i];
        // The name without its value, so that --format=json is looked up and reported as --format.
        const std::string option = word.substr(0, word.find('='));
        if (IsGlobalFlag(word)) {
            global.push_back(word);
        } else if (word == "--help" || word == "-h" || word == "--version") {
            // Help and version stay in front of the command, where they are the tool's own rather
            // than the command's.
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
    // With no flag to move, or no command to move it behind, the words stay as they are.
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

// Puts "--" before all positionals so that those given earlier keep their order with those after
// it. If --format takes a value, analyze a --format json -- -x becomes analyze --format json -- a
// -x; the result holds false for a and true for -x, and plain receives -x.
Positionals MoveMarkBeforePositionals(const CLI::App& app, std::vector<std::string>& words,
                                      std::set<std::string>& plain) {
    const std::size_t position = CommandPosition(words);
    const auto mark = std::find(words.begin(), words.end(), "--");
    // A mark standing where the command should be counts as no mark here: the words stay
    // unchanged, and AfterMark is false for every position.
    if (position >= words.size() || mark == words.end() || mark < words.begin() + position + 1) {
        return Positionals({});
    }
    const CLI::App* command = nullptr;
    for (const CLI::App* each : app.get_subcommands([](const CLI::App*) { return true; })) {
        command = each->get_name() == words[position] ? each : command;
    }
    // A command's own sub-command ("kinds build") belongs to it, not to its positionals.
    std::size_t last = position;
    // Follows sub-commands one word at a time and stops at the first word that names none. The
    // bound keeps a word after the mark from being taken for a sub-command, and an unknown command
    // skips the loop.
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
        // A lone "-" and an empty word are arguments, not options.
        if (*word == "-" || word->empty() || (*word)[0] != '-') {
            positional.push_back(*word);
            continue;
        }
        options.push_back(*word);
        const CLI::Option* option =
            command == nullptr ? nullptr
                               : command->get_option_no_throw(word->substr(0, word->find('=')));
        // An option that needs a value takes the next word with it, or json in --format json would
        // be moved among the positionals. A flag expects none, a value after = is already
        // attached, and the mark is never taken as a value.
        if (option != nullptr && word->find('=') == std::string::npos &&
            option->get_items_expected_min() > 0 && word + 1 != mark) {
            options.push_back(*++word);
        }
    }
    // One entry for each positional, in the order they are laid out below, so that an index into
    // the result is the argument's position.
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

}  // namespace tarnwick_tool
