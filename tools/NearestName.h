// The name a misspelt command or option most likely meant, for the tool's "did you mean"
// messages.
#ifndef TARNWICK_TOOLS_NEARESTNAME_H
#define TARNWICK_TOOLS_NEARESTNAME_H

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace tarnwick_tool {

// The name a misspelt word most likely meant, or the empty text when none is near.
std::string Nearest(const std::string& word, const std::vector<std::string>& names);

// "unknown option: WORD", with the long option of command it most likely meant.
std::string UnknownOption(const CLI::App& command, const std::string& word);

}  // namespace tarnwick_tool

#endif
