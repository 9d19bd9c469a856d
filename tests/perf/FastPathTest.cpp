// The ranking that the exported analysis and the test-file evaluation take without building
// tables must agree with the plain analysis table, with the keyed probability lookups and
// with the bounds of both caches, stay in step with every change of the network, and fail
// with the same messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "NetworkGenerator.h"
#include "classifier/FieldClassifier.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::DubiousDataLists;
using tarnwick::FieldClassifier;
using tarnwick::NaiveBayesNet;
using tarnwick::String;
using tarnwick::TrapException;
using tarnwick::Vector;
using tarnwick::bench::NetworkGenerator;
using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// A ranking as plain data: each state's name and its exact confidence, in ranking order.
using Ranking = std::vector<std::pair<std::string, double>>;

// The keys of the table are in ranking order, so walking them gives the states best first, as Rank
// does.
Ranking FromTable(FieldClassifier& engine, const std::string& text) {
    AutoPtr<DubiousDataLists> table = engine.Analyze(String(text));
    Ranking ranking;
    for (std::int32_t i = 0; i < table->GetKeys()->Size(); ++i) {
        const auto item = table->Get(table->GetKeys()->At(i));
        ranking.emplace_back(item->Value().Std(), item->GetConfidence());
    }
    return ranking;
}

Ranking FromRank(FieldClassifier& engine, const std::string& text) {
    const Vector<FieldClassifier::RankedState>& ranked = engine.Rank(text);
    Ranking ranking;
    for (std::int32_t i = 0; i < ranked.Size(); ++i) {
        // Rank returns a reference to its result, so the name is copied into a string of its own.
        // Rankings collected by RankAll then do not depend on later calls.
        ranking.emplace_back(std::string(ranked.At(i).name), ranked.At(i).confidence);
    }
    return ranking;
}

// Each state's confidence from the probabilities the nodes hold, looked up by their keys.
std::vector<double> KeyedLevels(NaiveBayesNet& network, const std::string& results) {
    AutoPtr<Vector<String>> conditions = network.GetHypothesisConditions();
    std::vector<double> products;
    for (std::int32_t c = 0; c < conditions->Size(); ++c) {
        // The product starts with the prior and takes one factor for each observed result; a dash
        // adds none. The string is indexed by test, so it must be free of dots and at least as
        // long as the number of tests.
        double product = network.GetProbability(conditions->At(c));
        for (std::int32_t t = 0; t < network.TestCount(); ++t) {
            if (results[t] != '-') {
                const String key = network.TestAt(t).MakeKey(conditions->At(c), String(results[t]));
                product *= network.GetProbability(key);
            }
        }
        products.push_back(product);
    }
    std::vector<double> levels;
    for (std::size_t asked = 0; asked < products.size(); ++asked) {
        double others = 0.0;
        for (std::size_t other = 0; other < products.size(); ++other) {
            if (other != asked) {
                others += products[other];
            }
        }
        // This equals p / (p + others), but the results are compared as exact doubles, so the form
        // and the order of the additions matter. For products 0.03 and 0.224 the first level is 1
        // / (1 + 0.224 / 0.03), about 0.118. A zero product is answered with 0 at once, as it
        // cannot be divided by.
        levels.push_back(products[asked] == 0.0 ? 0.0 : 1.0 / (1.0 + others / products[asked]));
    }
    return levels;
}

// Every state of the ranking has the confidence the keyed lookups give it.
void ExpectKeyedLevels(NaiveBayesNet& network, const std::string& results, const Ranking& ranking) {
    const std::vector<double> levels = KeyedLevels(network, results);
    // The sizes must agree before the names are used as indexes below. A failing ASSERT leaves
    // only this helper; the calling test runs on.
    ASSERT_EQ(levels.size(), ranking.size());
    for (const auto& [name, confidence] : ranking) {
        // The index comes from the letter, which holds for generated networks whose states run A,
        // B, C without a gap. It would not do for the states A and N of kTwoTests, where N would
        // give 13 in a list of two.
        const std::int32_t state = name[0] - 'A';
        EXPECT_EQ(levels[state], confidence) << name << " for " << results;
    }
}

// What the two caches hold, by their rules: a product is stored while fewer than 97 are
// held and otherwise empties the cache; a level is stored while fewer than 997 are held.
class CacheModel {
  public:
    // A level already held answers without asking for any product. Otherwise the state's own
    // product is asked first and then the others in order, because the order decides where the
    // cache is emptied. The string must come without dots, as both caches are checked to treat
    // dotted and plain strings alike.
    void Rank(const std::string& results, int states) {
        for (int asked = 0; asked < states; ++asked) {
            if (m_levels.count({results, asked}) != 0) {
                continue;
            }
            AskProduct(results, asked);
            for (int other = 0; other < states; ++other) {
                if (other != asked) {
                    AskProduct(results, other);
                }
            }
            // Levels are not thrown away: once 997 are held, a new string finds no room and has
            // its products asked again each time.
            if (m_levels.size() < 997) {
                m_levels.insert({results, asked});
            }
        }
    }
    int Products() const { return static_cast<int>(m_products.size()); }
    int Levels() const { return static_cast<int>(m_levels.size()); }
    bool Flushed() const { return m_flushed; }

  private:
    void AskProduct(const std::string& results, int state) {
        if (m_products.count({results, state}) != 0) {
            return;
        }
        if (m_products.size() < 97) {
            m_products.insert({results, state});
        } else {
            // The product that finds the cache full empties it and is not stored itself. With 26
            // states, three strings store 78 products; in the fourth, 19 more fill the cache, the
            // next empties it, and the following states ask again for what was lost, leaving 26 at
            // the end.
            m_products.clear();
            m_flushed = true;
        }
    }

    std::set<std::pair<std::string, int>> m_products;
    std::set<std::pair<std::string, int>> m_levels;
    bool m_flushed = false;
};

// Distinct strings, each asked again later, some written with dots between the results.
std::vector<std::string> AnalysisTexts(NetworkGenerator& network, std::size_t count) {
    const std::vector<std::string> distinct = network.DrawDistinctResults(count);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        texts.push_back(distinct[i]);
        // The string at half the index has been asked before, so it can be answered from the
        // caches: at i = 6 the string with index 3 comes again.
        if (i % 3 == 0) {
            texts.push_back(distinct[i / 2]);
        }
        if (i % 7 == 0) {
            // The dots go before, between and after the results, two of them together: 1021
            // becomes .1..021. and must share its cache entries with the plain form.
            texts.push_back("." + distinct[i].substr(0, 1) + ".." + distinct[i].substr(1) + ".");
        }
    }
    return texts;
}

std::string WithoutDots(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return text;
}

struct Shape {
    int states;
    int tests;
    int statesPerTest;
    friend void PrintTo(const Shape& shape, std::ostream* out) {
        *out << "H" << shape.states << "T" << shape.tests << "S" << shape.statesPerTest;
    }
};

class FastRanking : public ::testing::TestWithParam<Shape> {};

TEST_P(FastRanking, AgreesWithTheTableTheKeyedLookupsAndTheCacheBounds) {
    const Shape shape = GetParam();
    NetworkGenerator network(shape.states, shape.tests, shape.statesPerTest, 11);
    // Each way of ranking has its own engine. With one engine, the second analysis would be
    // answered from the levels that the first had stored, and the comparison would prove little.
    FieldClassifier plain;
    FieldClassifier fast;
    plain.Network().Load(String(network.Definition()));
    fast.Network().Load(String(network.Definition()));
    CacheModel model;
    for (const std::string& text : AnalysisTexts(network, 700)) {
        const Ranking ranking = FromRank(fast, text);
        // Names, order and confidences are compared exactly, without a tolerance.
        ASSERT_EQ(FromTable(plain, text), ranking) << text;
        ExpectKeyedLevels(fast.Network(), WithoutDots(text), ranking);
        model.Rank(WithoutDots(text), shape.states);
        // The sizes are compared after every text, so an emptying at the wrong product shows at
        // the text that caused it. The keyed lookups have run on the fast engine by then, so they
        // must leave its caches alone.
        ASSERT_EQ(model.Products(), fast.Network().ProductCacheSize()) << text;
        ASSERT_EQ(model.Levels(), fast.Network().ConfidenceCacheSize()) << text;
        ASSERT_EQ(model.Products(), plain.Network().ProductCacheSize()) << text;
        ASSERT_EQ(model.Levels(), plain.Network().ConfidenceCacheSize()) << text;
    }
    // Both bounds were reached on the way.
    EXPECT_TRUE(model.Flushed());
    // With two states a string, 498 distinct strings store 996 levels; the next stores one more
    // and then finds the cache full.
    EXPECT_EQ(997, model.Levels());
}

// The shapes make the product cache overflow at different points: 97 products have room for 48
// strings of two states, but only three of 26. The 26 states also use up the letters A to Z.
INSTANTIATE_TEST_SUITE_P(Shapes, FastRanking,
                         ::testing::Values(Shape{2, 12, 2}, Shape{4, 6, 3}, Shape{26, 4, 3},
                                           Shape{7, 40, 5}));

std::vector<Ranking> RankAll(FieldClassifier& engine, const std::vector<std::string>& texts) {
    std::vector<Ranking> rankings;
    for (const std::string& text : texts) {
        rankings.push_back(FromRank(engine, text));
    }
    return rankings;
}

TEST(FastRankingInStep, EveryLoadAnswersWithItsOwnDefinition) {
    NetworkGenerator first(4, 6, 3, 1);
    NetworkGenerator second(4, 6, 3, 2);
    NetworkGenerator wider(9, 6, 3, 3);
    // One set of strings serves all three networks, since each has six tests with three states;
    // only the number of hypothesis states differs in the third.
    const std::vector<std::string> texts = AnalysisTexts(first, 300);
    FieldClassifier engine;
    engine.Network().Load(String(first.Definition()));
    const std::vector<Ranking> before = RankAll(engine, texts);
    for (NetworkGenerator* next : {&second, &wider}) {
        // The engine still holds products and levels for these very strings. Any that survived the
        // load would be returned for the new definition, and the fresh engine, which has no past,
        // would disagree.
        engine.Network().Load(String(next->Definition()));
        FieldClassifier fresh;
        fresh.Network().Load(String(next->Definition()));
        EXPECT_EQ(RankAll(fresh, texts), RankAll(engine, texts));
    }
    // Going back to the first definition must give the first answers, with nothing left of the
    // wider network's nine states.
    engine.Network().Load(String(first.Definition()));
    EXPECT_EQ(before, RankAll(engine, texts));
}

TEST(FastRankingInStep, SetProbabilityIsSeenByTheNextAnalysis) {
    NetworkGenerator network(3, 5, 3, 4);
    const std::vector<std::string> texts = AnalysisTexts(network, 200);
    FieldClassifier engine;
    engine.Network().Load(String(network.Definition()));
    // The changes add up from one round to the next and touch priors as well as conditionals,
    // including the limits 0 and 1. The sums are no longer one afterwards, which ranking does not
    // mind. The last change gives C a zero product and so the level 0.
    const std::pair<const char*, double> changes[] = {
        {"H=A", 0.9}, {"T1=0|H=B", 0.05}, {"T3=2|H=A", 1.0}, {"T2=1|H=C", 0.0}, {"H=C", 0.0}};
    for (const auto& [key, value] : changes) {
        // Filling the caches before each change is what gives the test its force: without it there
        // would be no old level for SetProbability to leave behind.
        RankAll(engine, texts);
        engine.Network().SetProbability(key, value);
        for (const std::string& text : texts) {
            ExpectKeyedLevels(engine.Network(), WithoutDots(text), FromRank(engine, text));
        }
    }
}

TEST(FastRankingInStep, ProbabilitiesAddedAfterAFailedAnalysisAreFound) {
    NetworkGenerator network(2, 2, 2, 5);
    FieldClassifier engine;
    engine.Network().Load(String(network.Declarations()));
    const auto rank = [&] {
        std::string message;
        Capture([&] {
            try {
                engine.Rank("10");
            } catch (const TrapException& trap) {
                message = trap.GetMessage();
            }
        });
        return message;
    };
    // The prior is the first factor of a product, so it is the first to be missed. Once both
    // priors are set, the failure moves on to the first conditional.
    EXPECT_EQ("Hypothesis does not contain state: H=A", rank());
    engine.Network().SetProbability("H=A", 0.5);
    engine.Network().SetProbability("H=B", 0.5);
    EXPECT_EQ("Test: T1 does not contain state: T1=1|H=A", rank());
    for (const char* key : {"T1=0|H=A", "T1=1|H=A", "T2=0|H=A", "T2=1|H=A", "T1=0|H=B", "T1=1|H=B",
                            "T2=0|H=B", "T2=1|H=B"}) {
        // The lookups that failed above must not be remembered as missing: once the values are
        // set, the same engine has to find them.
        engine.Network().SetProbability(key, 0.5);
    }
    EXPECT_EQ("", rank());
    ExpectKeyedLevels(engine.Network(), "10", FromRank(engine, "10"));
}

// What one way of analysing did: its ranking, or its failure as seen by the host.
struct Outcome {
    Ranking ranking;
    std::string message;
    std::string location;
    std::string err;
};

template <class Analysis>
Outcome Observe(Analysis&& analysis) {
    Outcome outcome;
    // The trap is caught inside the captured call, so its message and location are saved before
    // Capture returns the console text.
    outcome.err = Capture([&] {
                      try {
                          outcome.ranking = analysis();
                      } catch (const TrapException& trap) {
                          outcome.message = trap.GetMessage();
                          outcome.location = trap.GetLocation();
                      }
                  }).err;
    return outcome;
}

struct FailureCase {
    const char* name;
    friend void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }
    const char* definition;  // null: leave the engine uninitialised
    const char* results;
    const char* message;  // empty: the analysis succeeds
};

class FastRankingFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FastRankingFailure, IsThatOfThePlainAnalysis) {
    const FailureCase& failure = GetParam();
    FieldClassifier plain;
    FieldClassifier fast;
    if (failure.definition != nullptr) {
        // Some definitions are there to leave a network that cannot be used, so a trap from Load
        // is swallowed with its console text. The case is about the analysis that follows.
        Capture([&] {
            try {
                plain.Network().Load(String(failure.definition));
                fast.Network().Load(String(failure.definition));
            } catch (const TrapException&) {
            }
        });
    }
    const Outcome expected = Observe([&] { return FromTable(plain, failure.results); });
    const Outcome outcome = Observe([&] { return FromRank(fast, failure.results); });
    // The written message pins the text itself. Comparing the two engines alone would still pass
    // if both changed together.
    EXPECT_EQ(failure.message, outcome.message);
    EXPECT_EQ(expected.message, outcome.message);
    // The location must agree too, so the fast way has to report the same place as the plain one,
    // although it gets there without a table.
    EXPECT_EQ(expected.location, outcome.location);
    EXPECT_EQ(expected.err, outcome.err);
    EXPECT_EQ(expected.ranking, outcome.ranking);
    // A failed ranking may have stored products before it stopped, and both ways must have stored
    // equally many.
    EXPECT_EQ(plain.Network().ProductCacheSize(), fast.Network().ProductCacheSize());
    EXPECT_EQ(plain.Network().ConfidenceCacheSize(), fast.Network().ConfidenceCacheSize());
}

// For the results -.y only T2 counts: A has 0.6 x 0.5 = 0.3 and N has 0.4 x 0.2 = 0.08, so A leads
// with about 0.79.
const char* const kTwoTests =
    "H = \"Kind\" A, N\nT1 = \"First\" y, n\nT2 = \"Second\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n"
    "P(T2=y|H=A) = 0.5\nP(T2=n|H=A) = 0.5\nP(T2=y|H=N) = 0.2\nP(T2=n|H=N) = 0.8\n";

// Lengths are counted after the dots are removed, so y.n.y is three results, and the message shows
// yny. An unknown result is reported under H=A, as the first state asked is the first to need it.
INSTANTIATE_TEST_SUITE_P(
    Messages, FastRankingFailure,
    ::testing::Values(
        FailureCase{"NeverInitialised", nullptr, "yn", "Network has not been initialized yet"},
        FailureCase{"LoadWithoutHypothesis", "T1 = \"First\" y, n\n", "y",
                    "Network has not been initialized yet"},
        FailureCase{"TooShort", kTwoTests, "y",
                    "Expected 2 test results but got 1. Test results:\ny"},
        FailureCase{"DotsDoNotCount", kTwoTests, "y.n.y",
                    "Expected 2 test results but got 3. Test results:\nyny"},
        FailureCase{"UnknownFirstState", kTwoTests, "zn",
                    "Test: T1 does not contain state: T1=z|H=A"},
        FailureCase{"UnknownLaterState", kTwoTests, "yz",
                    "Test: T2 does not contain state: T2=z|H=A"},
        FailureCase{"NoPriors", "H = \"Kind\" A, N\nT1 = \"First\" y, n\n", "y",
                    "Hypothesis does not contain state: H=A"},
        FailureCase{"UnobservedAndDotted", kTwoTests, "-.y", ""},
        // Without hypothesis states there is nothing to ask, so the length is never checked.
        FailureCase{"NoStatesWrongLength", "H = \"Kind\",\nT1 = \"First\" y, n\n", "yyy", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Networks with holes (priors and conditional probabilities left out at random) and strings
// of any length and characters: failures that stop a ranking half way, after some products
// were stored, must leave both caches as the plain analysis leaves them.
TEST(FastRankingFailures, MatchThePlainAnalysisOnStringsOfEveryKind) {
    // The standard fixes the numbers of mt19937 for a given seed, but not those of its
    // distributions. Taking remainders keeps the networks and strings the same on every platform.
    std::mt19937 random(12);
    // The set mixes known results, the dash, the dot and z, which no test has. The array also
    // holds a closing null character, so the draw below takes its size less one.
    const char alphabet[] = "012-.z";
    for (int network = 0; network < 10; ++network) {
        FieldClassifier plain;
        FieldClassifier fast;
        const std::string declarations =
            "H = \"Kind\" A, B, C\nT1 = \"One\" 0, 1, 2\nT2 = \"Two\" 0, 1, 2\n"
            "T3 = \"Three\" 0, 1, 2\n";
        plain.Network().Load(String(declarations));
        fast.Network().Load(String(declarations));
        std::vector<std::string> keys = {"H=A", "H=B", "H=C"};
        for (const char* test : {"T1", "T2", "T3"}) {
            for (const char* state : {"0", "1", "2"}) {
                for (const char* condition : {"H=A", "H=B", "H=C"}) {
                    keys.push_back(std::string(test) + "=" + state + "|" + condition);
                }
            }
        }
        for (const std::string& key : keys) {
            // About one key in twenty is left out. With 3 priors and 27 conditionals, that makes
            // one or two holes in a typical network.
            if (random() % 20 != 0) {
                // The values run from 0 to 0.999 and need not sum to one, so zero products occur
                // as well. Both engines must receive the same value.
                const double value = (random() % 1000) / 1000.0;
                plain.Network().SetProbability(String(key), value);
                fast.Network().SetProbability(String(key), value);
            }
        }
        for (int i = 0; i < 200; ++i) {
            // Lengths run from 0 to 5 against three tests, so strings are too short, right or too
            // long. As dots do not count, 0.1.2 is a valid one.
            std::string text(random() % 6, ' ');
            for (char& character : text) {
                character = alphabet[random() % (sizeof alphabet - 1)];
            }
            const Outcome expected = Observe([&] { return FromTable(plain, text); });
            const Outcome outcome = Observe([&] { return FromRank(fast, text); });
            ASSERT_EQ(expected.message, outcome.message) << text;
            ASSERT_EQ(expected.err, outcome.err) << text;
            ASSERT_EQ(expected.ranking, outcome.ranking) << text;
            // The caches are compared after each string, and the engines live through all 200, so
            // a difference left by one failure cannot hide behind later ones.
            ASSERT_EQ(plain.Network().ProductCacheSize(), fast.Network().ProductCacheSize());
            ASSERT_EQ(plain.Network().ConfidenceCacheSize(), fast.Network().ConfidenceCacheSize());
        }
    }
}

// The test-file evaluation splits its lines and formats its numbers without the plain
// operations; the result file must read as if they had been used.
TEST(FastEvaluation, VerdictsCarryTheRankingInPrintfsNumbers) {
    NetworkGenerator network(6, 8, 3, 6);
    TempDir folder;
    const std::string tests = folder.Path("cases.tests");
    network.WriteTestsFile(tests, 400);
    FieldClassifier engine;
    engine.Network().Load(String(network.Definition()));
    Capture([&] { engine.AnalyzeFile(tests, folder.Path("cases.result")); });

    std::istringstream cases(TempDir::Read(tests));
    std::istringstream result(TempDir::Read(folder.Path("cases.result")));
    std::string line;
    std::string verdict;
    // The result file pairs each line of the tests file, copied unchanged, with a verdict line, so
    // two lines are read from it for every one read here.
    while (std::getline(cases, line)) {
        std::string copy;
        ASSERT_TRUE(std::getline(result, copy));
        ASSERT_EQ(line, copy);
        // The tag and its tab fill the first seven characters. The expected letter is at 7, a tab
        // follows at 8, and the results start at 9.
        const std::string expected = line.substr(7, 1);
        std::string wanted;
        for (const auto& [name, confidence] : FromTable(engine, line.substr(9))) {
            char number[32];
            // Confidences below 0.001 are written as 0, so 0.0004 gives 0, not 0.0004. Others have
            // four significant digits: 0.123456 becomes 0.1235.
            std::snprintf(number, sizeof number, "%.4g", confidence < 0.001 ? 0.0 : confidence);
            // Only the first state of the ranking decides the verdict, because wanted is empty
            // just then. If B leads where A was expected, the line begins with ;ERROR, a tab and
            // B; the other states follow, each with two spaces after it.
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

class FastEvaluationFailure : public ::testing::TestWithParam<FileFailureCase> {};

TEST_P(FastEvaluationFailure, IsTheVectorCheckOfThePlainSplit) {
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
    // The fast split has no need of a Vector, but must fail as the plain one would, with the
    // location in Vector. The line number is left open.
    EXPECT_EQ(0u, location.find("File: Bulwark\\Vector, Line: ")) << location;
    // The message appears once: the evaluation passes the trap on without wrapping it, unlike the
    // network's Check.
    EXPECT_EQ(std::string(failure.message) + "\n", output.err);
    // The line is copied to the result file before its fields are used, so it is there although no
    // verdict follows.
    EXPECT_EQ(std::string(failure.line) + "\n", TempDir::Read(result));
}

// The bounds show that empty fields are dropped. A tag with two tabs leaves one field, so index 1
// fails; a tag with a letter leaves two, so index 2 fails. In the last case the fields are
// complete, but the ranking is empty and has no first state for a verdict.
INSTANTIATE_TEST_SUITE_P(
    Messages, FastEvaluationFailure,
    ::testing::Values(
        FileFailureCase{"OnlyTheTag", kTwoTests, ";TESTS\t\t", "Index: 1 out of Vector bounds 0-0"},
        FileFailureCase{"NoResults", kTwoTests, ";TESTS\tA\t", "Index: 2 out of Vector bounds 0-1"},
        FileFailureCase{"NoHypothesisStates", "H = \"Kind\",\nT1 = \"First\" y, n\n",
                        ";TESTS\tA\ty", "Cannot access element of empty Vector"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
