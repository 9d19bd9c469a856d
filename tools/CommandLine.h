// What every command's set-up shares: the usage-error line, number checks, the options all
// commands take, and the positions of the words that followed "--".
#ifndef TARNWICK_TOOLS_COMMANDLINE_H
#define TARNWICK_TOOLS_COMMANDLINE_H

#include <CLI/CLI.hpp>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Commands.h"

namespace tarnwick_tool {

// The positional words of the parsed command, in order: whether each followed "--", which
// makes it a plain argument whatever it reads as (analyze takes a plain "-" as a string).
class Positionals {
  public:
    explicit Positionals(std::vector<bool> afterMark) : m_afterMark(std::move(afterMark)) {}
    bool AfterMark(std::size_t position) const {
        return position < m_afterMark.size() && m_afterMark[position];
    }

  private:
    std::vector<bool> m_afterMark;
};

// Runs a parsed command; returns the process's exit status.
using CommandRun = std::function<int(const Positionals& positionals)>;

// Gives a command its description, arguments and options; returns what runs it once parsed.
using CommandSetUp = CommandRun (*)(CLI::App& command);

// One line on standard error, "tarnwick: " message " (" advice "; see 'command --help')", and
// the status 2.
int UsageError(const std::string& message, const std::string& command,
               const std::string& advice = std::string());

// A whole number within [lowest, int's largest]; name is what the message calls it.
CLI::Validator WholeNumber(int lowest, const std::string& name);

// A whole number from 0 to 2^64 - 1, in decimal digits only.
CLI::Validator UnsignedNumber(const std::string& name);

// --quiet, --progress and --version; with verbose also --verbose, which lists the library's
// output as it writes it where the command otherwise sums it up.
void AddCommonOptions(CLI::App& command, CommonOptions& common, bool verbose = false);

// A file argument that must be given: its name in the usage, where it goes, what it is.
struct RequiredFile {
    const char* name;
    std::string* file;
    const char* description;
};
// The command's file arguments, in their order.
void AddRequiredFiles(CLI::App& command, const std::vector<RequiredFile>& files);
// --format text (the default) or json.
void AddTextOrJson(CLI::App& command, std::string& format);

// --format FORMAT, one of the names given.
void AddFormat(CLI::App& command, std::string& format, const std::string& description,
               const std::vector<std::string>& names);

// Only one file argument can be standard input: (name, argument) pairs; -1 when all is well.
int CheckStandardInput(const std::vector<std::pair<std::string, std::string>>& inputs,
                       const std::string& command);

}  // namespace tarnwick_tool

#endif
