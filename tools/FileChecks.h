// Checks of a command's file arguments before the library is called, so that each failure
// names the argument and the reason: an input that cannot be opened, an output that is one of
// the inputs, standard output that is one of the inputs.
#ifndef TARNWICK_TOOLS_FILECHECKS_H
#define TARNWICK_TOOLS_FILECHECKS_H

#include <string>
#include <vector>

namespace tarnwick_tool {

// A file argument with the name messages give it (NETWORK, SAMPLES, RESULT).
struct FileArgument {
    std::string label;
    std::string argument;  // "-": standard input, or standard output for an output
};

// False, with a message, when an input cannot be opened for reading, an output is a folder
// or names the same file as an input by whatever path, or standard output (descriptor 1) is
// a regular file that is one of the inputs, as cat refuses.
bool CheckFiles(const std::vector<FileArgument>& inputs,
                const std::vector<FileArgument>& outputs = {});

}  // namespace tarnwick_tool

#endif
