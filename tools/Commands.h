// What the commands of the tarnwick tool share: their exit statuses and common options.
#ifndef TARNWICK_TOOLS_COMMANDS_H
#define TARNWICK_TOOLS_COMMANDS_H

#include "LibraryConsole.h"

namespace tarnwick_tool {

constexpr int kExitSuccess = 0;
constexpr int kExitLibraryFailure = 1;
constexpr int kExitUsage = 2;

// The options every command takes; verbose only where the library's output is summed up.
struct CommonOptions {
    bool quiet = false;
    bool progress = false;
    bool verbose = false;
};

// How a command that writes what is kept of the library's output to target routes it.
inline ConsoleChoice ConsoleFor(const CommonOptions& common, int target) {
    ConsoleChoice choice;
    choice.quiet = common.quiet;
    choice.progress = common.progress;
    choice.target = target;
    return choice;
}

}  // namespace tarnwick_tool

#endif
