// The words of the command line put in the order the parser takes: the options of every
// command moved after the command's name, and "--" before the command's positional words.
#ifndef TARNWICK_TOOLS_COMMANDWORDS_H
#define TARNWICK_TOOLS_COMMANDWORDS_H

#include <CLI/CLI.hpp>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"

namespace tarnwick_tool {

// Takes the options of every command (--quiet, --progress) where they stand before the
// command, and names an option of a command that stands there; -1 when all is well.
int ArrangeWords(CLI::App& app, std::vector<std::string>& words);

// CLI11 2.1 gives up on "--" once a command's positional arguments have their least number of
// words (so that "analyze NET yy -- -y" failed). The command's words are therefore put in the
// order it always takes: its options with their values first, then "--", then every
// positional word in its order, so that "--" comes while no positional is filled. The words
// that followed "--" are gathered in plain; the result tells each positional's side.
Positionals MoveMarkBeforePositionals(const CLI::App& app, std::vector<std::string>& words,
                                      std::set<std::string>& plain);

}  // namespace tarnwick_tool

#endif
