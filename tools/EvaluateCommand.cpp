#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "ConfusionMatrix.h"
#include "Engine.h"

namespace tarnwick_tool {

namespace {

const std::string kTestsLineStart = ";TESTS\t";
const std::string kCorrectVerdict = ";OK\t";
const std::string kWrongVerdict = ";ERROR\t";
const std::string kRankingSeparator = "  ";

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// The fields of a tests line, split at tabs with empty fields dropped as the library does.
std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find('\t', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        if (end > start) {
            fields.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return fields;
}

// A verdict line as the library writes it after each tests line.
struct Verdict {
    bool correct = false;
    std::vector<std::string> ranking;  // state names, most confident first
};

// Reads a verdict line (";OK\t" or ";ERROR\t", then "Name:confidence  " per state in ranking
// order); false when the line is no verdict line.
bool ParseVerdict(const std::string& line, Verdict& verdict) {
    std::size_t start;
    if (StartsWith(line, kCorrectVerdict)) {
        verdict.correct = true;
        start = kCorrectVerdict.size();
    } else if (StartsWith(line, kWrongVerdict)) {
        verdict.correct = false;
        start = kWrongVerdict.size();
    } else {
        return false;
    }
    verdict.ranking.clear();
    while (start < line.size()) {
        std::size_t end = line.find(kRankingSeparator, start);
        if (end == std::string::npos) {
            end = line.size();
        }
        const std::string entry = line.substr(start, end - start);
        const std::size_t colon = entry.rfind(':');
        if (colon == std::string::npos) {
            return false;
        }
        verdict.ranking.push_back(entry.substr(0, colon));
        start = end + kRankingSeparator.size();
    }
    return !verdict.ranking.empty();
}

bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

// Tallies every tests line of the result file against the verdict line the library wrote
// right after it. Verdict lines copied from an earlier run follow that one and are skipped
// like any other line.
bool TallyResultFile(const std::string& resultFile, ConfusionMatrix& matrix) {
    std::ifstream in(resultFile);
    if (!in) {
        std::cerr << "tarnwick evaluate: cannot read the result file: " << resultFile << '\n';
        return false;
    }
    std::string line;
    long lineNumber = 0;
    while (ReadLine(in, line)) {
        ++lineNumber;
        if (!StartsWith(line, kTestsLineStart)) {
            continue;
        }
        const std::vector<std::string> fields = TabFields(line);
        std::string verdictLine;
        Verdict verdict;
        if (fields.size() < 3 || !ReadLine(in, verdictLine) ||
            !ParseVerdict(verdictLine, verdict)) {
            std::cerr << "tarnwick evaluate: no verdict after the test case in line " << lineNumber
                      << " of " << resultFile << '\n';
            return false;
        }
        ++lineNumber;
        for (const std::string& state : verdict.ranking) {
            matrix.AddState(state);
        }
        matrix.AddCase(fields[1], verdict.ranking.front(), verdict.correct);
    }
    return true;
}

}  // namespace

int RunEvaluate(const EvaluateOptions& options, std::ostream& out) {
    Engine engine;
    if (!engine.IsValid() || !engine.InitializeThruFile(options.networkFile) ||
        !engine.AnalyzeFile(options.testFile, options.resultFile)) {
        return kExitLibraryFailure;
    }
    ConfusionMatrix matrix;
    if (!TallyResultFile(options.resultFile, matrix)) {
        return kExitLibraryFailure;
    }
    matrix.Print(out);
    out.flush();
    return kExitSuccess;
}

}  // namespace tarnwick_tool
