// Evaluating test files through the real shared library: the result file, the display and
// the failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// Runs AnalyzeFile end to end and compares the exact text it leaves on standard output, on
// standard error and in the result file. The fixture gives each test its own engine, loaded with
// kind.def, and its own folder; a test usually writes its input there, evaluates it inside Capture
// and then reads the result back. Progress builds the display that a run should show. A
// parameterized subclass sends a table of failures through one body, which also checks that the
// engine can still evaluate afterwards.
const std::string kFixtures = TARNWICK_FIXTURES "/";

// Each update starts with 22 backspaces whatever the width of the text; the widest one used here,
// "Line: 1101 / 1100", has 17 characters. A complete run counts one past the total, so a file of
// three lines is expected as Progress(4, 3).
std::string Progress(int lines, int total) {
    std::string display;
    for (int line = 1; line <= lines; ++line) {
        display +=
            std::string(22, '\b') + "Line: " + std::to_string(line) + " / " + std::to_string(total);
    }
    return display;
}

class EvaluationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A failed assertion here skips the test body but not TearDown, which may then be given a
        // null handle; destroying that returns 0.
        ASSERT_EQ(0, CreateBayesianEngine(&m_engine));
        ASSERT_EQ(0, InitializeThruFile(m_engine, (kFixtures + "kind.def").c_str()));
    }
    void TearDown() override { EXPECT_EQ(0, DestroyBayesianEngine(&m_engine)); }

    int Evaluate(const std::string& tests, const std::string& result) {
        return AnalyzeFile(m_engine, tests.c_str(), result.c_str());
    }

    void* m_engine = nullptr;
    TempDir m_folder;
};

TEST_F(EvaluationTest, ThreeLineFileGivesItsResultFileAndDisplay) {
    const std::string result = m_folder.Path("result.txt");
    const auto output =
        Capture([&] { EXPECT_EQ(0, Evaluate(kFixtures + "three-lines.tests", result)); });
    EXPECT_EQ("", output.err);
    EXPECT_EQ(Progress(4, 3) + "\n\nAccuracy: 100.00 %\n\n", output.out);
    EXPECT_EQ(TempDir::Read(kFixtures + "three-lines.expected"), TempDir::Read(result));
}

// A case is OK when the top state is among the expected letters: y puts N first, which AN contains
// and A does not. Dots do not count as results, so .n. is read as n, and a dash leaves the
// confidences at 0.6 and 0.4. Doubled tabs separate fields like single ones, and the fourth field
// changes nothing. Two of four cases are right, hence 50.00 %.
TEST_F(EvaluationTest, VerdictsCompareTheTopStateWithTheExpectedLetters) {
    const std::string tests = m_folder.Write(
        "cases.tests", ";TESTS\tAN\ty\n;TESTS\tA\ty\n;TESTS\tA\t.n.\n;TESTS\t\tN\t\t-\tignored\n");
    const std::string result = m_folder.Path("result.txt");
    const auto output = Capture([&] { EXPECT_EQ(0, Evaluate(tests, result)); });
    EXPECT_EQ("", output.err);
    EXPECT_EQ(Progress(5, 4) + "\n\nAccuracy: 50.00 %\n\n", output.out);
    EXPECT_EQ(
        ";TESTS\tAN\ty\n;OK\tN:0.8235  A:0.1765  \n"
        ";TESTS\tA\ty\n;ERROR\tN:0.8235  A:0.1765  \n"
        ";TESTS\tA\t.n.\n;OK\tA:0.8182  N:0.1818  \n"
        ";TESTS\t\tN\t\t-\tignored\n;ERROR\tA:0.6  N:0.4  \n"
        "\n\n\n;Accuracy: 50.00 %\n\n",
        TempDir::Read(result));
}

// The line number passes 9, 99 and 999 on the way to 1101, and the backspaces stay 22 throughout.
TEST_F(EvaluationTest, TheDisplayCountsEveryLineAcrossNewDigits) {
    std::string lines;
    std::string expected;
    for (int line = 0; line < 1100; ++line) {
        lines += ";TESTS\tN\ty\n";
        expected += ";TESTS\tN\ty\n;OK\tN:0.8235  A:0.1765  \n";
    }
    const std::string result = m_folder.Path("result.txt");
    const auto output =
        Capture([&] { EXPECT_EQ(0, Evaluate(m_folder.Write("t.tests", lines), result)); });
    EXPECT_EQ("", output.err);
    EXPECT_EQ(Progress(1101, 1100) + "\n\nAccuracy: 100.00 %\n\n", output.out);
    EXPECT_EQ(expected + "\n\n\n;Accuracy: 100.00 %\n\n", TempDir::Read(result));
}

// Likelihoods of 0.5 on both sides cancel out, so the confidences equal the priors: 0.9995 keeps
// its four decimals while 0.0005 becomes 0. The new definition replaces the network that SetUp
// loaded. The input has no final newline, yet the verdict must start on its own line.
TEST_F(EvaluationTest, ConfidencesBelowOneThousandthAreWrittenAsZero) {
    ASSERT_EQ(0, InitializeThruParam(m_engine,
                                     "H = \"Kind\" A, N\nT1 = \"Digit\" y, n\n"
                                     "P(H=A) = 0.0005\nP(H=N) = 0.9995\n"
                                     "P(T1=y|H=A) = 0.5\nP(T1=n|H=A) = 0.5\n"
                                     "P(T1=y|H=N) = 0.5\nP(T1=n|H=N) = 0.5\n"));
    const std::string result = m_folder.Path("result.txt");
    Capture([&] { EXPECT_EQ(0, Evaluate(m_folder.Write("t", ";TESTS\tN\ty"), result)); });
    EXPECT_EQ(";TESTS\tN\ty\n;OK\tN:0.9995  A:0  \n\n\n;Accuracy: 100.00 %\n\n",
              TempDir::Read(result));
}

// Without cases there is no share to compute, so both outputs say n/a and the call still returns
// 0.
TEST_F(EvaluationTest, AFileWithoutTestsLinesNeedsNoNetwork) {
    void* fresh = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&fresh));
    const std::string result = m_folder.Path("result.txt");
    const auto output = Capture([&] {
        EXPECT_EQ(0, AnalyzeFile(fresh, m_folder.Write("t", "# only a comment\n").c_str(),
                                 result.c_str()));
    });
    EXPECT_EQ("", output.err);
    EXPECT_EQ(Progress(2, 1) + "\n\nAccuracy: n/a (no test cases)\n\n", output.out);
    EXPECT_EQ("# only a comment\n\n\n\n;Accuracy: n/a (no test cases)\n\n", TempDir::Read(result));
    EXPECT_EQ(0, DestroyBayesianEngine(&fresh));
}

// The new verdict goes directly below its tests line, and the old verdict follows as an ordinary
// copied line. The five newlines between the accuracies are two that end the first run's trailer
// and three that begin the second's.
TEST_F(EvaluationTest, AResultFileServesAsATestFileAgain) {
    const std::string first = m_folder.Path("first.txt");
    const std::string second = m_folder.Path("second.txt");
    Capture([&] {
        ASSERT_EQ(0, Evaluate(kFixtures + "three-lines.tests", first));
        ASSERT_EQ(0, Evaluate(first, second));
    });
    const std::string again = TempDir::Read(second);
    EXPECT_NE(std::string::npos, again.find(";TESTS\tN\ty\n;OK\tN:0.8235  A:0.1765  \n;OK\t"));
    EXPECT_NE(std::string::npos, again.find(";Accuracy: 100.00 %\n\n\n\n\n;Accuracy: 100.00 %"));
}

TEST_F(EvaluationTest, NullHandleIsRefusedWithoutOutput) {
    const auto output = Capture([] { EXPECT_EQ(-1, AnalyzeFile(nullptr, "a", "b")); });
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", output.err);
}

struct EvaluationFailure {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the case name in place of the
    // raw bytes of the struct.
    friend void PrintTo(const EvaluationFailure& failure, std::ostream* out) {
        *out << failure.name;
    }
    const char* tests;  // a name in the test's folder, or "" for a null path
    const char* result;
    const char* message;  // "@" stands for the folder
};

class EvaluationFailures : public EvaluationTest,
                           public ::testing::WithParamInterface<EvaluationFailure> {};

TEST_P(EvaluationFailures, ReturnMinusOneAndLoseNoInput) {
    const EvaluationFailure& failure = GetParam();
    const std::string kept = "content that must stay\n";
    m_folder.Write("good.tests", ";TESTS\tN\ty\n");
    m_folder.Write("fields.tests", "a line\n;TESTS\tN\n");
    m_folder.Write("length.tests", ";TESTS\tN\tyy\n");
    m_folder.Write("result.txt", kept);
    std::filesystem::create_directory(m_folder.Path("sub"));
    const std::string tests = m_folder.Path(failure.tests);
    const std::string result = m_folder.Path(failure.result);
    // Taken before the call so that the input can be compared afterwards, which matters most when
    // the result path names the same file.
    const std::string testsBefore = TempDir::Read(tests);
    const auto output = Capture([&] {
        EXPECT_EQ(-1, AnalyzeFile(m_engine, failure.tests[0] == '\0' ? nullptr : tests.c_str(),
                                  result.c_str()));
    });
    const std::string message = m_folder.Expand(failure.message);
    EXPECT_EQ(message, output.err);
    EXPECT_EQ(testsBefore, TempDir::Read(tests));
    // Only failures to open promise that the old result survives. TwoFields and WrongLength fail
    // on the content of a line, so nothing is asserted about result.txt there.
    if (std::string(failure.result) == "result.txt" && message.find("Cannot open file: ") == 0) {
        EXPECT_EQ(kept, TempDir::Read(result)) << "a failed open must not empty the result";
    }
    // The same engine must evaluate a good file after the failure, so an error may not leave it
    // unusable.
    Capture([&] { EXPECT_EQ(0, Evaluate(m_folder.Path("good.tests"), m_folder.Path("ok"))); });
}

// "./good.tests" spells the input path differently, so comparing the two strings would not find
// the clash. In TwoFields the line splits into indices 0 and 1, and reading the results at index 2
// fails.
INSTANTIATE_TEST_SUITE_P(
    Messages, EvaluationFailures,
    ::testing::Values(
        EvaluationFailure{"NullTests", "", "result.txt", "Cannot open file: \n"},
        EvaluationFailure{"MissingTests", "none.tests", "result.txt",
                          "Cannot open file: @none.tests\n"},
        EvaluationFailure{"TestsIsAFolder", "sub", "result.txt", "Cannot open file: @sub\n"},
        EvaluationFailure{"ResultInMissingFolder", "good.tests", "no/result.txt",
                          "Cannot open file: @no/result.txt\n"},
        EvaluationFailure{"ResultIsAFolder", "good.tests", "sub", "Cannot open file: @sub\n"},
        EvaluationFailure{"ResultIsTheTests", "good.tests", "./good.tests",
                          "Cannot overwrite input file: @./good.tests\n"},
        EvaluationFailure{"TwoFields", "fields.tests", "result.txt",
                          "Index: 2 out of Vector bounds 0-1\n"},
        EvaluationFailure{"WrongLength", "length.tests", "result.txt",
                          "Expected 1 test results but got 2. Test results:\nyy\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The display ends at "Line: 2 / 3", whereas a complete run of this file goes on to "Line: 4 / 3".
TEST_F(EvaluationTest, AnUninitialisedEngineFailsOnTheFirstTestsLine) {
    void* fresh = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&fresh));
    const auto output = Capture([&] {
        EXPECT_EQ(-1, AnalyzeFile(fresh, (kFixtures + "three-lines.tests").c_str(),
                                  m_folder.Path("r").c_str()));
    });
    EXPECT_EQ("Network has not been initialized yet\n", output.err);
    EXPECT_EQ(Progress(2, 3), output.out);
    EXPECT_EQ(0, DestroyBayesianEngine(&fresh));
}

// Opening /dev/full works but writing to it fails for lack of space, so the error can come as late
// as the flush of buffered output.
TEST_F(EvaluationTest, AFailedWriteIsNotReportedAsSuccess) {
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full on this machine";
    }
    const auto output =
        Capture([&] { EXPECT_EQ(-1, Evaluate(kFixtures + "three-lines.tests", "/dev/full")); });
    EXPECT_EQ("Cannot write file: /dev/full\n", output.err);
}

}  // namespace
