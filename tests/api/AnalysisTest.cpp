// Initialising engines and analysing test-result strings through the real shared library.
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// Drives the library's C interface from creating an engine to destroying it, and checks return
// codes, output arrays and messages on standard error. The fixture gives each test a fresh engine,
// which has to be initialised from a file or from text before it can analyse a result string.
// Successful analyses are compared with confidences worked out here from the example's
// probabilities. Failing calls must return -1 and leave the caller's arrays and capacity as they
// were.
const std::string kKindDefinition = TARNWICK_FIXTURES "/kind.def";

// The products of the example network, in the order inference multiplies them.
const double kProductAy = 0.6 * 0.1;
// For the result y, A has 0.6 * 0.1 = 0.06 and N has 0.4 * 0.7 = 0.28, so N ranks first.
const double kProductNy = 0.4 * 0.7;
const double kProductAn = 0.6 * 0.9;
// For the result n, A has 0.54 and N has 0.12, so A ranks first.
const double kProductNn = 0.4 * 0.3;

// Equals product / (product + others) on paper, but the two forms can round differently, and the
// tests compare exact bits. For N and y it gives 1 / (1 + 0.06 / 0.28), about 0.8235.
double Confidence(double product, double others) {
    return 1.0 / (1.0 + others / product);
}

struct Ranked {
    char letter;
    double confidence;
};

class EngineTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test works with an engine
    // that was not created.
    void SetUp() override { ASSERT_EQ(0, CreateBayesianEngine(&m_engine)); }
    void TearDown() override { EXPECT_EQ(0, DestroyBayesianEngine(&m_engine)); }

    // Analyses with room for eight states; the status and the ranking it wrote.
    int Run(const char* results, std::vector<Ranked>& ranking) {
        char letters[8] = {};
        double values[8] = {};
        // Goes in as the room in both arrays and comes back as the number of states written.
        int capacity = 8;
        const int status = Analyze(m_engine, results, letters, values, &capacity);
        ranking.clear();
        // The status belongs in the condition: a failed analysis leaves capacity at 8, and the
        // loop would otherwise list eight empty entries.
        for (int i = 0; status == 0 && i < capacity; ++i) {
            ranking.push_back({letters[i], values[i]});
        }
        return status;
    }

    void* m_engine = nullptr;
};

struct RankingCase {
    const char* results;
    friend void PrintTo(const RankingCase& ranking, std::ostream* out) { *out << ranking.results; }
    std::vector<Ranked> expected;
};

class Ranking : public EngineTest, public ::testing::WithParamInterface<RankingCase> {};

TEST_P(Ranking, IsExactFromFileAndFromText) {
    // The text comes from the same file, so both ways of initialising must give identical
    // rankings. The second round also initialises an engine that is already in use.
    const std::string text = TempDir::Read(kKindDefinition);
    for (const bool fromFile : {true, false}) {
        const auto output = Capture([&] {
            ASSERT_EQ(0, fromFile ? InitializeThruFile(m_engine, kKindDefinition.c_str())
                                  : InitializeThruParam(m_engine, text.c_str()));
        });
        EXPECT_EQ("", output.err);
        std::vector<Ranked> ranking;
        ASSERT_EQ(0, Run(GetParam().results, ranking));
        // Checked fatally before the loop, which indexes both lists by the size of one.
        ASSERT_EQ(GetParam().expected.size(), ranking.size());
        for (std::size_t i = 0; i < ranking.size(); ++i) {
            EXPECT_EQ(GetParam().expected[i].letter, ranking[i].letter);
            // Bit for bit: the formula evaluated in the order inference uses.
            EXPECT_EQ(GetParam().expected[i].confidence, ranking[i].confidence);
        }
    }
}

// Rows are listed from the highest confidence down. A dash leaves the test out, so only the
// starting probabilities 0.6 and 0.4 count. Dots do not count as results: .y. ranks exactly like
// y.
INSTANTIATE_TEST_SUITE_P(
    ExampleNetwork, Ranking,
    ::testing::Values(RankingCase{"y",
                                  {{'N', Confidence(kProductNy, kProductAy)},
                                   {'A', Confidence(kProductAy, kProductNy)}}},
                      RankingCase{"n",
                                  {{'A', Confidence(kProductAn, kProductNn)},
                                   {'N', Confidence(kProductNn, kProductAn)}}},
                      RankingCase{"-", {{'A', Confidence(0.6, 0.4)}, {'N', Confidence(0.4, 0.6)}}},
                      RankingCase{".y.",
                                  {{'N', Confidence(kProductNy, kProductAy)},
                                   {'A', Confidence(kProductAy, kProductNy)}}},
                      RankingCase{"..n",
                                  {{'A', Confidence(kProductAn, kProductNn)},
                                   {'N', Confidence(kProductNn, kProductAn)}}}));

TEST_F(EngineTest, ApproximateFiguresOfTheExample) {
    ASSERT_EQ(0, InitializeThruFile(m_engine, kKindDefinition.c_str()));
    std::vector<Ranked> ranking;
    ASSERT_EQ(0, Run("y", ranking));
    // 0.28 / 0.34 is 0.8235 and 0.06 / 0.34 is 0.1765. These plain figures check the result
    // without going through Confidence.
    EXPECT_NEAR(0.8235, ranking[0].confidence, 1e-4);
    EXPECT_NEAR(0.1765, ranking[1].confidence, 1e-4);
}

struct FailureCase {
    const char* name;
    friend void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }
    const char* definition;  // null: leave the engine uninitialised
    const char* results;
    // The complete text expected on standard error, including its final newline.
    const char* message;
};

class AnalysisFailure : public EngineTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AnalysisFailure, ReturnsMinusOneWithItsMessageAndChangesNothing) {
    const FailureCase& failure = GetParam();
    if (failure.definition != nullptr) {
        // Some of these definitions are refused with a message of their own. Capturing it here
        // keeps it out of the output compared below, and the status is left unchecked because only
        // the analysis matters.
        Capture([&] { InitializeThruParam(m_engine, failure.definition); });
    }
    // Marker values that the example's results cannot produce, so a write to the first slots would
    // be seen.
    char letters[4] = {'x', 'x', 'x', 'x'};
    double values[4] = {7, 7, 7, 7};
    int capacity = 4;
    const auto output = Capture(
        [&] { EXPECT_EQ(-1, Analyze(m_engine, failure.results, letters, values, &capacity)); });
    EXPECT_EQ(failure.message, output.err);
    EXPECT_EQ("", output.out);
    EXPECT_EQ(4, capacity);
    EXPECT_EQ('x', letters[0]);
    EXPECT_EQ(7, values[0]);

    // The engine stays usable.
    ASSERT_EQ(0, InitializeThruFile(m_engine, kKindDefinition.c_str()));
    std::vector<Ranked> ranking;
    EXPECT_EQ(0, Run("y", ranking));
}

// Uses the same probabilities as the products at the top, so Confidence gives the expected values
// for this text too.
const char* const kExample =
    "H = \"Kind\" A, N\nT1 = \"Starts with a digit\" y, n\nP(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";

// The first three rows never get a usable network. The two length rows quote the result string on
// a line of its own, so an empty string leaves two newlines at the end. The last row defines
// states without probabilities, and the analysis fails at the first one it looks up, H=A.
INSTANTIATE_TEST_SUITE_P(
    Messages, AnalysisFailure,
    ::testing::Values(
        FailureCase{"NeverInitialised", nullptr, "y", "Network has not been initialized yet\n"},
        FailureCase{"EmptyDefinition", "", "y", "Network has not been initialized yet\n"},
        FailureCase{"TestBeforeHypothesis", "T1 = \"Digit\" y, n\nH = \"Kind\" A, N\n", "y",
                    "Network has not been initialized yet\n"},
        FailureCase{"EmptyResults", kExample, "",
                    "Expected 1 test results but got 0. Test results:\n\n"},
        FailureCase{"LongResults", kExample, "yn",
                    "Expected 1 test results but got 2. Test results:\nyn\n"},
        FailureCase{"UnknownState", kExample, "z", "Test: T1 does not contain state: T1=z|H=A\n"},
        FailureCase{"NoProbabilities", "H = \"Kind\" A, N\nT1 = \"Digit\" y, n\n", "y",
                    "Hypothesis does not contain state: H=A\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EngineTest, NullArgumentsAreRefusedWithoutOutput) {
    char letters[2];
    double values[2];
    int capacity = 2;
    // The engine is never initialised in this test, so an Analyze that looked at the network
    // before its arguments would write the message about that. Empty output shows that the null
    // checks come first.
    const auto output = Capture([&] {
        EXPECT_EQ(-1, InitializeThruFile(nullptr, kKindDefinition.c_str()));
        EXPECT_EQ(-1, InitializeThruFile(m_engine, nullptr));
        EXPECT_EQ(-1, InitializeThruParam(nullptr, kExample));
        EXPECT_EQ(-1, InitializeThruParam(m_engine, nullptr));
        EXPECT_EQ(-1, Analyze(nullptr, "y", letters, values, &capacity));
        EXPECT_EQ(-1, Analyze(m_engine, nullptr, letters, values, &capacity));
        EXPECT_EQ(-1, Analyze(m_engine, "y", nullptr, values, &capacity));
        EXPECT_EQ(-1, Analyze(m_engine, "y", letters, nullptr, &capacity));
        EXPECT_EQ(-1, Analyze(m_engine, "y", letters, values, nullptr));
    });
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", output.err);
}

TEST_F(EngineTest, InitialisationFailuresNameTheirCause) {
    const TempDir folder;
    const std::string missing = folder.Path("missing.def");
    const std::string inMissingFolder = folder.Path("no/such/folder.def");
    // An empty name yields the folder itself, a path that exists but is not a file to read.
    const std::string directory = folder.Path("");
    // A missing file, a missing folder and a directory are reported alike, with the path as it was
    // passed in.
    for (const std::string& path : {missing, inMissingFolder, directory}) {
        const auto output =
            Capture([&] { EXPECT_EQ(-1, InitializeThruFile(m_engine, path.c_str())); });
        EXPECT_EQ("Cannot open file: " + path + "\n", output.err);
    }
    // Empty text gets as far as the definition's own rules and is refused for lacking a
    // hypothesis.
    const auto output = Capture([&] { EXPECT_EQ(-1, InitializeThruParam(m_engine, "")); });
    EXPECT_EQ("Network must contain a hypothesis (H)\n", output.err);
}

TEST_F(EngineTest, CapacityIsCheckedAfterTheAnalysis) {
    ASSERT_EQ(0, InitializeThruParam(m_engine, kExample));
    char letters[4] = {'x', 'x', 'x', 'x'};
    double values[4] = {7, 7, 7, 7};
    // One slot is too few for the two states A and N. The call fails without a message, and
    // capacity does not report the size needed.
    int capacity = 1;
    const auto shortOutput =
        Capture([&] { EXPECT_EQ(-1, Analyze(m_engine, "y", letters, values, &capacity)); });
    EXPECT_EQ("", shortOutput.err);
    EXPECT_EQ(1, capacity);
    EXPECT_EQ('x', letters[0]);
    EXPECT_EQ(7, values[0]);

    // An analysis failure is what is reported when both apply.
    const auto failedOutput =
        Capture([&] { EXPECT_EQ(-1, Analyze(m_engine, "z", letters, values, &capacity)); });
    EXPECT_EQ("Test: T1 does not contain state: T1=z|H=A\n", failedOutput.err);

    // Exact room and room to spare both end with capacity 2. The slots beyond the second keep
    // their markers.
    for (const int room : {2, 4}) {
        capacity = room;
        EXPECT_EQ(0, Analyze(m_engine, "y", letters, values, &capacity));
        EXPECT_EQ(2, capacity);
        EXPECT_EQ('N', letters[0]);
        EXPECT_EQ('A', letters[1]);
        EXPECT_EQ('x', letters[2]);
        EXPECT_EQ(7, values[2]);
    }
}

TEST_F(EngineTest, LettersAreTheFirstCharactersOfStateNames) {
    // The blank between the commas defines a state with an empty name, whose letter is the null
    // character. Alpha and Apex both give A, so a letter need not identify one state. The test
    // probabilities are all 0.5, so the order follows 0.5, 0.3, 0.2.
    ASSERT_EQ(0, InitializeThruParam(m_engine,
                                     "H = \"Kind\" Alpha, ,Apex\nT1 = \"Digit\" y, n\n"
                                     "P(H=Alpha) = 0.5\nP(H=) = 0.3\nP(H=Apex) = 0.2\n"
                                     "P(T1=y|H=Alpha) = 0.5\nP(T1=n|H=Alpha) = 0.5\n"
                                     "P(T1=y|H=) = 0.5\nP(T1=n|H=) = 0.5\n"
                                     "P(T1=y|H=Apex) = 0.5\nP(T1=n|H=Apex) = 0.5\n"));
    std::vector<Ranked> ranking;
    ASSERT_EQ(0, Run("y", ranking));
    ASSERT_EQ(3u, ranking.size());
    EXPECT_EQ('A', ranking[0].letter);
    EXPECT_EQ('\0', ranking[1].letter);
    EXPECT_EQ('A', ranking[2].letter);
}

TEST_F(EngineTest, EqualConfidencesKeepTheDefinitionsOrder) {
    ASSERT_EQ(0, InitializeThruParam(m_engine,
                                     "H = \"Kind\" N, A, B\nT1 = \"Digit\" y, n\n"
                                     "P(H=N) = 0.25\nP(H=A) = 0.5\nP(H=B) = 0.25\n"
                                     "P(T1=y|H=N) = 0.5\nP(T1=n|H=N) = 0.5\n"
                                     "P(T1=y|H=A) = 0.5\nP(T1=n|H=A) = 0.5\n"
                                     "P(T1=y|H=B) = 0.5\nP(T1=n|H=B) = 0.5\n"));
    std::vector<Ranked> ranking;
    // The dash leaves only the starting probabilities. A leads with 0.5, while N and B tie at
    // 0.25, a value binary floating point holds exactly, and N stays ahead because it was defined
    // first.
    ASSERT_EQ(0, Run("-", ranking));
    EXPECT_EQ('A', ranking[0].letter);
    EXPECT_EQ('N', ranking[1].letter);
    EXPECT_EQ('B', ranking[2].letter);
}

TEST_F(EngineTest, ALaterDefinitionAnswersWithItsOwnProbabilities) {
    ASSERT_EQ(0, InitializeThruParam(m_engine, kExample));
    std::vector<Ranked> before;
    ASSERT_EQ(0, Run("y", before));
    // Swaps the test's probabilities between A and N, so the same result y now favours A with 0.42
    // against 0.04. A value left over from the first definition would change the ranking or the
    // exact confidence.
    ASSERT_EQ(0, InitializeThruParam(m_engine,
                                     "H = \"Kind\" A, N\nT1 = \"Digit\" y, n\n"
                                     "P(H=A) = 0.6\nP(H=N) = 0.4\n"
                                     "P(T1=y|H=A) = 0.7\nP(T1=n|H=A) = 0.3\n"
                                     "P(T1=y|H=N) = 0.1\nP(T1=n|H=N) = 0.9\n"));
    std::vector<Ranked> after;
    ASSERT_EQ(0, Run("y", after));
    EXPECT_EQ('A', after[0].letter);
    EXPECT_EQ(Confidence(0.6 * 0.7, 0.4 * 0.1), after[0].confidence);
    ASSERT_EQ(0, InitializeThruParam(m_engine, kExample));
    std::vector<Ranked> again;
    ASSERT_EQ(0, Run("y", again));
    // Returning to the first definition must give the same bits as before, so nothing of the
    // second one may remain.
    EXPECT_EQ(before[0].confidence, again[0].confidence);
}

TEST_F(EngineTest, NumbersReadTheSameInAHostLocaleWithDecimalCommas) {
    // The setting applies to the whole process. Number reading that follows the locale would stop
    // at the point in 0.6 and yield 0. A null return means the locale is not installed and nothing
    // was changed.
    const char* const locale = std::setlocale(LC_ALL, "de_DE.UTF-8");
    if (locale == nullptr) {
        GTEST_SKIP() << "no German locale on this machine";
    }
    const int status = InitializeThruParam(m_engine, kExample);
    std::vector<Ranked> ranking;
    const int analysed = Run("y", ranking);
    // Restored before the assertions, since a fatal one returns at once and would leave the German
    // locale in force for later tests.
    std::setlocale(LC_ALL, "C");
    ASSERT_EQ(0, status);
    ASSERT_EQ(0, analysed);
    EXPECT_EQ(Confidence(kProductNy, kProductAy), ranking[0].confidence);
}

}  // namespace
