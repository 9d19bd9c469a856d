// The ranking of analysis against the rules evaluated directly: every confidence level from
// the formula with keyed lookups, in the stated order of operations, the ranking by
// decreasing confidence with ties in state order, both caches by their bounds and rules,
// and every failure with its message, on networks drawn by the benchmarks' seeded generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "NetworkGenerator.h"
#include "classifier/FieldClassifier.h"
#include "support/OutputCapture.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::DubiousDataLists;
using tarnwick::FieldClassifier;
using tarnwick::Inference;
using tarnwick::NaiveBayesNet;
using tarnwick::String;
using tarnwick::TrapException;
using tarnwick::Vector;
using tarnwick::bench::NetworkGenerator;
using tarnwick::testing::Capture;

// A ranking as plain data: each state's name and its exact confidence, in ranking order.
using Ranking = std::vector<std::pair<std::string, double>>;

// What an analysis did: its ranking, or its failure as seen on the console.
struct Outcome {
    Ranking ranking;
    std::string message;
    friend bool operator==(const Outcome& a, const Outcome& b) {
        return a.ranking == b.ranking && a.message == b.message;
    }
    friend void PrintTo(const Outcome& outcome, std::ostream* out) {
        *out << outcome.message << " with " << outcome.ranking.size() << " states";
    }
};

Outcome Ranked(FieldClassifier& engine, const std::string& text) {
    Outcome outcome;
    Capture([&] {
        try {
            const Vector<FieldClassifier::RankedState>& ranked = engine.Rank(text);
            for (std::int32_t i = 0; i < ranked.Size(); ++i) {
                outcome.ranking.emplace_back(std::string(ranked.At(i).name),
                                             ranked.At(i).confidence);
            }
        } catch (const TrapException& trap) {
            outcome.message = trap.GetMessage();
        }
    });
    return outcome;
}

std::string WithoutDots(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '.'), text.end());
    return text;
}

// The rules of analysis, evaluated one question at a time: for every hypothesis state in
// order, its level needs its own product and then every other state's in state order; a
// product is the prior times the probabilities of the observed results in test order, each
// looked up by its key. The caches are sets of (string, state): a product the cache lacks is
// stored while it holds fewer than 97 and otherwise empties it; a level is stored while it
// holds fewer than 997. A missing probability ends the analysis with the message of its key.
class Rules {
  public:
    Outcome Analyze(NaiveBayesNet& network, const std::string& text) {
        Outcome outcome;
        const std::string results = WithoutDots(text);
        AutoPtr<Vector<String>> conditions = network.GetHypothesisConditions();
        const int count = conditions->Size();
        if (count == 0) {
            return outcome;
        }
        if (static_cast<int>(results.size()) != network.TestCount()) {
            outcome.message = "Expected " + std::to_string(network.TestCount()) +
                              " test results but got " + std::to_string(results.size()) +
                              ". Test results:\n" + results;
            return outcome;
        }
        m_known.clear();
        std::vector<double> levels;
        for (int asked = 0; asked < count && outcome.message.empty(); ++asked) {
            const auto cached = m_levels.find({results, asked});
            if (cached != m_levels.end()) {
                levels.push_back(cached->second);
                continue;
            }
            double product = 0.0;
            double others = 0.0;
            for (int i = 0; i < count && outcome.message.empty(); ++i) {
                const int state = i == 0 ? asked : (i <= asked ? i - 1 : i);
                double value = 0.0;
                if (!Product(network, *conditions, results, state, value, outcome.message)) {
                    break;
                }
                (i == 0 ? product : others) += value;
            }
            if (!outcome.message.empty()) {
                break;
            }
            const double level = product == 0.0 ? 0.0 : 1.0 / (1.0 + others / product);
            if (m_levels.size() < 997) {
                m_levels.emplace(std::make_pair(results, asked), level);
            }
            levels.push_back(level);
        }
        if (!outcome.message.empty()) {
            return outcome;
        }
        std::vector<int> order(levels.size());
        for (std::size_t i = 0; i < order.size(); ++i) {
            order[i] = static_cast<int>(i);
        }
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return levels[a] > levels[b]; });
        for (const int state : order) {
            outcome.ranking.emplace_back(conditions->At(state).Std().substr(2), levels[state]);
        }
        return outcome;
    }

    int Products() const { return static_cast<int>(m_products.size()); }
    int Levels() const { return static_cast<int>(m_levels.size()); }
    bool Emptied() const { return m_emptied; }

  private:
    // One product request; false with the message when a probability is missing.
    bool Product(NaiveBayesNet& network, const Vector<String>& conditions,
                 const std::string& results, int state, double& value, std::string& message) {
        const String& condition = conditions.At(state);
        const auto known = m_known.find(state);
        if (known != m_known.end()) {
            value = known->second;
        } else {
            const tarnwick::Double* prior = network.GetHypothesis()->FindProbability(condition);
            if (prior == nullptr) {
                message = "Hypothesis does not contain state: " + condition.Std();
                return false;
            }
            value = prior->m_value;
            for (int t = 0; t < network.TestCount(); ++t) {
                if (results[t] == '-') {
                    continue;
                }
                tarnwick::BayesTest& test = network.TestAt(t);
                const String key = test.MakeKey(condition, String(results[t]));
                const tarnwick::Double* factor = test.FindProbability(key);
                if (factor == nullptr) {
                    message = "Test: " + test.Tag().Std() + " does not contain state: " + key.Std();
                    return false;
                }
                value *= factor->m_value;
            }
            m_known[state] = value;
        }
        if (m_products.count({results, state}) == 0) {
            if (m_products.size() < 97) {
                m_products.insert({results, state});
            } else {
                m_products.clear();
                m_emptied = true;
            }
        }
        return true;
    }

    std::set<std::pair<std::string, int>> m_products;
    std::map<std::pair<std::string, int>, double> m_levels;
    std::map<int, double> m_known;
    bool m_emptied = false;
};

// Distinct strings, some asked again later, some written with dots between the results.
std::vector<std::string> AnalysisTexts(NetworkGenerator& network, std::size_t count) {
    const std::vector<std::string> distinct = network.DrawDistinctResults(count);
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < distinct.size(); ++i) {
        texts.push_back(distinct[i]);
        if (i % 3 == 0) {
            texts.push_back(distinct[i / 2]);
        }
        if (i % 7 == 0) {
            texts.push_back("." + distinct[i].substr(0, 1) + ".." + distinct[i].substr(1) + ".");
        }
    }
    return texts;
}

void ExpectCachesOfTheRules(FieldClassifier& engine, const Rules& rules, const std::string& text) {
    Inference& inference = engine.GetInference();
    ASSERT_EQ(rules.Products(), inference.ProductCacheSize()) << text;
    ASSERT_EQ(rules.Levels(), inference.ConfidenceCacheSize()) << text;
}

struct Shape {
    int states;
    int tests;
    int statesPerTest;
    std::size_t strings;
    friend void PrintTo(const Shape& shape, std::ostream* out) {
        *out << "H" << shape.states << "T" << shape.tests << "S" << shape.statesPerTest;
    }
};

class GeneratedRanking : public ::testing::TestWithParam<Shape> {};

TEST_P(GeneratedRanking, FollowsTheFormulaAndBothCachesRules) {
    const Shape shape = GetParam();
    NetworkGenerator network(shape.states, shape.tests, shape.statesPerTest, 11);
    FieldClassifier engine;
    engine.Network().Load(String(network.Definition()));
    Rules rules;
    for (const std::string& text : AnalysisTexts(network, shape.strings)) {
        const Outcome expected = rules.Analyze(engine.Network(), text);
        ASSERT_EQ(expected, Ranked(engine, text)) << text;
        ExpectCachesOfTheRules(engine, rules, text);
    }
    // The product cache emptied itself on the way.
    EXPECT_TRUE(rules.Emptied());
}

// Beyond 97 states one ranking empties the product cache again and again.
INSTANTIATE_TEST_SUITE_P(Shapes, GeneratedRanking,
                         ::testing::Values(Shape{2, 12, 2, 700}, Shape{4, 6, 3, 700},
                                           Shape{26, 4, 3, 300}, Shape{7, 40, 5, 700},
                                           Shape{96, 5, 3, 30}, Shape{97, 5, 3, 30},
                                           Shape{98, 5, 3, 30}, Shape{150, 4, 3, 20},
                                           Shape{250, 3, 3, 8}));

TEST(GeneratedRankingCache, StopsStoringLevelsAt997) {
    NetworkGenerator network(4, 6, 3, 3);
    FieldClassifier engine;
    engine.Network().Load(String(network.Definition()));
    Rules rules;
    for (const std::string& text : AnalysisTexts(network, 400)) {
        ASSERT_EQ(rules.Analyze(engine.Network(), text), Ranked(engine, text)) << text;
        ExpectCachesOfTheRules(engine, rules, text);
    }
    EXPECT_EQ(997, rules.Levels());
}

// Equal confidences keep the network's order of states, whether the states are few enough to
// be placed by counting or so many that they are sorted.
TEST(GeneratedRankingTies, KeepTheOrderOfStates) {
    for (const int states : {4, 16, 18, 40}) {
        std::string definition = "H = \"Kind\" ";
        for (int h = 0; h < states; ++h) {
            definition += (h == 0 ? "S" : ", S") + std::to_string(h);
        }
        definition += "\nT1 = \"t\" y, n\n";
        for (int h = 0; h < states; ++h) {
            // Two priors, alternating, so that every other state ties with its neighbours.
            const double prior = (h % 2 == 0 ? 1.0 : 3.0) / (2.0 * states);
            const std::string condition = "H=S" + std::to_string(h);
            definition += "P(" + condition + ") = " + std::to_string(prior) + "\n";
            definition += "P(T1=y|" + condition + ") = 0.5\nP(T1=n|" + condition + ") = 0.5\n";
        }
        FieldClassifier engine;
        engine.Network().Load(String(definition));
        Rules rules;
        const Outcome expected = rules.Analyze(engine.Network(), "y");
        ASSERT_EQ(expected, Ranked(engine, "y")) << states;
        ASSERT_EQ("S1", expected.ranking.front().first);
        ASSERT_EQ("S0", expected.ranking[static_cast<std::size_t>(states) / 2].first);
    }
}

std::vector<Ranking> RankAll(FieldClassifier& engine, const std::vector<std::string>& texts) {
    std::vector<Ranking> rankings;
    for (const std::string& text : texts) {
        rankings.push_back(Ranked(engine, text).ranking);
    }
    return rankings;
}

TEST(RankingInStep, EveryLoadAnswersWithItsOwnDefinition) {
    NetworkGenerator first(4, 6, 3, 1);
    NetworkGenerator second(4, 6, 3, 2);
    NetworkGenerator wider(9, 6, 3, 3);
    const std::vector<std::string> texts = AnalysisTexts(first, 300);
    FieldClassifier engine;
    engine.Network().Load(String(first.Definition()));
    const std::vector<Ranking> before = RankAll(engine, texts);
    for (NetworkGenerator* next : {&second, &wider}) {
        engine.Network().Load(String(next->Definition()));
        FieldClassifier fresh;
        fresh.Network().Load(String(next->Definition()));
        EXPECT_EQ(RankAll(fresh, texts), RankAll(engine, texts));
    }
    engine.Network().Load(String(first.Definition()));
    EXPECT_EQ(before, RankAll(engine, texts));
}

// Every way of changing a probability, through the network or straight at its node, is seen
// by the next analysis, and every one empties both caches.
TEST(RankingInStep, EveryChangeOfAProbabilityIsSeenByTheNextAnalysis) {
    NetworkGenerator network(3, 5, 3, 4);
    const std::vector<std::string> texts = AnalysisTexts(network, 200);
    FieldClassifier engine;
    engine.Network().Load(String(network.Definition()));
    NaiveBayesNet& model = engine.Network();
    const std::vector<std::pair<const char*, std::function<void()>>> changes{
        {"network prior", [&] { model.SetProbability("H=A", 0.9); }},
        {"network conditional", [&] { model.SetProbability("T1=0|H=B", 0.05); }},
        {"hypothesis node", [&] { model.GetHypothesis()->SetProbability("H=C", 0.0); }},
        {"test node", [&] { model.GetTest("T3").SetProbability("T3=2|H=A", 1.0); }},
        {"test by position", [&] { model.TestAt(1).SetProbability("T2=1|H=C", 0.0); }}};
    for (const auto& [name, change] : changes) {
        RankAll(engine, texts);
        change();
        EXPECT_EQ(0, engine.GetInference().ProductCacheSize()) << name;
        EXPECT_EQ(0, engine.GetInference().ConfidenceCacheSize()) << name;
        Rules rules;
        for (const std::string& text : texts) {
            ASSERT_EQ(rules.Analyze(model, text), Ranked(engine, text)) << name << " " << text;
        }
    }
}

TEST(RankingInStep, ProbabilitiesAddedAfterAFailedAnalysisAreFound) {
    NetworkGenerator network(2, 2, 2, 5);
    FieldClassifier engine;
    engine.Network().Load(String(network.Declarations()));
    EXPECT_EQ("Hypothesis does not contain state: H=A", Ranked(engine, "10").message);
    engine.Network().SetProbability("H=A", 0.5);
    engine.Network().SetProbability("H=B", 0.5);
    EXPECT_EQ("Test: T1 does not contain state: T1=1|H=A", Ranked(engine, "10").message);
    for (const char* key : {"T1=0|H=A", "T1=1|H=A", "T2=0|H=A", "T2=1|H=A", "T1=0|H=B", "T1=1|H=B",
                            "T2=0|H=B", "T2=1|H=B"}) {
        engine.Network().SetProbability(key, 0.5);
    }
    Rules rules;
    EXPECT_EQ(rules.Analyze(engine.Network(), "10"), Ranked(engine, "10"));
}

// Networks with holes (priors and conditional probabilities left out at random) and strings
// of any length and characters: failures that stop a ranking half way, after some products
// were stored, leave both caches as the rules say.
TEST(RankingFailures, FollowTheRulesOnStringsOfEveryKind) {
    std::mt19937 random(12);
    const char alphabet[] = "012-.z";
    for (int network = 0; network < 10; ++network) {
        FieldClassifier engine;
        engine.Network().Load(
            "H = \"Kind\" A, B, C\nT1 = \"One\" 0, 1, 2\nT2 = \"Two\" 0, 1, 2\n"
            "T3 = \"Three\" 0, 1, 2\n");
        std::vector<std::string> keys = {"H=A", "H=B", "H=C"};
        for (const char* test : {"T1", "T2", "T3"}) {
            for (const char* state : {"0", "1", "2"}) {
                for (const char* condition : {"H=A", "H=B", "H=C"}) {
                    keys.push_back(std::string(test) + "=" + state + "|" + condition);
                }
            }
        }
        for (const std::string& key : keys) {
            if (random() % 20 != 0) {
                engine.Network().SetProbability(String(key), (random() % 1000) / 1000.0);
            }
        }
        Rules rules;
        for (int i = 0; i < 200; ++i) {
            std::string text(random() % 6, ' ');
            for (char& character : text) {
                character = alphabet[random() % (sizeof alphabet - 1)];
            }
            ASSERT_EQ(rules.Analyze(engine.Network(), text), Ranked(engine, text)) << text;
            ExpectCachesOfTheRules(engine, rules, text);
        }
    }
}

struct FailureCase {
    const char* name;
    friend void PrintTo(const FailureCase& failure, std::ostream* out) { *out << failure.name; }
    const char* definition;  // null: leave the engine uninitialised
    const char* results;
    const char* message;  // empty: the analysis succeeds
};

class RankingFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(RankingFailure, ReportsItsMessageOnTheConsoleAndFromTheClassifier) {
    const FailureCase& failure = GetParam();
    FieldClassifier engine;
    if (failure.definition != nullptr) {
        Capture([&] {
            try {
                engine.Network().Load(String(failure.definition));
            } catch (const TrapException&) {
            }
        });
    }
    std::string message;
    std::string location;
    const auto output = Capture([&] {
        try {
            engine.Analyze(failure.results);
        } catch (const TrapException& trap) {
            message = trap.GetMessage();
            location = trap.GetLocation();
        }
    });
    EXPECT_EQ(failure.message, message);
    EXPECT_EQ(message.empty() ? "" : message + "\n", output.err);
    EXPECT_EQ(failure.message, Ranked(engine, failure.results).message);
}

const char* const kTwoTests =
    "H = \"Kind\" A, N\nT1 = \"First\" y, n\nT2 = \"Second\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n"
    "P(T2=y|H=A) = 0.5\nP(T2=n|H=A) = 0.5\nP(T2=y|H=N) = 0.2\nP(T2=n|H=N) = 0.8\n";

INSTANTIATE_TEST_SUITE_P(
    Messages, RankingFailure,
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

}  // namespace
