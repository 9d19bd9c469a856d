// The field classifier: tests lines as samples, initialisation from a definition file, and
// the ranked analysis of one test-result string.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Bulwark/Traps.h"
#include "classifier/FieldClassifier.h"
#include "support/TempDir.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::DubiousData;
using tarnwick::DubiousDataLists;
using tarnwick::FieldClassifier;
using tarnwick::Ptr;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::CatchTrap;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::TempDir;
using tarnwick::testing::Traps;

using Counts = std::vector<std::pair<std::string, int>>;
using Ranking = std::vector<std::pair<std::string, double>>;

// Declares no probabilities; the counting tests do not need them.
const char* const kThreeTests =
    "H = \"Kind\" A, B\n"
    "T1 = \"First\" 0, 1\nT2 = \"Second\" 0, 1\nT3 = \"Third\" 0, 1\n";

// Complete with probabilities, for analysis. After y the products are 0.6 * 0.1 = 0.06 for A and
// 0.4 * 0.7 = 0.28 for N.
const std::string kExample =
    "H = \"Kind\" A, N\n"
    "T1 = \"Starts with a digit\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";

Counts RaisedCounts(FieldClassifier& engine) {
    Counts raised;
    // Leaves out the zeros but keeps the table's order, so comparing the result checks both which
    // counts were raised and the order of the keys.
    for (std::int32_t i = 0; i < engine.Counts().Size(); ++i) {
        const int count = engine.Counts().CountAt(i);
        if (count != 0) {
            raised.emplace_back(engine.Counts().KeyAt(i).Std(), count);
        }
    }
    return raised;
}

// The table's entries in ranking order; every key must be its item's value.
Ranking Entries(DubiousDataLists& table) {
    Ranking entries;
    // Follows the table's own key order, which is the ranking, so a wrong order fails the
    // comparison just as a wrong value does.
    Ptr<Vector<String>> keys = table.GetKeys();
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        Ptr<DubiousData> item = table.Get(keys->At(i));
        EXPECT_EQ(keys->At(i).Std(), item->GetValue().Std());
        entries.emplace_back(item->GetValue().Std(), item->GetConfidence());
    }
    return entries;
}

// One sample raises seven counts: the hypothesis, the observed state of each of three tests, and
// for each test the count of observed results under A.
const Counts kOneSampleOf101UnderA{{"H=A", 1},      {"T1=1|H=A", 1},  {"T2=0|H=A", 1},
                                   {"T3=1|H=A", 1}, {"H=A,T1!=-", 1}, {"H=A,T2!=-", 1},
                                   {"H=A,T3!=-", 1}};

// Two letters on one line count as two samples, which doubles the seven raised counts to fourteen.
const Counts kOneSampleOf101UnderAAndB{
    {"H=A", 1},       {"H=B", 1},       {"T1=1|H=A", 1},  {"T1=1|H=B", 1},  {"T2=0|H=A", 1},
    {"T2=0|H=B", 1},  {"T3=1|H=A", 1},  {"T3=1|H=B", 1},  {"H=A,T1!=-", 1}, {"H=B,T1!=-", 1},
    {"H=A,T2!=-", 1}, {"H=B,T2!=-", 1}, {"H=A,T3!=-", 1}, {"H=B,T3!=-", 1}};

// A line with what it must leave behind. The counts and totals are expected for refused lines too,
// as a refusal can come after part of the line has been counted.
struct SampleLineCase {
    const char* name;
    std::string line;
    std::string message;  // empty: the line is counted or ignored without a trap
    Counts raised;
    int samples;
    int listsDone;  // it starts at 7
    friend void PrintTo(const SampleLineCase& c, std::ostream* out) { *out << c.name; }
};

class SampleLine : public ::testing::TestWithParam<SampleLineCase> {};

TEST_P(SampleLine, CountsEachLetterOrIsIgnoredOrRefused) {
    const SampleLineCase& sample = GetParam();
    FieldClassifier engine;
    // The order matters: the network has to be loaded before the count table is prepared, and the
    // table prepared before the first line is processed.
    engine.Network().Load(kThreeTests);
    engine.PrepareCountTable();
    // Seven is no real count but a marker. A line that is counted in full sets it to 1; an ignored
    // or refused line leaves it at 7.
    int listsDone = 7;
    if (sample.message.empty()) {
        EXPECT_TRUE(RunsQuietly([&] { engine.ProcessSampleLine(sample.line, listsDone); }));
    } else {
        EXPECT_TRUE(
            Traps(sample.message, [&] { engine.ProcessSampleLine(sample.line, listsDone); }));
    }
    // Checked after a trap as well, which pins down how much a refused line has already counted.
    EXPECT_EQ(sample.raised, RaisedCounts(engine));
    EXPECT_EQ(sample.samples, engine.SampleCount());
    EXPECT_EQ(sample.listsDone, listsDone);
}

// Two refusals differ in what they leave. For 1.0 the dot is dropped and two results remain
// instead of three, so nothing is counted. For AZ the letter A is counted before Z is found to be
// no state, so one sample and its seven counts stay while the list count keeps its 7.
INSTANTIATE_TEST_SUITE_P(
    Lines, SampleLine,
    ::testing::Values(
        SampleLineCase{"OneLetter", ";TESTS\tA\t101", "", kOneSampleOf101UnderA, 1, 1},
        SampleLineCase{"TwoLettersWithDots", ";TESTS\tAB\t1.0.1", "", kOneSampleOf101UnderAAndB, 2,
                       1},
        SampleLineCase{"UnobservedTest",
                       ";TESTS\tAB\t1-0",
                       "",
                       {{"H=A", 1},
                        {"H=B", 1},
                        {"T1=1|H=A", 1},
                        {"T1=1|H=B", 1},
                        {"T3=0|H=A", 1},
                        {"T3=0|H=B", 1},
                        {"H=A,T1!=-", 1},
                        {"H=B,T1!=-", 1},
                        {"H=A,T3!=-", 1},
                        {"H=B,T3!=-", 1}},
                       2,
                       1},
        SampleLineCase{"DoubleTabMakesNoEmptyField", ";TESTS\t\tA\t101", "", kOneSampleOf101UnderA,
                       1, 1},
        SampleLineCase{"TrailingTabMakesNoEmptyField", ";TESTS\tA\t101\t", "",
                       kOneSampleOf101UnderA, 1, 1},
        SampleLineCase{"TwoFields", ";TESTS\tA", "Wrong format in line:\n;TESTS\tA", {}, 0, 7},
        SampleLineCase{"FourFields",
                       ";TESTS\tA\t101\t0",
                       "Wrong format in line:\n;TESTS\tA\t101\t0",
                       {},
                       0,
                       7},
        SampleLineCase{"TestsWithoutTab", ";TESTS 101", "", {}, 0, 7},
        SampleLineCase{"TestsFollowedByMore", ";TESTSX\tA\t101", "", {}, 0, 7},
        SampleLineCase{"LowerCase", ";tests\tA\t101", "", {}, 0, 7},
        SampleLineCase{"OtherLine", "A\t101", "", {}, 0, 7},
        SampleLineCase{"WrongLength",
                       ";TESTS\tA\t1.0",
                       "Expected 3 test results but got 2 Results:10\n",
                       {},
                       0,
                       7},
        SampleLineCase{"LetterThatIsNoState", ";TESTS\tAZ\t101", "Hashtable cannot find key: H=Z",
                       kOneSampleOf101UnderA, 1, 7}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleLine, WrongFormatIsRaisedFromTheClassifier) {
    FieldClassifier engine;
    engine.Network().Load(kThreeTests);
    int listsDone = 0;
    const auto outcome = CatchTrap([&] { engine.ProcessSampleLine(";TESTS\tA", listsDone); });
    EXPECT_EQ("Wrong format in line:\n;TESTS\tA\n", outcome.err);
    // A search backwards from position 0 matches only at the start, so this tests the prefix and
    // leaves the line number open.
    EXPECT_EQ(0u, outcome.location.rfind("File: FieldClassifier, Line: ", 0)) << outcome.location;
}

// The example network's confidence levels in the form inference evaluates them.
double Confidence(double product, double others) {
    // Written as the inference computes it, because the rankings are compared without tolerance.
    return 1.0 / (1.0 + others / product);
}

// The result string, which is also what a failing test prints, and the full ranking expected for
// it.
struct RankingCase {
    const char* results;
    Ranking ranking;
    friend void PrintTo(const RankingCase& c, std::ostream* out) { *out << c.results; }
};

class Analysis : public ::testing::TestWithParam<RankingCase> {};

TEST_P(Analysis, RanksEveryStateByDecreasingConfidence) {
    FieldClassifier engine;
    engine.Network().Load(kExample);
    EXPECT_TRUE(RunsQuietly([&] {
        AutoPtr<DubiousDataLists> table = engine.Analyze(GetParam().results);
        EXPECT_TRUE(table->m_deleteItems);
        // Compares names, order and exact confidences in one step.
        EXPECT_EQ(GetParam().ranking, Entries(*table));
    }));
}

// About 0.8235 for N and 0.1765 for A.
const Ranking kRankingOfY{{"N", Confidence(0.4 * 0.7, 0.6 * 0.1)},
                          {"A", Confidence(0.6 * 0.1, 0.4 * 0.7)}};

// Dots are ignored wherever they stand. For n the products are 0.54 and 0.12, so A leads with
// about 0.818. For an unobserved test the priors alone decide, 0.6 against 0.4.
INSTANTIATE_TEST_SUITE_P(
    Results, Analysis,
    ::testing::Values(RankingCase{"y", kRankingOfY}, RankingCase{".y..", kRankingOfY},
                      RankingCase{"n",
                                  {{"A", Confidence(0.6 * 0.9, 0.4 * 0.3)},
                                   {"N", Confidence(0.4 * 0.3, 0.6 * 0.9)}}},
                      RankingCase{"-",
                                  {{"A", Confidence(0.6, 0.4)}, {"N", Confidence(0.4, 0.6)}}}));

TEST(AnalysisOrder, EqualConfidencesKeepTheNetworksOrderOfStates) {
    FieldClassifier engine;
    // Zeta and Alpha tie at 0.25 * 0.5 = 0.125, and Mid has 0.25. As Zeta is declared first but
    // comes later in the alphabet, sorting by name or an unstable sort would show.
    engine.Network().Load(
        "H = \"Kind\" Zeta, Alpha, Mid\nT1 = \"t\" y, n\n"
        "P(H=Zeta) = 0.25\nP(H=Alpha) = 0.25\nP(H=Mid) = 0.5\n"
        "P(T1=y|H=Zeta) = 0.5\nP(T1=n|H=Zeta) = 0.5\nP(T1=y|H=Alpha) = 0.5\n"
        "P(T1=n|H=Alpha) = 0.5\nP(T1=y|H=Mid) = 0.5\nP(T1=n|H=Mid) = 0.5\n");
    AutoPtr<DubiousDataLists> table = engine.Analyze("y");
    const Ranking ranking = Entries(*table);
    ASSERT_EQ(3u, ranking.size());
    EXPECT_EQ("Mid", ranking[0].first);
    EXPECT_EQ("Zeta", ranking[1].first);
    EXPECT_EQ("Alpha", ranking[2].first);
    // Confirms that the two really tie; otherwise the order above would prove nothing about ties.
    EXPECT_EQ(ranking[1].second, ranking[2].second);
}

// Two states go the way of their own comparison: a tie keeps the network's order too.
TEST(AnalysisOrder, TwoEqualConfidencesKeepTheNetworksOrderOfStates) {
    FieldClassifier engine;
    engine.Network().Load(
        "H = \"Kind\" Zeta, Alpha\nT1 = \"t\" y, n\n"
        "P(H=Zeta) = 0.5\nP(H=Alpha) = 0.5\n"
        "P(T1=y|H=Zeta) = 0.25\nP(T1=n|H=Zeta) = 0.75\nP(T1=y|H=Alpha) = 0.25\n"
        "P(T1=n|H=Alpha) = 0.75\n");
    // The probabilities are the same for both states, so each of the three strings ends in a tie:
    // y, n and the unobserved test.
    for (const char* results : {"y", "n", "-"}) {
        AutoPtr<DubiousDataLists> table = engine.Analyze(results);
        const Ranking ranking = Entries(*table);
        ASSERT_EQ(2u, ranking.size());
        EXPECT_EQ("Zeta", ranking[0].first) << results;
        EXPECT_EQ("Alpha", ranking[1].first) << results;
        EXPECT_EQ(ranking[0].second, ranking[1].second) << results;
    }
}

TEST(AnalysisRefused, BeforeAnyHypothesisExists) {
    FieldClassifier engine;
    const std::string message = "Network has not been initialized yet";
    // The engine has no network at this point, and the refusal is checked with its printed text
    // and its place of origin.
    const auto outcome = CatchTrap([&] { engine.Analyze("y"); });
    EXPECT_EQ(message, outcome.message);
    EXPECT_EQ(message + "\n", outcome.err);
    EXPECT_EQ(0u, outcome.location.rfind("File: FieldClassifier, Line: ", 0)) << outcome.location;

    engine.Network().Load(kExample);
    // The text now has a test line ahead of the hypothesis line. The network loaded before does
    // not survive this attempt, so analysis is refused as if nothing had ever been loaded.
    CatchTrap([&] { engine.Network().Load("T1 = \"Starts with a digit\" y, n\n" + kExample); });
    EXPECT_TRUE(Traps(message, [&] { engine.Analyze("y"); }));
}

TEST(AnalysisRefused, LeavesNothingBehindAndChangesNothing) {
    FieldClassifier engine;
    engine.Network().Load(kExample);
    // Two kinds of refusal, an unknown state and a wrong number of results; the dot in y.n is
    // dropped before counting, which leaves two for one test. The ranking afterwards must be
    // exactly that of an untouched engine.
    EXPECT_TRUE(Traps("Test: T1 does not contain state: T1=z|H=A", [&] { engine.Analyze("z"); }));
    EXPECT_TRUE(Traps("Expected 1 test results but got 2. Test results:\nyn",
                      [&] { engine.Analyze("y.n"); }));
    AutoPtr<DubiousDataLists> table = engine.Analyze("y");
    EXPECT_EQ(kRankingOfY, Entries(*table));
}

class Initialisation : public ::testing::Test {
  protected:
    FieldClassifier m_engine;
    TempDir m_folder;
};

TEST_F(Initialisation, ReadsDefinitionFilesOfEveryLineLayout) {
    // Far longer than an ordinary line, so a reader with a short fixed line buffer would split it
    // and take the remainder for a definition line.
    const std::string longComment = "# " + std::string(5000, '-') + "\n";
    // Besides the plain text and the long comment: the example without its last line break, and
    // one with carriage returns that starts with an empty line and also ends without a break. The
    // same engine is initialised anew each time.
    for (const std::string& content :
         {kExample, longComment + kExample, kExample.substr(0, kExample.size() - 1),
          "\r\n" + std::string("H = \"Kind\" A, N\r\nT1 = \"Starts with a digit\" y, n\r\n") +
              "P(H=A) = 0.6\r\nP(H=N) = 0.4\r\nP(T1=y|H=A) = 0.1\r\nP(T1=n|H=A) = 0.9\r\n"
              "P(T1=y|H=N) = 0.7\r\nP(T1=n|H=N) = 0.3"}) {
        EXPECT_TRUE(
            RunsQuietly([&] { m_engine.InitializeThruFile(m_folder.Write("kind.def", content)); }));
        AutoPtr<DubiousDataLists> table = m_engine.Analyze("y");
        EXPECT_EQ(kRankingOfY, Entries(*table));
    }
}

TEST_F(Initialisation, RefusesFilesItCannotOpenAndKeepsTheNetwork) {
    m_engine.InitializeThruFile(m_folder.Write("kind.def", kExample));
    // A file that is not there, and the path made from an empty name.
    for (const std::string& path : {m_folder.Path("missing.def"), m_folder.Path("")}) {
        const auto outcome = CatchTrap([&] { m_engine.InitializeThruFile(path); });
        EXPECT_EQ("Cannot open file: " + path, outcome.message);
        EXPECT_EQ("Cannot open file: " + path + "\n", outcome.err);
        // This trap names BayesianEngine as its place, unlike those of sample lines and analysis,
        // which name FieldClassifier.
        EXPECT_EQ(0u, outcome.location.rfind("File: BayesianEngine, Line: ", 0))
            << outcome.location;
        // A failed opening must leave the earlier network in use, unlike a load that fails on its
        // text.
        AutoPtr<DubiousDataLists> table = m_engine.Analyze("y");
        EXPECT_EQ(kRankingOfY, Entries(*table));
    }
}

TEST_F(Initialisation, LeavesTheCountsOfTrainingAlone) {
    m_engine.Network().Load(kThreeTests);
    m_engine.PrepareCountTable();
    int listsDone = 0;
    m_engine.ProcessSampleLine(";TESTS\tA\t101", listsDone);
    // Replaces the network by one with other tests and states. The counts and the sample total
    // belong to training and must come through unchanged, still under the keys of the first
    // network.
    m_engine.InitializeThruFile(m_folder.Write("kind.def", kExample));
    EXPECT_EQ(kOneSampleOf101UnderA, RaisedCounts(m_engine));
    EXPECT_EQ(1, m_engine.SampleCount());
    EXPECT_EQ("FieldClassifier", m_engine.GetTypeName().Std());
}

}  // namespace
