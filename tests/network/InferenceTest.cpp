// Inference: confidence levels of the example network to the bit, the refused questions, and
// the two bounded caches.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Bulwark/Traps.h"
#include "network/NaiveBayesNet.h"
#include "network/WatchedNetwork.h"

namespace {

using tarnwick::NaiveBayesNet;
using tarnwick::testing::CatchTrap;
using tarnwick::testing::Traps;
using tarnwick::testing::WatchedNetwork;

// Each pair of conditionals sums to one, as loading demands. For the result y the unnormalised
// products are 0.6 * 0.1 = 0.06 for A and 0.4 * 0.7 = 0.28 for N, the figures most tests below
// build on.
const char* const kExample =
    "H = \"Kind\" A, N\n"
    "T1 = \"Starts with a digit\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";

// The confidence level in the form inference evaluates it.
double Confidence(double product, double others) {
    // The guard keeps a zero product from becoming a divisor; 0 / 0 would give NaN. Otherwise 0.06
    // against 0.28 gives 1 / (1 + 4.667), about 0.1765. The tests compare with EXPECT_EQ, so the
    // formula must keep this form: product / (product + others) is equal on paper but may round
    // differently in the last bit.
    return product == 0.0 ? 0.0 : 1.0 / (1.0 + others / product);
}

// Each test gets its own freshly loaded network, so the cache sizes it reads come from its own
// questions.
class Inference : public ::testing::Test {
  protected:
    void SetUp() override { m_network.Load(kExample); }
    WatchedNetwork m_network;
};

// One string of test results, one character per test, with the prior-times-conditional product it
// gives for each hypothesis state before normalising.
struct LevelCase {
    const char* results;
    double productA;
    double productN;
    // googletest finds this overload by argument-dependent lookup and prints the result string in
    // place of the raw bytes of the struct.
    friend void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.results; }
};

class ExampleLevels : public Inference, public ::testing::WithParamInterface<LevelCase> {};

// With two states, the "others" of one state is simply the product of the other, so the two
// products settle both confidence levels. EXPECT_EQ on doubles is deliberate: it allows no
// rounding difference, which EXPECT_DOUBLE_EQ would.
TEST_P(ExampleLevels, AreTheNormalisedProductsToTheBit) {
    const LevelCase& level = GetParam();
    EXPECT_EQ(level.productA, m_network.GetInference().GetProduct(level.results, "H=A"));
    EXPECT_EQ(level.productN, m_network.GetInference().GetProduct(level.results, "H=N"));
    EXPECT_EQ(Confidence(level.productA, level.productN),
              m_network.GetInference().GetConfidenceLevel("H=A", level.results));
    EXPECT_EQ(Confidence(level.productN, level.productA),
              m_network.GetInference().GetConfidenceLevel("H=N", level.results));
}

// The expected products are written as multiplications, not as rounded decimals, so they carry the
// same rounding as the code under test. The dash marks an unobserved test and contributes no
// factor: the products are the bare priors, and A gets 1 / (1 + 0.4 / 0.6), about 0.6.
INSTANTIATE_TEST_SUITE_P(Results, ExampleLevels,
                         ::testing::Values(LevelCase{"y", 0.6 * 0.1, 0.4 * 0.7},
                                           LevelCase{"n", 0.6 * 0.9, 0.4 * 0.3},
                                           LevelCase{"-", 0.6, 0.4}));

// An independent check of the formula shared with the tests above: 0.06 / 0.34 is about 0.1765 and
// 0.54 / 0.66 about 0.8182. The tolerance is half a unit in the fourth decimal, the precision of
// the written figures.
TEST_F(Inference, ExampleLevelsAreAboutTheDocumentedFigures) {
    EXPECT_NEAR(0.1765, m_network.GetInference().GetConfidenceLevel("H=A", "y"), 5e-5);
    EXPECT_NEAR(0.8235, m_network.GetInference().GetConfidenceLevel("H=N", "y"), 5e-5);
    EXPECT_NEAR(0.8182, m_network.GetInference().GetConfidenceLevel("H=A", "n"), 5e-5);
    EXPECT_NEAR(0.1818, m_network.GetInference().GetConfidenceLevel("H=N", "n"), 5e-5);
}

struct QuestionCase {
    // Becomes the suffix of the test name, so it must be unique in the suite and made of letters,
    // digits or underscores.
    const char* name;
    const char* condition;
    const char* results;
    std::string message;
    friend void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }
};

class RefusedQuestion : public Inference, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(RefusedQuestion, TrapsAndLeavesTheCachesAlone) {
    // One good question first, so that both caches hold something. With empty caches, a refusal
    // that wrongly cleared them would go unnoticed.
    m_network.GetInference().GetConfidenceLevel("H=A", "y");
    const std::int32_t confidences = m_network.GetInference().ConfidenceCacheSize();
    const std::int32_t products = m_network.GetInference().ProductCacheSize();
    const QuestionCase& question = GetParam();
    EXPECT_TRUE(Traps(question.message, [&] {
        m_network.GetInference().GetConfidenceLevel(question.condition, question.results);
    }));
    // Equal sizes mean that the refused question neither left a partial entry behind nor emptied a
    // cache.
    EXPECT_EQ(confidences, m_network.GetInference().ConfidenceCacheSize());
    EXPECT_EQ(products, m_network.GetInference().ProductCacheSize());
}

// The cases also fix the order of the checks: LengthBeforeCondition is wrong in both arguments and
// is refused for its length. The last case shows that the product of the state asked about comes
// first, since the message names H=N although A is declared before it.
INSTANTIATE_TEST_SUITE_P(
    Questions, RefusedQuestion,
    ::testing::Values(
        QuestionCase{"EmptyResults", "H=A", "",
                     "Expected 1 test results but got 0. Test results:\n"},
        QuestionCase{"LongResults", "H=A", "yn",
                     "Expected 1 test results but got 2. Test results:\nyn"},
        QuestionCase{"LengthBeforeCondition", "A", "",
                     "Expected 1 test results but got 0. Test results:\n"},
        QuestionCase{"ConditionWithoutPrefix", "A", "y", "Hypothesis must start with H="},
        QuestionCase{"UnknownCondition", "H=Z", "y", "Given hypothesis does not exist: H=Z"},
        QuestionCase{"UnknownResult", "H=A", "z", "Test: T1 does not contain state: T1=z|H=A"},
        QuestionCase{"UnknownResultOfTheOtherState", "H=N", "z",
                     "Test: T1 does not contain state: T1=z|H=N"}),
    [](const auto& info) { return std::string(info.param.name); });

// An empty string is the right length for a network with no tests, so the trap comes from the
// hypothesis that was never loaded and not from the length.
TEST(InferenceWithoutNetwork, MeetsANullHypothesis) {
    WatchedNetwork network;
    EXPECT_TRUE(
        Traps("Pointer is NULL", [&] { network.GetInference().GetConfidenceLevel("H=A", ""); }));
}

// Declarations load without probabilities, so each lookup can be made to fail in turn. The same
// question is asked twice: it stops at the prior until the priors are set, and then at the
// conditional.
TEST(InferenceWithoutProbabilities, TrapsForThePriorFirstThenTheConditional) {
    WatchedNetwork network;
    network.Load("H = \"Kind\" A, N\nT1 = \"Starts with a digit\" y, n\n");
    EXPECT_TRUE(Traps("Hypothesis does not contain state: H=A",
                      [&] { network.GetInference().GetConfidenceLevel("H=A", "y"); }));
    network.SetProbability("H=A", 0.6);
    network.SetProbability("H=N", 0.4);
    EXPECT_TRUE(Traps("Test: T1 does not contain state: T1=y|H=A",
                      [&] { network.GetInference().GetConfidenceLevel("H=A", "y"); }));
    // The dash skips T1, so its unset conditionals are not needed and the priors alone answer.
    EXPECT_EQ(1.0 / (1.0 + 0.4 / 0.6), network.GetInference().GetConfidenceLevel("H=A", "-"));
}

// Both ends of the range are tested: B has product 0 and takes the zero branch, while A has others
// = 0 and gives 1 / (1 + 0 / 0.5), exactly 1. Equal conditionals keep the outcome the same for
// every result string.
TEST(InferenceZeroPrior, GivesZeroToItsStateAndOneToTheOnlyOtherPossible) {
    WatchedNetwork network;
    network.Load(
        "H = \"Kind\" A, B\nT1 = \"t\" y, n\nP(H=A) = 1\nP(H=B) = 0\n"
        "P(T1=y|H=A) = 0.5\nP(T1=n|H=A) = 0.5\nP(T1=y|H=B) = 0.5\nP(T1=n|H=B) = 0.5\n");
    for (const char* results : {"y", "n", "-"}) {
        EXPECT_EQ(0.0, network.GetInference().GetConfidenceLevel("H=B", results)) << results;
        EXPECT_EQ(1.0, network.GetInference().GetConfidenceLevel("H=A", results)) << results;
    }
}

TEST_F(Inference, ARepeatedQuestionIsAnsweredFromTheCache) {
    const double first = m_network.GetInference().GetConfidenceLevel("H=A", "y");
    const std::int32_t confidences = m_network.GetInference().ConfidenceCacheSize();
    const std::int32_t products = m_network.GetInference().ProductCacheSize();
    // One confidence but two products are stored, because normalising H=A also needs the product
    // of H=N.
    EXPECT_EQ(1, confidences);
    EXPECT_EQ(2, products);
    EXPECT_EQ(first, m_network.GetInference().GetConfidenceLevel("H=A", "y"));
    // Unchanged sizes on the repeat show that no second entry is made for the same question.
    EXPECT_EQ(confidences, m_network.GetInference().ConfidenceCacheSize());
    EXPECT_EQ(products, m_network.GetInference().ProductCacheSize());
}

TEST_F(Inference, LoadingEmptiesBothCaches) {
    m_network.GetInference().GetConfidenceLevel("H=A", "y");
    m_network.GetInference().GetConfidenceLevel("H=N", "n");
    // Without these assertions the zero sizes after the second load would prove nothing, as the
    // caches might never have been filled.
    ASSERT_GT(m_network.GetInference().ConfidenceCacheSize(), 0);
    ASSERT_GT(m_network.GetInference().ProductCacheSize(), 0);
    // The same states and tests with new numbers, so the question asked before loading is valid
    // again but has another answer: 0.1 against 0.3 gives about 0.25, where a stale entry would
    // give about 0.1765.
    m_network.Load(
        "H = \"Kind\" A, N\nT1 = \"Starts with a digit\" y, n\nP(H=A) = 0.5\nP(H=N) = 0.5\n"
        "P(T1=y|H=A) = 0.2\nP(T1=n|H=A) = 0.8\nP(T1=y|H=N) = 0.6\nP(T1=n|H=N) = 0.4\n");
    // The sizes must be read before the next question, which fills the caches again.
    EXPECT_EQ(0, m_network.GetInference().ConfidenceCacheSize());
    EXPECT_EQ(0, m_network.GetInference().ProductCacheSize());
    EXPECT_EQ(Confidence(0.5 * 0.2, 0.5 * 0.6),
              m_network.GetInference().GetConfidenceLevel("H=A", "y"));
}

// Seven tests of two states each: 3^7 distinct test-result strings, far more than the caches
// hold.
class WideNetwork : public ::testing::Test {
  protected:
    // The seven tests are alike: 0.25 and 0.75 under A, 0.5 and 0.5 under B. Under A a product
    // therefore depends on which results were seen, under B on how many were observed.
    static std::string Definition() {
        std::string text = "H = \"Kind\" A, B\nP(H=A) = 0.3\nP(H=B) = 0.7\n";
        for (int t = 1; t <= kTests; ++t) {
            const std::string tag = "T" + std::to_string(t);
            text += tag + " = \"test\" 0, 1\n";
            text += "P(" + tag + "=0|H=A) = 0.25\nP(" + tag + "=1|H=A) = 0.75\n";
            text += "P(" + tag + "=0|H=B) = 0.5\nP(" + tag + "=1|H=B) = 0.5\n";
        }
        return text;
    }

    // The n-th test-result string, counting in base three over 0, 1 and -.
    static std::string Results(int n) {
        // The lowest digit comes first, one per test. For n = 97 the remainders are 1, 2, 1, 0, 1,
        // 0, 0, which gives "1-10100". Strings are distinct for n below 3^7 = 2187; from there on
        // they repeat, and the cache counts below would no longer hold.
        std::string results;
        for (int t = 0; t < kTests; ++t, n /= 3) {
            results += "01-"[n % 3];
        }
        return results;
    }

    void SetUp() override {
        m_network.Load(Definition());
        m_fresh.Load(Definition());
    }

    // The same question asked of a network whose caches hold nothing else.
    double Fresh(const std::string& results) {
        // Loading empties the caches, so the answer is calculated anew each time and can stand as
        // the reference for one that may be cached.
        m_fresh.Load(Definition());
        return m_fresh.GetInference().GetConfidenceLevel("H=A", results);
    }

    // Sets both the number of declared tests and the length of the result strings. The two must
    // agree, or questions are refused for their length.
    static constexpr int kTests = 7;
    WatchedNetwork m_network;
    WatchedNetwork m_fresh;
};

TEST_F(WideNetwork, ConfidenceCacheStopsGrowingAt997) {
    // Distinct strings with one fixed condition, so each question adds one entry and the count
    // reaches 997 exactly.
    for (int n = 0; n < 997; ++n) {
        m_network.GetInference().GetConfidenceLevel("H=A", Results(n));
    }
    EXPECT_EQ(997, m_network.GetInference().ConfidenceCacheSize());
    // Eight new questions against the full cache: each must still get the right answer, and the
    // size must not move.
    for (int n = 997; n < 1005; ++n) {
        EXPECT_EQ(Fresh(Results(n)),
                  m_network.GetInference().GetConfidenceLevel("H=A", Results(n)));
        EXPECT_EQ(997, m_network.GetInference().ConfidenceCacheSize());
    }
    // Question 5 was already asked during filling, so it must still be answered correctly once the
    // cache is full.
    EXPECT_EQ(Fresh(Results(5)), m_network.GetInference().GetConfidenceLevel("H=A", Results(5)));
    EXPECT_EQ(997, m_network.GetInference().ConfidenceCacheSize());
}

// Unlike the confidence cache, which stays full, this one starts over. GetProduct is called
// directly because a confidence question would store the products of both states and upset the
// count.
TEST_F(WideNetwork, ProductCacheEmptiesItselfInsteadOfStoringThe98th) {
    for (int n = 0; n < 97; ++n) {
        m_network.GetInference().GetProduct(Results(n), "H=B");
    }
    EXPECT_EQ(97, m_network.GetInference().ProductCacheSize());
    // Asked before among the first 97, so a full cache answers it without being emptied; an unseen
    // string is what triggers that.
    const double cached = m_network.GetInference().GetProduct(Results(3), "H=B");
    EXPECT_EQ(97, m_network.GetInference().ProductCacheSize());
    EXPECT_EQ(m_fresh.GetInference().GetProduct(Results(3), "H=B"), cached);

    EXPECT_EQ(m_fresh.GetInference().GetProduct(Results(97), "H=B"),
              m_network.GetInference().GetProduct(Results(97), "H=B"));
    // Zero, not one: the product that found the cache full is returned but not stored itself. The
    // next new product, below, is the first entry again.
    EXPECT_EQ(0, m_network.GetInference().ProductCacheSize());
    m_network.GetInference().GetProduct(Results(98), "H=B");
    EXPECT_EQ(1, m_network.GetInference().ProductCacheSize());
}

TEST_F(WideNetwork, ProductsMultiplyThePriorByEveryObservedResultInOrder) {
    // T1=0 and T3=1 are observed, the five dashes add no factor, and the prior leads: 0.3 * 0.25 *
    // 0.75 = 0.05625.
    EXPECT_EQ(0.3 * 0.25 * 0.75, m_network.GetInference().GetProduct("0-1----", "H=A"));
    EXPECT_EQ(0.7 * 0.5 * 0.5 * 0.5 * 0.5 * 0.5 * 0.5 * 0.5,
              m_network.GetInference().GetProduct("0101010", "H=B"));
    // GetProduct checks the length on its own, so a direct caller gets the same refusal as one who
    // goes through GetConfidenceLevel.
    const auto outcome = CatchTrap([&] { m_network.GetInference().GetProduct("0", "H=A"); });
    EXPECT_EQ("Expected 7 test results but got 1. Test results:\n0", outcome.message);
    // A condition outside the hypothesis is looked up by its prior's key.
    const auto unknown = CatchTrap([&] { m_network.GetInference().GetProduct("0101010", "H=Z"); });
    // The wording differs from GetConfidenceLevel, which refuses an unknown state with "Given
    // hypothesis does not exist" before any product is sought.
    EXPECT_EQ("Hypothesis does not contain state: H=Z", unknown.message);
}

}  // namespace

namespace {

// One way of changing a probability, with the product the question y must give for H=A afterwards.
struct ChangeCase {
    const char* name;
    std::function<void(NaiveBayesNet&)> change;
    double productA;  // of the string y, afterwards
    friend void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }
};

class ChangedProbability : public Inference, public ::testing::WithParamInterface<ChangeCase> {};

// Whatever changes a probability, the next question is answered from the new value: the
// node that holds it tells inference, which drops its index and both caches.
TEST_P(ChangedProbability, IsSeenByTheNextProduct) {
    // These two questions fill both caches with the old values, which the change must then make
    // unusable.
    EXPECT_EQ(0.6 * 0.1, m_network.GetInference().GetProduct("y", "H=A"));
    EXPECT_EQ(Confidence(0.6 * 0.1, 0.4 * 0.7),
              m_network.GetInference().GetConfidenceLevel("H=A", "y"));
    GetParam().change(m_network);
    // Read straight after the change, as the next question would fill the caches again.
    EXPECT_EQ(0, m_network.GetInference().ProductCacheSize());
    EXPECT_EQ(0, m_network.GetInference().ConfidenceCacheSize());
    EXPECT_EQ(GetParam().productA, m_network.GetInference().GetProduct("y", "H=A"));
    // The product of N stays 0.4 * 0.7 in each case, because the changes touch just values that
    // belong to A. With 0.2 for T1=y the level becomes 0.12 / 0.40, about 0.3.
    EXPECT_EQ(Confidence(GetParam().productA, 0.4 * 0.7),
              m_network.GetInference().GetConfidenceLevel("H=A", "y"));
}

// The cases reach a probability through the network, a test node found by position or by tag, and
// the hypothesis node. Single changes are accepted even when the sums move away from one, such as
// 0.2 + 0.9 for T1 under A.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedProbability,
    ::testing::Values(
        ChangeCase{"ThroughTheNetwork", [](NaiveBayesNet& n) { n.SetProbability("T1=y|H=A", 0.2); },
                   0.6 * 0.2},
        ChangeCase{"AtTheTestNode",
                   [](NaiveBayesNet& n) { n.TestAt(0).SetProbability("T1=y|H=A", 0.2); },
                   0.6 * 0.2},
        ChangeCase{"AtTheTestNodeByTag",
                   [](NaiveBayesNet& n) { n.GetTest("T1").SetProbability("T1=y|H=A", 0.3); },
                   0.6 * 0.3},
        ChangeCase{"AtTheHypothesisNode",
                   [](NaiveBayesNet& n) { n.GetHypothesis()->SetProbability("H=A", 0.5); },
                   0.5 * 0.1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Inference, AStateAddedToTheHypothesisIsAskedAbout) {
    // Asked before the state exists, so that an answer normalised over two states is in the cache.
    EXPECT_EQ(Confidence(0.6 * 0.1, 0.4 * 0.7),
              m_network.GetInference().GetConfidenceLevel("H=A", "y"));
    m_network.GetHypothesis()->AddState("Z");
    m_network.SetProbability("H=Z", 0.5);
    // Setting y is enough, since no question here asks about n.
    m_network.SetProbability("T1=y|H=Z", 0.5);
    // The other products are added in the order of the hypothesis states, A then N. Z gets 0.25 /
    // (0.25 + 0.34), about 0.4237.
    EXPECT_EQ(Confidence(0.5 * 0.5, 0.6 * 0.1 + 0.4 * 0.7),
              m_network.GetInference().GetConfidenceLevel("H=Z", "y"));
    // The earlier answer must change too: A now shares with N and Z, 0.06 / 0.59, about 0.1017
    // instead of 0.1765.
    EXPECT_EQ(Confidence(0.6 * 0.1, 0.4 * 0.7 + 0.5 * 0.5),
              m_network.GetInference().GetConfidenceLevel("H=A", "y"));
}

}  // namespace
