// DP and CP values: how strongly each test alone moves the confidence levels, and the
// ranking of the tables that hold them.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <utility>
#include <vector>

#include "Bulwark/Traps.h"
#include "network/DubiousData.h"
#include "network/Figures.h"
#include "network/NaiveBayesNet.h"
#include "network/WatchedNetwork.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::CheckedNew;
using tarnwick::Double;
using tarnwick::DubiousData;
using tarnwick::DubiousDataLists;
using tarnwick::HashTable;
using tarnwick::Inference;
using tarnwick::NaiveBayesNet;
using tarnwick::Ptr;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::CatchTrap;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::Traps;
using tarnwick::testing::WatchedNetwork;

const std::string kExample =
    "H = \"Kind\" A, N\n"
    "T1 = \"Starts with a digit\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";

// Both tables' operations, for what holds for each of them.
using FiguresOf = AutoPtr<DubiousDataLists> (*)(Inference&);
// A rule that must hold for both tables is checked by looping over these pointers, so each of the
// two operations runs against the same network.
const FiguresOf kBothTables[] = {&tarnwick::Figures::DPValues, &tarnwick::Figures::CPValues};

// Every entry of a figure table in key order: its key, its item's value and its figure.
std::vector<std::pair<std::string, double>> Entries(DubiousDataLists& table) {
    // The pairs keep the order GetKeys returns, so comparing two lists checks the order of a table
    // as well as its figures.
    std::vector<std::pair<std::string, double>> entries;
    Ptr<Vector<String>> keys = table.GetKeys();
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        Ptr<DubiousData> item = table.Get(keys->At(i));
        // SortDescending refuses a table whose key differs from its item's value, so the rule is
        // checked here for each table that is read.
        EXPECT_EQ(keys->At(i).Std(), item->GetValue().Std());
        entries.emplace_back(keys->At(i).Std(), item->GetConfidence());
    }
    return entries;
}

using Figures = std::vector<std::pair<std::string, double>>;

TEST(Figures, OfTheExampleNetworkAreBoth64) {
    WatchedNetwork network;
    network.Load(kExample);
    EXPECT_TRUE(RunsQuietly([&] {
        AutoPtr<DubiousDataLists> dp = tarnwick::Figures::DPValues(network.GetInference());
        AutoPtr<DubiousDataLists> cp = tarnwick::Figures::CPValues(network.GetInference());
        // 81.82 - 17.65 = 64.17, cut to 64. The confidence in H=N moves by the same amount the
        // other way, from 82.35 to 18.18.
        EXPECT_EQ((Figures{{"T1", 64.0}}), Entries(*dp));
        EXPECT_EQ((Figures{{"T1", 64.0}}), Entries(*cp));
        EXPECT_TRUE(dp->m_deleteItems);
    }));
}

// The tests are declared as Z, T1, S, which is neither alphabetical nor ranked by figure, so a
// table ordered in either of those ways fails here.
TEST(Figures, AreListedInTestOrderAsWholeNumbers) {
    WatchedNetwork network;
    network.Load(
        "H = \"Kind\" A, N\n"
        "Z = \"Useless\" u, v\n"
        "T1 = \"Starts with a digit\" y, n\n"
        "S = \"Single\" s\n"
        "P(H=A) = 0.6\nP(H=N) = 0.4\n"
        "P(Z=u|H=A) = 0.5\nP(Z=v|H=A) = 0.5\nP(Z=u|H=N) = 0.5\nP(Z=v|H=N) = 0.5\n"
        "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n"
        "P(S=s|H=A) = 1\nP(S=s|H=N) = 1\n");
    AutoPtr<DubiousDataLists> dp = tarnwick::Figures::DPValues(network.GetInference());
    // Z has the same probabilities under both hypotheses and S has a single state, so neither can
    // move a confidence level and both figures are 0.
    EXPECT_EQ((Figures{{"Z", 0.0}, {"T1", 64.0}, {"S", 0.0}}), Entries(*dp));
    AutoPtr<DubiousDataLists> cp = tarnwick::Figures::CPValues(network.GetInference());
    const Figures cpEntries = Entries(*cp);
    // An ASSERT, because the lines after it index the entries and must not run on a shorter list.
    ASSERT_EQ(3u, cpEntries.size());
    EXPECT_EQ("Z", cpEntries[0].first);
    EXPECT_EQ((std::pair<std::string, double>{"T1", 64.0}), cpEntries[1]);
    EXPECT_EQ("S", cpEntries[2].first);
}

// T2's probabilities sum to 1 under each hypothesis, so the network is consistent and the refusal
// comes from the two characters of yy alone. T1, declared before it, is acceptable by itself.
TEST(Figures, RefuseTestStatesOfTwoCharactersAndDropWhatWasComputed) {
    WatchedNetwork network;
    network.Load(kExample +
                 "T2 = \"Long states\" yy, n\n"
                 "P(T2=yy|H=A) = 0.1\nP(T2=n|H=A) = 0.9\nP(T2=yy|H=N) = 0.7\nP(T2=n|H=N) = 0.3\n");
    EXPECT_TRUE(Traps("Test value must be 1 character only",
                      [&] { tarnwick::Figures::DPValues(network.GetInference()); }));
    EXPECT_TRUE(Traps("Test value must be 1 character only",
                      [&] { tarnwick::Figures::CPValues(network.GetInference()); }));
}

TEST(Figures, NeedAConsistentNetworkFirst) {
    WatchedNetwork network;
    network.Load(kExample);
    // The priors now sum to 0.9 + 0.4 = 1.3.
    network.SetProbability("H=A", 0.9);
    // The second pass also shows that a failed check is not remembered as passed: the same network
    // must trap again with the same output.
    for (const FiguresOf figures : kBothTables) {
        const auto outcome = CatchTrap([&] { figures(network.GetInference()); });
        EXPECT_EQ("NaiveBayesNet check failed:\nProbabilities for hypothesis sum up to: 1.300000",
                  outcome.message);
        // The sum is written twice to the error output, first in the short form 1.3 and then
        // inside the trap's message with six decimals.
        EXPECT_EQ(
            "Probabilities for hypothesis sum up to: 1.3\n"
            "NaiveBayesNet check failed:\nProbabilities for hypothesis sum up to: 1.300000\n",
            outcome.err);
    }
}

// A network that passed its check is checked again after any change of its nodes, made after
// figures were computed from it.
struct ChangeCase {
    const char* name;
    // A plain function pointer, so the lambdas given for it cannot capture anything.
    void (*change)(NaiveBayesNet&);
    // The part after the common "NaiveBayesNet check failed:" line, which the test puts in front.
    const char* message;
    friend void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }
};

class FiguresAfterAChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FiguresAfterAChange, CheckTheNetworkAgain) {
    WatchedNetwork network;
    network.Load(kExample);
    // This call has to succeed before the change: it makes the network one that has already passed
    // its check, which is the state the test is about.
    EXPECT_TRUE(RunsQuietly([&] { tarnwick::Figures::DPValues(network.GetInference()); }));
    GetParam().change(network);
    for (const FiguresOf figures : kBothTables) {
        const auto outcome = CatchTrap([&] { figures(network.GetInference()); });
        EXPECT_EQ(std::string("NaiveBayesNet check failed:\n") + GetParam().message,
                  outcome.message);
    }
}

// The first two cases spoil a sum: 0.9 + 0.4 = 1.3 for the priors, 0.1 + 0.3 = 0.4 for T1 under
// H=N. The other two add a state without giving it a probability, and the message names the first
// entry found missing.
INSTANTIATE_TEST_SUITE_P(
    Changes, FiguresAfterAChange,
    ::testing::Values(
        ChangeCase{"APrior", [](NaiveBayesNet& n) { n.SetProbability("H=A", 0.9); },
                   "Probabilities for hypothesis sum up to: 1.300000"},
        ChangeCase{"AConditional", [](NaiveBayesNet& n) { n.SetProbability("T1=y|H=N", 0.1); },
                   "Probabilities for: T1|H=N sum up to: 0.400000"},
        ChangeCase{"ATestState", [](NaiveBayesNet& n) { n.GetTest("T1").AddState("m"); },
                   "Test: T1 does not contain state: T1=m|H=A"},
        ChangeCase{"AHypothesisState", [](NaiveBayesNet& n) { n.GetHypothesis()->AddState("C"); },
                   "Hypothesis does not contain state: H=C"}),
    [](const auto& info) { return std::string(info.param.name); });

struct DifferenceCase {
    std::vector<double> percentages;
    int difference;
    // An empty case prints nothing.
    friend void PrintTo(const DifferenceCase& c, std::ostream* out) {
        for (const double percentage : c.percentages) {
            *out << percentage << " ";
        }
    }
};

class MaxDifference : public ::testing::TestWithParam<DifferenceCase> {};

TEST_P(MaxDifference, TruncatesEachDifferenceTowardZero) {
    HashTable<Double> percentages;
    for (std::size_t i = 0; i < GetParam().percentages.size(); ++i) {
        // The index makes each key distinct, so equal percentages, as in 100, 0, 100, stay
        // separate entries.
        percentages.Add("H=" + std::to_string(i), Double(GetParam().percentages[i]));
    }
    EXPECT_EQ(GetParam().difference, tarnwick::Figures::MaxDifference(percentages));
}

INSTANTIATE_TEST_SUITE_P(
    Tables, MaxDifference,
    ::testing::Values(DifferenceCase{{}, 0}, DifferenceCase{{50.0}, 0},
                      DifferenceCase{{45.9, 10.2}, 35}, DifferenceCase{{10.2, 45.9}, 35},
                      DifferenceCase{{0.9, 0.0}, 0}, DifferenceCase{{17.65, 50.0, 81.82}, 64},
                      DifferenceCase{{-5.5, 5.5}, 11}, DifferenceCase{{100.0, 0.0, 100.0}, 100}));

// A table of items keyed by their values, owning them.
AutoPtr<DubiousDataLists> Ranked(const Figures& figures) {
    AutoPtr<DubiousDataLists> table(CheckedNew(new (std::nothrow) DubiousDataLists()));
    table->m_deleteItems = true;
    for (const auto& [value, confidence] : figures) {
        // One string serves as both key and item value, so tables built here meet the rule
        // SortDescending checks.
        table->Add(value, CheckedNew(new (std::nothrow) DubiousData(value, confidence)));
    }
    return table;
}

struct SortCase {
    Figures before;
    Figures after;
    friend void PrintTo(const SortCase& c, std::ostream* out) { *out << c.before.size(); }
};

class SortDescending : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortDescending, PutsTheGreatestFirstAndKeepsTiesInOrder) {
    EXPECT_TRUE(RunsQuietly([&] {
        AutoPtr<DubiousDataLists> table = Ranked(GetParam().before);
        tarnwick::SortDescending(table);
        // Entries looks each item up by its key again, so a sort that moved keys without their
        // items would fail too.
        EXPECT_EQ(GetParam().after, Entries(*table));
    }));
}

// B and C tie at 0.7 and stay in that order ahead of A. In the last case T2 stays before T1 at 37,
// so ties are not settled by key.
INSTANTIATE_TEST_SUITE_P(Tables, SortDescending,
                         ::testing::Values(SortCase{{}, {}}, SortCase{{{"A", 0.5}}, {{"A", 0.5}}},
                                           SortCase{
                                               {{"A", 0.2}, {"B", 0.7}, {"C", 0.7}, {"D", 0.1}},
                                               {{"B", 0.7}, {"C", 0.7}, {"A", 0.2}, {"D", 0.1}}},
                                           SortCase{{{"T2", 37.0}, {"T1", 37.0}, {"T3", 0.0}},
                                                    {{"T2", 37.0}, {"T1", 37.0}, {"T3", 0.0}}}));

TEST(SortDescendingCheck, RefusesAKeyThatIsNotItsItemsValueAndChangesNothing) {
    AutoPtr<DubiousDataLists> table = Ranked({{"B", 0.1}});
    // Added by hand because Ranked cannot make a mismatch. The key differs from the value only in
    // case, so the comparison must be case-sensitive. With 0.9 against 0.1 this entry would move
    // to the front if any sorting took place.
    table->Add("a", CheckedNew(new (std::nothrow) DubiousData("A", 0.9)));
    const std::string message =
        "In DubiousDataLists, every key must be identical to item's value.\nKey:   >a<\nValue: >A<";
    EXPECT_TRUE(Traps(message, [&] { tarnwick::SortDescending(table); }));
    // The keys are read directly, since Entries would itself report the mismatched key as a
    // failure.
    Ptr<Vector<String>> keys = table->GetKeys();
    ASSERT_EQ(2, keys->Size());
    EXPECT_EQ("B", keys->At(0).Std());
    EXPECT_EQ("a", keys->At(1).Std());
    // rfind with position 0 matches only at the start of the text, so this checks the prefix and
    // leaves the line number open.
    EXPECT_EQ(0u, CatchTrap([&] {
                      tarnwick::SortDescending(table);
                  }).location.rfind("File: DubiousData, Line: ", 0));
}

}  // namespace
