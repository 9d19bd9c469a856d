// Sample counting: the count keys and their order, the counts one sample raises, and what a
// refused sample leaves counted, also against the counting rules on drawn samples.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Bulwark/Traps.h"
#include "NetworkGenerator.h"
#include "engine/SampleEngine.h"

namespace {

using tarnwick::testing::CatchTrap;
using tarnwick::testing::SampleEngine;
using tarnwick::testing::Traps;

using Counts = std::vector<std::pair<std::string, int>>;

// Declarations without probabilities are enough, since counting needs just the states and the
// tests.
const char* const kThreeTests =
    "H = \"Kind\" A, B\n"
    "T1 = \"First\" 0, 1\nT2 = \"Second\" 0, 1\nT3 = \"Third\" 0, 1\n";

// Within a test the result varies slowest and the condition fastest. Two conditions, two tests and
// two results give 2 + 2*2*2 + 2*2 = 14 keys.
TEST(CountTable, HoldsConditionsThenConditionalsThenObservationsAtZero) {
    SampleEngine engine;
    engine.Network().Load("H = \"Kind\" A, B\nT1 = \"First\" 0, 1\nT2 = \"Second\" 0, 1\n");
    engine.PrepareCountTable();
    const Counts expected{{"H=A", 0},       {"H=B", 0},      {"T1=0|H=A", 0},  {"T1=0|H=B", 0},
                          {"T1=1|H=A", 0},  {"T1=1|H=B", 0}, {"T2=0|H=A", 0},  {"T2=0|H=B", 0},
                          {"T2=1|H=A", 0},  {"T2=1|H=B", 0}, {"H=A,T1!=-", 0}, {"H=B,T1!=-", 0},
                          {"H=A,T2!=-", 0}, {"H=B,T2!=-", 0}};
    EXPECT_EQ(expected, engine.AllCounts());
    EXPECT_EQ(0, engine.SampleCount());
}

// The second preparation must drop the old keys as well as the old counts, since adding a key
// twice traps. The sample added afterwards shows that the new table is usable and that nothing of
// "101" is left in it.
TEST(CountTable, PreparingAgainStartsFromZero) {
    SampleEngine engine;
    engine.Network().Load(kThreeTests);
    engine.PrepareCountTable();
    engine.AddSample("A", "101");
    engine.PrepareCountTable();
    EXPECT_EQ(Counts{}, engine.RaisedCounts());
    EXPECT_EQ(0, engine.SampleCount());
    engine.AddSample("B", "0--");
    EXPECT_EQ((Counts{{"H=B", 1}, {"T1=0|H=B", 1}, {"H=B,T1!=-", 1}}), engine.RaisedCounts());
}

// Keys are joined as plain text, so different pairs can give the same one. Result "0" under state
// "A|H=A" and result "0|H=A" under state "A" both spell "T1=0|H=A|H=A", and the second one traps.
TEST(CountTable, RefusesKeysThatTwoStatesShare) {
    SampleEngine engine;
    engine.Network().Load("H = \"Kind\" A, A|H=A\nT1 = \"First\" 0, 0|H=A\n");
    EXPECT_TRUE(Traps("HashTable cannot add duplicate key: T1=0|H=A|H=A",
                      [&] { engine.PrepareCountTable(); }));
}

struct SamplesCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> samples;
    // Lists just the counts above zero, in the order of the count table and not in the order of
    // the samples.
    Counts raised;
    friend void PrintTo(const SamplesCase& c, std::ostream* out) { *out << c.name; }
};

class Counting : public ::testing::TestWithParam<SamplesCase> {};

TEST_P(Counting, RaisesTheConditionAndEveryObservedResult) {
    SampleEngine engine;
    engine.Network().Load(kThreeTests);
    engine.PrepareCountTable();
    for (const auto& [hypothesis, results] : GetParam().samples) {
        engine.AddSample(hypothesis, results);
    }
    // The whole list is compared, so a count raised by mistake fails the test as surely as a
    // missing one.
    EXPECT_EQ(GetParam().raised, engine.RaisedCounts());
    EXPECT_EQ(static_cast<int>(GetParam().samples.size()), engine.SampleCount());
}

// Each sample raises its condition once and two keys per observed result, so "1-0" raises 1 + 2*2
// = 5 counts. In the repeated samples T2 is observed once in two, which leaves its observation
// count at 1 while the condition stands at 2.
INSTANTIATE_TEST_SUITE_P(
    Samples, Counting,
    ::testing::Values(
        SamplesCase{
            "OneStateTwoTestsObserved",
            {{"A", "1-0"}},
            {{"H=A", 1}, {"T1=1|H=A", 1}, {"T3=0|H=A", 1}, {"H=A,T1!=-", 1}, {"H=A,T3!=-", 1}}},
        SamplesCase{"SameResultsUnderTwoStates",
                    {{"A", "1-0"}, {"B", "1-0"}},
                    {{"H=A", 1},
                     {"H=B", 1},
                     {"T1=1|H=A", 1},
                     {"T1=1|H=B", 1},
                     {"T3=0|H=A", 1},
                     {"T3=0|H=B", 1},
                     {"H=A,T1!=-", 1},
                     {"H=B,T1!=-", 1},
                     {"H=A,T3!=-", 1},
                     {"H=B,T3!=-", 1}}},
        SamplesCase{"NothingObserved", {{"B", "---"}}, {{"H=B", 1}}},
        SamplesCase{"RepeatedSamples",
                    {{"A", "011"}, {"A", "0-1"}},
                    {{"H=A", 2},
                     {"T1=0|H=A", 2},
                     {"T2=1|H=A", 1},
                     {"T3=1|H=A", 2},
                     {"H=A,T1!=-", 2},
                     {"H=A,T2!=-", 1},
                     {"H=A,T3!=-", 2}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct RefusedCase {
    const char* name;
    const char* hypothesis;
    const char* results;
    const char* message;
    Counts raised;  // what stays counted of the refused sample
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedSample : public ::testing::TestWithParam<RefusedCase> {};

// Counts are raised while the sample is being read and are not taken back on a trap. The number of
// samples grows only once a sample is through, so it stays 0 here even where some counts were
// raised.
TEST_P(RefusedSample, TrapsAndKeepsTheCountsRaisedBeforeIt) {
    SampleEngine engine;
    engine.Network().Load(kThreeTests);
    engine.PrepareCountTable();
    const RefusedCase& refused = GetParam();
    EXPECT_TRUE(
        Traps(refused.message, [&] { engine.AddSample(refused.hypothesis, refused.results); }));
    EXPECT_EQ(refused.raised, engine.RaisedCounts());
    EXPECT_EQ(0, engine.SampleCount());
}

// The length is checked before anything is counted, and the condition is looked up next. For each
// observed result the conditional key comes before the observation key: "1-7" raises H=A and both
// keys of T1, skips T2, and traps on T3=7 before T3's observation is counted.
INSTANTIATE_TEST_SUITE_P(
    Samples, RefusedSample,
    ::testing::Values(
        RefusedCase{
            "TooFewResults", "A", "10", "Expected 3 test results but got 2 Results:10\n", {}},
        RefusedCase{
            "TooManyResults", "A", "1010", "Expected 3 test results but got 4 Results:1010\n", {}},
        RefusedCase{"UnknownHypothesisState", "Z", "1-0", "Hashtable cannot find key: H=Z", {}},
        RefusedCase{"TwoLettersAsOneState", "AB", "1-0", "Hashtable cannot find key: H=AB", {}},
        RefusedCase{"EmptyHypothesisValue", "", "1-0", "Hashtable cannot find key: H=", {}},
        RefusedCase{
            "UnknownFirstResult", "A", "7-0", "Hashtable cannot find key: T1=7|H=A", {{"H=A", 1}}},
        RefusedCase{"UnknownLaterResult",
                    "A",
                    "1-7",
                    "Hashtable cannot find key: T3=7|H=A",
                    {{"H=A", 1}, {"T1=1|H=A", 1}, {"H=A,T1!=-", 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The message itself ends in a line break and the console adds another. Searching backwards from
// position 0 can match only at the start, so the location is checked by its prefix and the line
// number is left open.
TEST(AddSample, WrongLengthShowsAnEmptyLineAfterTheMessage) {
    SampleEngine engine;
    engine.Network().Load(kThreeTests);
    engine.PrepareCountTable();
    const auto outcome = CatchTrap([&] { engine.AddSample("A", "10"); });
    EXPECT_EQ("Expected 3 test results but got 2 Results:10\n\n", outcome.err);
    EXPECT_EQ(0u, outcome.location.rfind("File: BayesianEngine, Line: ", 0)) << outcome.location;
}

// The results have the right length, so the first thing to fail is the lookup of the condition in
// the empty table.
TEST(AddSample, NeedsAPreparedCountTable) {
    SampleEngine engine;
    engine.Network().Load(kThreeTests);
    EXPECT_TRUE(Traps("Hashtable cannot find key: H=A", [&] { engine.AddSample("A", "101"); }));
    EXPECT_EQ(0, engine.SampleCount());
}

// The hypothesis value is taken as a whole, while results are read one character per test: "02"
// means 0 for T1 and 2 for T2.
TEST(AddSample, CountsStateNamesOfAnyLength) {
    SampleEngine engine;
    engine.Network().Load("H = \"Kind\" Alpha, B\nT1 = \"First\" 0, 1\nT2 = \"Long\" 10, 2\n");
    engine.PrepareCountTable();
    engine.AddSample("Alpha", "02");
    EXPECT_EQ((Counts{{"H=Alpha", 1},
                      {"T1=0|H=Alpha", 1},
                      {"T2=2|H=Alpha", 1},
                      {"H=Alpha,T1!=-", 1},
                      {"H=Alpha,T2!=-", 1}}),
              engine.RaisedCounts());
    // Checked before the refused sample that follows, because that one still raises H=B before it
    // traps.
    EXPECT_EQ(1, engine.SampleCount());
    // A test state of two characters can never be observed.
    EXPECT_TRUE(Traps("Hashtable cannot find key: T2=1|H=B", [&] { engine.AddSample("B", "-1"); }));
}

// The counts belong to the table made by the last preparation, not to the network. Loading a new
// definition therefore leaves the old keys in place until the table is prepared again.
TEST(AddSample, InitialisingAgainLeavesTheCountsAlone) {
    SampleEngine engine;
    engine.Network().Load(kThreeTests);
    engine.PrepareCountTable();
    engine.AddSample("A", "1--");
    const Counts before = engine.RaisedCounts();
    engine.Network().Load("H = \"Other\" X\nT9 = \"Nine\" 9\n");
    EXPECT_EQ(before, engine.RaisedCounts());
    EXPECT_EQ(1, engine.SampleCount());
}

// Per sample, by the counting rules: its condition, and for every observed result its
// conditional key and its observation key.
TEST(Counting, CountsDrawnSamplesAsTheRulesSay) {
    tarnwick::bench::NetworkGenerator network(3, 5, 3, 7);
    SampleEngine engine;
    engine.Network().Load(tarnwick::String(network.Declarations()));
    engine.PrepareCountTable();
    // Counts kept independently of the engine, under keys built here from plain strings.
    std::map<std::string, int> expected;
    for (int sample = 0; sample < 2000; ++sample) {
        char letter = 0;
        // The draw also sets the letter, which is the hypothesis state the sample belongs to.
        const std::string results = network.DrawResults(letter);
        engine.AddSample(std::string(1, letter), results);
        const std::string condition = std::string("H=") + letter;
        ++expected[condition];
        for (std::size_t t = 0; t < results.size(); ++t) {
            if (results[t] != '-') {
                // Results are indexed from 0 but tags from 1, so the first character belongs to
                // T1.
                const std::string tag = "T" + std::to_string(t + 1);
                ++expected[tag + "=" + results[t] + "|" + condition];
                ++expected[condition + "," + tag + "!=-"];
            }
        }
    }
    EXPECT_EQ(2000, engine.SampleCount());
    for (const auto& [key, count] : engine.AllCounts()) {
        // Indexing the map yields 0 for a key no sample raised, so untouched counts are checked to
        // be zero too.
        EXPECT_EQ(expected[key], count) << key;
        // The lookup by key must agree with the listing.
        EXPECT_EQ(count, engine.Counts().Get(key)) << key;
    }
    // An unknown key traps instead of reading as zero.
    EXPECT_TRUE(Traps("Hashtable cannot find key: H=Z", [&] { engine.Counts().Get("H=Z"); }));
}

// A test declared before a second hypothesis line keeps the conditions of the first: its
// counts are those of the states both hypotheses have, and a state only the new one has finds
// no count of that test.
TEST(Counting, ATestOfAnEarlierHypothesisCountsUnderItsOwnConditions) {
    // T1 keeps the conditions A and X in its conditional keys, but the observation keys of both
    // tests follow the current hypothesis, A and B. So H=B,T1!=- exists although T1=1|H=B does
    // not.
    SampleEngine engine;
    engine.Network().Load(
        "H = \"Old\" A, X\nT1 = \"first\" 0, 1\nH = \"Kind\" A, B\nT2 = \"second\" 0, 1\n");
    engine.PrepareCountTable();
    EXPECT_EQ((Counts{{"H=A", 0},
                      {"H=B", 0},
                      {"T1=0|H=A", 0},
                      {"T1=0|H=X", 0},
                      {"T1=1|H=A", 0},
                      {"T1=1|H=X", 0},
                      {"T2=0|H=A", 0},
                      {"T2=0|H=B", 0},
                      {"T2=1|H=A", 0},
                      {"T2=1|H=B", 0},
                      {"H=A,T1!=-", 0},
                      {"H=B,T1!=-", 0},
                      {"H=A,T2!=-", 0},
                      {"H=B,T2!=-", 0}}),
              engine.AllCounts());
    engine.AddSample("A", "10");
    engine.AddSample("B", "-1");
    // This sample raises H=B before its lookup for T1 traps, which is why H=B stands at 2 below.
    EXPECT_TRUE(Traps("Hashtable cannot find key: T1=1|H=B", [&] { engine.AddSample("B", "1-"); }));
    EXPECT_EQ((Counts{{"H=A", 1},
                      {"H=B", 2},
                      {"T1=1|H=A", 1},
                      {"T2=0|H=A", 1},
                      {"T2=1|H=B", 1},
                      {"H=A,T1!=-", 1},
                      {"H=A,T2!=-", 1},
                      {"H=B,T2!=-", 1}}),
              engine.RaisedCounts());
    // The conditions add up to 3 but the samples to 2: the refused one left its condition counted.
    EXPECT_EQ(2, engine.SampleCount());
}

}  // namespace
