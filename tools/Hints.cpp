/*
 * Looks at a network file a second time, after the library has refused it or the results, to
 * suggest a likely cause. OutlineOf sorts the lines by their first characters into states, tests
 * and priors, without checking the syntax. HintAfterLoading makes its own outline and prints;
 * HintForAnalysis works on an outline the caller passes in and returns the text. An outline that
 * was not read yields no hint.
 */
#include "Hints.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>

#include "FileArguments.h"
#include "ResultFile.h"

namespace tarnwick_tool {

namespace {

// Far more than a definition's declarations need; the hints never read a whole large file.
constexpr long kLinesRead = 100000;

std::string Trimmed(const std::string& text) {
    const char* space = " \t\r\n\f\v";
    const std::size_t first = text.find_first_not_of(space);
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// Standard input or a FIFO has already been used up by the first reading, so only a regular file
// can be read again.
bool IsRegularFile(const std::string& argument) {
    struct stat status {};
    return argument != kStandardStream && stat(argument.c_str(), &status) == 0 &&
           S_ISREG(status.st_mode);
}

// The states after the quoted label of a hypothesis line.
std::vector<std::string> StatesOf(const std::string& line) {
    std::vector<std::string> states;
    const std::size_t close = line.rfind('"');
    // With no quote, or with one only, there is no closed label and so no states.
    if (close == std::string::npos || close == line.find('"')) {
        return states;
    }
    std::string rest = line.substr(close + 1);
    std::size_t start = 0;
    // For the rest " yes, no" the parts are "yes" and "no". At the last part comma becomes the
    // size, so start ends one past it and the loop stops; the "<=" keeps an empty part after a
    // final comma.
    while (start <= rest.size()) {
        std::size_t comma = rest.find(',', start);
        if (comma == std::string::npos) {
            comma = rest.size();
        }
        states.push_back(Trimmed(rest.substr(start, comma - start)));
        start = comma + 1;
    }
    return states;
}

// A line such as A1 = "Fever" gives the tag "A1" and the label "Fever". Without two quotes the
// label is empty; without "=" the whole line is the tag.
std::pair<std::string, std::string> TestOf(const std::string& line) {
    const std::size_t open = line.find('"');
    const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    const std::string label =
        close == std::string::npos ? std::string() : line.substr(open + 1, close - open - 1);
    return {Trimmed(line.substr(0, line.find('='))), label};
}

}  // namespace

NetworkOutline OutlineOf(const std::string& argument) {
    NetworkOutline outline;
    if (!IsRegularFile(argument)) {
        return outline;
    }
    std::ifstream in(argument);
    std::string line;
    bool anyData = false;
    for (long number = 0; number < kLinesRead && std::getline(in, line); ++number) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // Only the first line that is neither empty nor a "#" line can mark a sample file; the
        // same text further down has no effect.
        if (!anyData && line.compare(0, kTestsLineStart.size() - 1, ";TESTS") == 0) {
            outline.looksLikeSamples = true;
        }
        anyData = true;
        if (line.compare(0, 4, "P(H=") == 0) {
            // In "P(H=yes)" the bracket is at 7, so 7 - 4 = 3 characters from 4 on give "yes".
            // Lines with another P fall to the next branch and are skipped, so they are not taken
            // for tests.
            outline.priors.insert(Trimmed(line.substr(4, line.find(')') - 4)));
        } else if (line[0] == 'P') {
        } else if (line[0] == 'H') {
            outline.states = StatesOf(line);
        } else if (line[0] != ';') {
            outline.tests.push_back(TestOf(line));
        }
    }
    outline.read = true;
    return outline;
}

void HintAfterLoading(const std::string& label, const std::string& argument,
                      const std::string& name) {
    if (OutlineOf(argument).looksLikeSamples) {
        std::cerr << "tarnwick: " << ArgumentName(label, argument)
                  << " looks like a sample file: the " << name << " comes first\n";
    }
}

std::string HintForAnalysis(const NetworkOutline& network, const std::string& results) {
    if (!network.read) {
        return std::string();
    }
    // Missing priors are looked for first and the first state without one decides the hint,
    // whatever the length of the results.
    for (const std::string& state : network.states) {
        if (network.priors.count(state) == 0) {
            return "the definition has no probabilities for H=" + state +
                   ": train it first, or give the trained file";
        }
    }
    std::size_t given = 0;
    for (char c : results) {
        // Counts the characters other than ".", so "+.-" counts as two.
        given += c == '.' ? 0 : 1;
    }
    // With no tests found or a matching count, the length does not explain the refusal, so nothing
    // is suggested.
    if (network.tests.empty() || given == network.tests.size()) {
        return std::string();
    }
    std::string names;
    // Two tests, the second without a label, end the hint with "A1 (Fever), B2".
    for (const auto& test : network.tests) {
        names += (names.empty() ? "" : ", ") + test.first +
                 (test.second.empty() ? "" : " (" + test.second + ")");
    }
    return "the network has " + std::to_string(network.tests.size()) + " test" +
           (network.tests.size() == 1 ? "" : "s") + ", one result each in this order: " + names;
}

}  // namespace tarnwick_tool
