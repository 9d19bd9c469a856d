// The test cases of a result file as the library wrote it: each tests line with the verdict
// line that follows it.
#ifndef TARNWICK_TOOLS_RESULTFILE_H
#define TARNWICK_TOOLS_RESULTFILE_H

#include <string>
#include <vector>

namespace tarnwick_tool {

// The start of a tests line: the lines of sample and test files that carry a case.
inline const std::string kTestsLineStart = ";TESTS\t";

struct TestCase {
    std::string expected;              // the letters of every state that counts as correct
    std::vector<std::string> ranking;  // state names, most confident first
    bool correct = false;              // the library's verdict
};

// The fields of a tests line, split at tabs with empty fields dropped as the library does.
std::vector<std::string> TabFields(const std::string& line);

// Reads every case of the result file at path; name is how messages call the file (RESULT
// 'x', the result of fold 2). False, with a message, when the file cannot be read or a tests
// line has no verdict after it.
// Verdict lines copied from an earlier run follow that one and are skipped like any other.
bool ReadResultFile(const std::string& path, const std::string& name, std::vector<TestCase>& cases);

}  // namespace tarnwick_tool

#endif
