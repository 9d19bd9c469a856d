/*
 * Reads a result file back into test cases, each made of a test line and the verdict line right
 * after it. ReadResultFile skips lines without the test line's start, takes the expected state
 * from the tab-separated fields and leaves the verdict and the ranking to ParseVerdict. It stops
 * at the first test line without a valid verdict, and the cases read before that stay in the
 * caller's vector.
 */
#include "ResultFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

namespace tarnwick_tool {

namespace {

const std::string kCorrectVerdict = ";OK\t";
const std::string kWrongVerdict = ";ERROR\t";
// Two blanks, so a state name with single blanks inside stays in one piece.
const std::string kRankingSeparator = "  ";

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

// Reads a verdict line (";OK\t" or ";ERROR\t", then "Name:confidence  " per state in ranking
// order); false when the line is no verdict line.
bool ParseVerdict(const std::string& line, TestCase& testCase) {
    std::size_t start;
    if (StartsWith(line, kCorrectVerdict)) {
        testCase.correct = true;
        start = kCorrectVerdict.size();
    } else if (StartsWith(line, kWrongVerdict)) {
        testCase.correct = false;
        start = kWrongVerdict.size();
    } else {
        return false;
    }
    testCase.ranking.clear();
    // For ";OK\tyes:0.9  no:0.1  " start begins at 4 and the ranking becomes yes, no. The closing
    // separator moves start to the line's end, which ends the loop without an empty entry.
    while (start < line.size()) {
        std::size_t end = line.find(kRankingSeparator, start);
        if (end == std::string::npos) {
            end = line.size();
        }
        const std::string entry = line.substr(start, end - start);
        // The last colon divides name and confidence, so "a:b:0.5" gives the name "a:b".
        const std::size_t colon = entry.rfind(':');
        if (colon == std::string::npos) {
            return false;
        }
        testCase.ranking.push_back(entry.substr(0, colon));
        start = end + kRankingSeparator.size();
    }
    // A verdict that ranks no state is not accepted.
    return !testCase.ranking.empty();
}

bool ReadLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) {
        return false;
    }
    // getline removes only the line feed; the carriage return of a CRLF ending would otherwise
    // stay in the last field.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return true;
}

}  // namespace

std::vector<std::string> TabFields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (start <= line.size()) {
        std::size_t end = line.find('\t', start);
        if (end == std::string::npos) {
            end = line.size();
        }
        // Empty fields are left out, so "a\t\tb" gives two fields, and an index counts only the
        // fields with text.
        if (end > start) {
            fields.push_back(line.substr(start, end - start));
        }
        start = end + 1;
    }
    return fields;
}

bool ReadResultFile(const std::string& path, const std::string& name,
                    std::vector<TestCase>& cases) {
    // Cleared so that the message cannot show an error number left by an earlier call.
    errno = 0;
    std::ifstream in(path);
    if (!in) {
        std::cerr << "tarnwick: cannot read back " << name
                  << (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string())
                  << '\n';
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
        TestCase testCase;
        // The order matters: the verdict line is read only after a test line with enough fields,
        // and parsed only once it was read. The size test also covers fields[1] below.
        if (fields.size() < 3 || !ReadLine(in, verdictLine) ||
            !ParseVerdict(verdictLine, testCase)) {
            std::cerr << "tarnwick: no verdict after the test case in line " << lineNumber << " of "
                      << name << '\n';
            return false;
        }
        // Counts the verdict line as well, so that later messages give the right line.
        ++lineNumber;
        testCase.expected = fields[1];
        cases.push_back(std::move(testCase));
    }
    // The loop ends in the same way at the end of the file and on a read error; bad() tells the
    // error apart.
    if (in.bad()) {
        std::cerr << "tarnwick: cannot read back " << name << '\n';
        return false;
    }
    return true;
}

}  // namespace tarnwick_tool
