// The result file of a test-file evaluation: each case's verdict line carries the ranking of
// the analysis with printf's "%.4g" numbers, and a tests line too short to split fails with
// the bounds check of its fields.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "NetworkGenerator.h"
#include "classifier/FieldClassifier.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

using tarnwick::DubiousDataLists;
using tarnwick::FieldClassifier;
using tarnwick::String;
using tarnwick::TrapException;
using tarnwick::Vector;
using tarnwick::bench::NetworkGenerator;
using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// The analysis table's entries in its order.
std::vector<std::pair<std::string, double>> Entries(DubiousDataLists& table) {
    // Walks the key vector by position, which gives the ranking order, and looks each entry up by
    // its key. The pairs are copies, so the vector stays valid after the table is gone.
    std::vector<std::pair<std::string, double>> entries;
    for (std::int32_t i = 0; i < table.GetKeys()->Size(); ++i) {
        const auto item = table.Get(table.GetKeys()->At(i));
        entries.emplace_back(item->Value().Std(), item->GetConfidence());
    }
    return entries;
}

// Every prior and every conditional probability is given, so a failing line below fails on its
// fields and not on a missing probability.
const char* const kTwoTests =
    "H = \"Kind\" A, N\nT1 = \"First\" y, n\nT2 = \"Second\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n"
    "P(T2=y|H=A) = 0.5\nP(T2=n|H=A) = 0.5\nP(T2=y|H=N) = 0.2\nP(T2=n|H=N) = 0.8\n";

// The test-file evaluation splits its lines and formats its numbers without the plain
// operations; the result file must read as if they had been used.
TEST(ResultFile, VerdictsCarryTheRankingInPrintfsNumbers) {
    NetworkGenerator network(6, 8, 3, 6);
    TempDir folder;
    const std::string tests = folder.Path("cases.tests");
    network.WriteTestsFile(tests, 400);
    FieldClassifier engine;
    engine.Network().Load(String(network.Definition()));
    // The whole evaluation has to finish before the result file is read back; its console output
    // is captured and ignored here.
    Capture([&] { engine.AnalyzeFile(tests, folder.Path("cases.result")); });

    std::istringstream cases(TempDir::Read(tests));
    std::istringstream result(TempDir::Read(folder.Path("cases.result")));
    std::string line;
    std::string verdict;
    // The result file holds two lines per case, the copied tests line and then the verdict. Both
    // reads are asserted, because one missing line would pair all later cases wrongly.
    while (std::getline(cases, line)) {
        std::string copy;
        ASSERT_TRUE(std::getline(result, copy));
        ASSERT_EQ(line, copy);
        // The prefix ";TESTS" and its tab take 7 characters, so index 7 is the one-letter expected
        // state, index 8 the next tab, and the results start at index 9.
        const std::string expected = line.substr(7, 1);
        std::string wanted;
        for (const auto& [name, confidence] : Entries(*engine.Analyze(line.substr(9)))) {
            char number[32];
            // Confidences below 0.001 are written as a plain 0. Others keep four significant
            // digits: 0.224 / 0.254 becomes 0.8819.
            std::snprintf(number, sizeof number, "%.4g", confidence < 0.001 ? 0.0 : confidence);
            // The text is empty just for the first, top-ranked entry, so that name alone decides
            // the verdict. With A expected and N ranked first, the line reads ERROR, a tab, then
            // "N:0.8819  A:0.1181  " with its two trailing spaces.
            wanted += (wanted.empty() ? (expected == name ? ";OK\t" : ";ERROR\t") : "") + name +
                      ":" + number + "  ";
        }
        ASSERT_TRUE(std::getline(result, verdict));
        EXPECT_EQ(wanted, verdict);
    }
}

struct FileFailureCase {
    const char* name;
    friend void PrintTo(const FileFailureCase& failure, std::ostream* out) { *out << failure.name; }
    const char* definition;
    const char* line;
    const char* message;
};

class TestsLineTooShort : public ::testing::TestWithParam<FileFailureCase> {};

// The trap is caught inside the captured block, so its message, its location and the console text
// can all be checked afterwards.
TEST_P(TestsLineTooShort, IsTheVectorCheckOfThePlainSplit) {
    const FileFailureCase& failure = GetParam();
    TempDir folder;
    const std::string tests = folder.Write("cases.tests", std::string(failure.line) + "\n");
    const std::string result = folder.Path("cases.result");
    FieldClassifier engine;
    engine.Network().Load(String(failure.definition));
    std::string message;
    std::string location;
    const auto output = Capture([&] {
        try {
            engine.AnalyzeFile(tests, result);
        } catch (const TrapException& trap) {
            message = trap.GetMessage();
            location = trap.GetLocation();
        }
    });
    EXPECT_EQ(failure.message, message);
    // The location goes on with a line number, so just its beginning is compared.
    EXPECT_EQ(0u, location.find("File: Bulwark\\Vector, Line: ")) << location;
    EXPECT_EQ(std::string(failure.message) + "\n", output.err);
    // The line is copied to the result before it is split, so it survives the failure, with no
    // verdict after it.
    EXPECT_EQ(std::string(failure.line) + "\n", TempDir::Read(result));
}

// Empty fields do not count: a tag followed by two tabs has one field, so index 1 fails, and a
// line without results has two, so index 2 fails. The last case splits well, but its ranking is
// empty and has no first entry to read.
INSTANTIATE_TEST_SUITE_P(
    Messages, TestsLineTooShort,
    ::testing::Values(
        FileFailureCase{"OnlyTheTag", kTwoTests, ";TESTS\t\t", "Index: 1 out of Vector bounds 0-0"},
        FileFailureCase{"NoResults", kTwoTests, ";TESTS\tA\t", "Index: 2 out of Vector bounds 0-1"},
        FileFailureCase{"NoHypothesisStates", "H = \"Kind\",\nT1 = \"First\" y, n\n",
                        ";TESTS\tA\ty", "Cannot access element of empty Vector"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
