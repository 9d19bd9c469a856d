/*
 * Gives the commands their shared options, number checks and usage errors. The validators run
 * while CLI11 parses, where an empty string accepts the text and any other is the message that
 * refuses it. The option functions tie options to strings and flags owned by the caller, which
 * must therefore live until the parse is done. UsageError and CheckStandardInput report through a
 * returned status instead.
 */
#include "CommandLine.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace tarnwick_tool {

int UsageError(const std::string& message, const std::string& command, const std::string& advice) {
    std::string line = message;
    // Line feeds in the message become blanks, so that the error stays on a single line.
    for (char& c : line) {
        if (c == '\n') {
            c = ' ';
        }
    }
    std::cerr << "tarnwick: " << line << " (" << (advice.empty() ? "" : advice + "; ") << "see '"
              << command << " --help')\n";
    return kExitUsage;
}

CLI::Validator WholeNumber(int lowest, const std::string& name) {
    // The lambda copies lowest and name, because the validator is called long after this function
    // has returned.
    return CLI::Validator(
        [lowest, name](std::string& text) -> std::string {
            std::size_t end = 0;
            long value = 0;
            try {
                value = std::stol(text, &end);
            } catch (const std::exception&) {
                // stol throws both for text without a number and for a value past long; an end of
                // 0 sends either to the message below.
                end = 0;
            }
            // stol stops at the first character it cannot use: "12x" gives 12 with end at 2 of 3
            // characters, so the length test refuses it. The upper limit matters where long is
            // wider than int.
            if (end == 0 || end != text.size() || value < lowest ||
                value > std::numeric_limits<int>::max()) {
                return name + " must be a whole number of at least " + std::to_string(lowest) +
                       ", not " + text;
            }
            return {};
        },
        "");
}

CLI::Validator UnsignedNumber(const std::string& name) {
    return CLI::Validator(
        [name](std::string& text) -> std::string {
            // strtoull would take a sign, blanks and a value past its range without a word.
            const bool digits = !text.empty() && text.size() <= 20 &&
                                text.find_first_not_of("0123456789") == std::string::npos;
            // strtoull reports overflow through errno but does not clear it, so an earlier ERANGE
            // would refuse a good number. The largest value has 20 digits; 99999999999999999999
            // has 20 too, and only this test catches it.
            errno = 0;
            if (!digits || (std::strtoull(text.c_str(), nullptr, 10), errno == ERANGE)) {
                return name + " must be a whole number from 0 to " +
                       std::to_string(std::numeric_limits<unsigned long long>::max()) + ", not " +
                       text;
            }
            return {};
        },
        "");
}

void AddCommonOptions(CLI::App& command, CommonOptions& common, bool verbose) {
    CLI::Option* quiet = command.add_flag(
        "-q,--quiet", common.quiet,
        "Drop the library's progress, warnings and summaries (its errors stay on standard "
        "error)");
    command
        .add_flag("--progress", common.progress,
                  "Keep the library's progress display even where standard output is no "
                  "terminal")
        ->excludes(quiet);
    if (verbose) {
        command
            .add_flag("--verbose", common.verbose,
                      "Show the library's warnings and summaries as it writes them instead of "
                      "the tool's summary")
            ->excludes(quiet);
    }
    // The two literals are joined at compile time, so TARNWICK_VERSION has to be a string literal.
    command.set_version_flag("--version", "tarnwick " TARNWICK_VERSION);
}

void AddFormat(CLI::App& command, std::string& format, const std::string& description,
               const std::vector<std::string>& names) {
    command.add_option("--format", format, description)
        ->type_name("FORMAT")
        ->check(CLI::IsMember(names));
}

void AddRequiredFiles(CLI::App& command, const std::vector<RequiredFile>& files) {
    for (const RequiredFile& file : files) {
        command.add_option(file.name, *file.file, file.description)->required();
    }
}

void AddTextOrJson(CLI::App& command, std::string& format) {
    AddFormat(command, format, "text (the default) or json", {"text", "json"});
}

int CheckStandardInput(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::string& command) {
    std::vector<std::string> named;
    for (const auto& input : inputs) {
        if (input.second == "-") {
            named.push_back(input.first);
        }
    }
    // A single "-" is fine. With three or more, the message names the first two only.
    if (named.size() < 2) {
        return -1;
    }
    return UsageError(named[0] + " and " + named[1] + " cannot both be - (standard input)",
                      command);
}

}  // namespace tarnwick_tool
