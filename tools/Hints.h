// Hints for the common mistakes, given after the library's own message: what the tool can
// tell from a network file it can read again (a regular file) about why the library refused.
#ifndef TARNWICK_TOOLS_HINTS_H
#define TARNWICK_TOOLS_HINTS_H

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick_tool {

struct NetworkOutline {
    bool read = false;              // false: not a regular file, or unreadable
    bool looksLikeSamples = false;  // its first data line is a tests line
    std::vector<std::string> states;
    std::vector<std::pair<std::string, std::string>> tests;  // tag, label
    std::set<std::string> priors;                            // the states with a P(H=...) line
};

NetworkOutline OutlineOf(const std::string& argument);

// After the library refused to load the file given as label (NETWORK, DEFINITION): a sample
// or test file given in its place. Writes the hint, if any, to standard error.
void HintAfterLoading(const std::string& label, const std::string& argument,
                      const std::string& name);

// After the library refused to analyse results under the network: a definition that was never
// trained, or a string of the wrong length. The hint's text without "tarnwick: ", or empty.
std::string HintForAnalysis(const NetworkOutline& network, const std::string& results);

}  // namespace tarnwick_tool

#endif
