// The network model: nodes with their states and probabilities, keys, and the consistency
// checks, with the messages of every misuse.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "Bulwark/Traps.h"
#include "network/BayesTest.h"
#include "network/Hypothesis.h"
#include "network/NaiveBayesNet.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::BayesTest;
using tarnwick::CheckedNew;
using tarnwick::Hypothesis;
using tarnwick::NaiveBayesNet;
using tarnwick::Ptr;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::CatchTrap;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::Traps;
using tarnwick::testing::TrapsWith;

// Copies the list in its own order into standard strings, so one EXPECT_EQ compares the whole
// list, order included, and prints both sides when they differ.
std::vector<std::string> Texts(const Vector<String>& strings) {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < strings.Size(); ++i) {
        texts.push_back(strings.At(i).Std());
    }
    return texts;
}

// The hypothesis Kind with the states A and N and the test T1 with the states y and n, built
// node by node, without probabilities.
class Nodes : public ::testing::Test {
  protected:
    // m_test takes the address of m_hypothesis, so the hypothesis must stay declared before it:
    // members are built in declaration order and destroyed in reverse. The states are added after
    // m_test exists, yet its keys include them, so a test reads its hypothesis's states when asked
    // rather than copying them at construction.
    Nodes() : m_hypothesis("Kind"), m_test("T1", "Starts with a digit", &m_hypothesis) {
        m_hypothesis.AddState("A");
        m_hypothesis.AddState("N");
        m_test.AddState("y");
        m_test.AddState("n");
    }

    // The first letter of each parameter is the hypothesis state and the second the result, so ay
    // goes to T1=y|H=A. The pairs that must sum to one are (ay, an) and (ny, nn), since Check sums
    // over the results of one condition.
    void SetConditionals(double ay, double an, double ny, double nn) {
        m_test.SetProbability("T1=y|H=A", ay);
        m_test.SetProbability("T1=n|H=A", an);
        m_test.SetProbability("T1=y|H=N", ny);
        m_test.SetProbability("T1=n|H=N", nn);
    }

    Hypothesis m_hypothesis;
    BayesTest m_test;
};

struct NodeTrapCase {
    const char* name;
    std::function<void(Hypothesis&, BayesTest&)> misuse;
    // The two texts differ just where a number is written: the console shows 0.9998 where the
    // trap's message shows 0.999800. Without a number, or with nan, they are alike and message
    // stays null.
    const char* console;
    const char* message;  // null: as on the console
    friend void PrintTo(const NodeTrapCase& c, std::ostream* out) { *out << c.name; }
};

// WithParamInterface adds the parameter alone. TestWithParam would bring a second ::testing::Test
// base beside the one Nodes already has. Each case thus gets freshly built nodes without
// probabilities.
class NodeTraps : public Nodes, public ::testing::WithParamInterface<NodeTrapCase> {};

TEST_P(NodeTraps, ReportTheMisuse) {
    const NodeTrapCase& misuse = GetParam();
    const std::string message = misuse.message != nullptr ? misuse.message : misuse.console;
    // The trap's message goes first and the console text second. The lambda hands the fixture's
    // own nodes to the case, which changes them freely because the next case has new ones.
    EXPECT_TRUE(TrapsWith(message, misuse.console, [&] { misuse.misuse(m_hypothesis, m_test); }));
}

// Every ordered comparison with NaN is false, so a range check that only asks whether a value is
// below 0 or above 1 would let it through. The case that uses this constant holds the check to
// refusing it.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Misuses, NodeTraps,
    ::testing::Values(
        NodeTrapCase{"HypothesisDuplicateState", [](Hypothesis& h, BayesTest&) { h.AddState("A"); },
                     "Cannot add in node duplicate value: A", nullptr},
        NodeTrapCase{"HypothesisReservedState", [](Hypothesis& h, BayesTest&) { h.AddState("-"); },
                     "Value - is reserved, cannot add it in hypothesis", nullptr},
        NodeTrapCase{"TestDuplicateState", [](Hypothesis&, BayesTest& t) { t.AddState("n"); },
                     "Cannot add in node duplicate value: n", nullptr},
        NodeTrapCase{"TestReservedState", [](Hypothesis&, BayesTest& t) { t.AddState("-"); },
                     "Value - is reserved, cannot add it in node: T1", nullptr},
        NodeTrapCase{"PriorJustAboveOne",
                     [](Hypothesis& h, BayesTest&) { h.SetProbability("H=A", 1.0000001); },
                     "Probability must be in range [0,1] but it is: 1",
                     "Probability must be in range [0,1] but it is: 1.000000"},
        NodeTrapCase{"PriorJustBelowZero",
                     [](Hypothesis& h, BayesTest&) { h.SetProbability("H=A", -0.0000001); },
                     "Probability must be in range [0,1] but it is: -1e-07",
                     "Probability must be in range [0,1] but it is: -0.000000"},
        NodeTrapCase{"ConditionalNotANumber",
                     [](Hypothesis&, BayesTest& t) { t.SetProbability("T1=y|H=A", kNaN); },
                     "Probability must be in range [0,1] but it is: nan", nullptr},
        NodeTrapCase{"ConditionalAboveOne",
                     [](Hypothesis&, BayesTest& t) { t.SetProbability("T1=y|H=A", 1.5); },
                     "Probability must be in range [0,1] but it is: 1.5",
                     "Probability must be in range [0,1] but it is: 1.500000"},
        NodeTrapCase{"MissingPrior", [](Hypothesis& h, BayesTest&) { h.GetProbability("H=Z"); },
                     "Hypothesis does not contain state: H=Z", nullptr},
        NodeTrapCase{"MissingConditional",
                     [](Hypothesis&, BayesTest& t) { t.GetProbability("T1=z|H=A"); },
                     "Test: T1 does not contain state: T1=z|H=A", nullptr},
        NodeTrapCase{"HypothesisCheckWithoutPriors", [](Hypothesis& h, BayesTest&) { h.Check(); },
                     "Hypothesis does not contain state: H=A", nullptr},
        NodeTrapCase{"PriorsSummingTooLittle",
                     [](Hypothesis& h, BayesTest&) {
                         // 0.5 + 0.4998 = 0.9998 falls just short of the tolerance, while the
                         // passing test further down accepts a sum of 0.9999. Both priors must be
                         // set, or Check would stop at the missing one instead of at the sum.
                         h.SetProbability("H=A", 0.5);
                         h.SetProbability("H=N", 0.4998);
                         h.Check();
                     },
                     "Probabilities for hypothesis sum up to: 0.9998",
                     "Probabilities for hypothesis sum up to: 0.999800"},
        NodeTrapCase{"TestCheckWithAMissingKey",
                     [](Hypothesis&, BayesTest& t) {
                         // The single probability already sums to 1.0, yet Check still traps on
                         // T1=n|H=A: a key that was not set is a fault and does not count as zero.
                         t.SetProbability("T1=y|H=A", 1.0);
                         t.Check();
                     },
                     "Test: T1 does not contain state: T1=n|H=A", nullptr},
        NodeTrapCase{"ConditionalsSummingTooLittle",
                     [](Hypothesis&, BayesTest& t) {
                         // Nothing is set for H=N, but the trap reports the sum 0.1 + 0.8 = 0.9
                         // for H=A. Check therefore judges the sum of one condition before it
                         // reads the keys of the next.
                         t.SetProbability("T1=y|H=A", 0.1);
                         t.SetProbability("T1=n|H=A", 0.8);
                         t.Check();
                     },
                     "Probabilities for: T1|H=A sum up to: 0.9",
                     "Probabilities for: T1|H=A sum up to: 0.900000"},
        NodeTrapCase{"SecondConditionFailing",
                     [](Hypothesis&, BayesTest& t) {
                         // H=A sums to 1.0 and passes, so that Check goes on to H=N, where 0.7 +
                         // 0.7 = 1.4 breaks the upper bound.
                         t.SetProbability("T1=y|H=A", 0.1);
                         t.SetProbability("T1=n|H=A", 0.9);
                         t.SetProbability("T1=y|H=N", 0.7);
                         t.SetProbability("T1=n|H=N", 0.7);
                         t.Check();
                     },
                     "Probabilities for: T1|H=N sum up to: 1.4",
                     "Probabilities for: T1|H=N sum up to: 1.400000"},
        NodeTrapCase{"TestWithoutStates",
                     [](Hypothesis& h, BayesTest&) {
                         // With no states there are no keys to miss; the empty sum is 0 and fails
                         // for the first condition, H=A.
                         BayesTest empty("T2", "Empty", &h);
                         empty.Check();
                     },
                     "Probabilities for: T2|H=A sum up to: 0",
                     "Probabilities for: T2|H=A sum up to: 0.000000"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Nodes, ProbabilitiesAreStoredAndOverwritten) {
    m_hypothesis.SetProbability("H=A", 0.3);
    // The second call must replace 0.3. If the first value stayed, the priors would sum to 0.6 and
    // the Check below would trap.
    m_hypothesis.SetProbability("H=A", 0.7);
    m_hypothesis.SetProbability("H=N", 0.3);
    EXPECT_EQ(0.7, m_hypothesis.GetProbability("H=A"));
    EXPECT_TRUE(RunsQuietly([&] { m_hypothesis.Check(); }));
    // 0 and 1 are themselves legal probabilities, as the range includes both ends.
    m_hypothesis.SetProbability("H=A", 1.0);
    m_hypothesis.SetProbability("H=N", 0.0);
    m_hypothesis.SetProbability("H=Z", 0.2);  // not a state: stored, never summed
    EXPECT_EQ(0.2, m_hypothesis.GetProbability("H=Z"));
    // If H=Z were summed, the total would be 1.2 and this Check would trap.
    EXPECT_TRUE(RunsQuietly([&] { m_hypothesis.Check(); }));
}

TEST_F(Nodes, SumsPassWithinTheirBoundsInclusive) {
    // 1.0001 - 0.5 is exact, so the second sum is the upper bound itself.
    for (const double other : {0.49995, 1.0001 - 0.5}) {
        m_hypothesis.SetProbability("H=A", 0.5);
        m_hypothesis.SetProbability("H=N", other);
        EXPECT_TRUE(RunsQuietly([&] { m_hypothesis.Check(); })) << other;
    }
    // A single state leaves nothing to round: the sum is the literal 0.9999 itself, so this meets
    // the lower bound exactly, as the loop above meets the upper one.
    Hypothesis single("One");
    single.AddState("S");
    single.SetProbability("H=S", 0.9999);
    EXPECT_TRUE(RunsQuietly([&] { single.Check(); }));
    SetConditionals(0.1, 0.9, 0.7, 0.3);
    EXPECT_TRUE(RunsQuietly([&] { m_test.Check(); }));
}

TEST_F(Nodes, KeysPutTheConditionLast) {
    // MakeKey takes the condition first but writes it after the bar.
    EXPECT_EQ("T1=y|H=A", m_test.MakeKey("H=A", "y").Std());
    // The nothrow new yields null when memory runs out, so the pointer passes through CheckedNew
    // before AutoPtr receives it.
    AutoPtr<Vector<String>> keys(CheckedNew(new (std::nothrow) Vector<String>()));
    // CollectKeys fills the caller's vector, with the states as the outer loop and the conditions
    // as the inner one, each in the order they were added.
    m_test.CollectKeys(keys);
    EXPECT_EQ((std::vector<std::string>{"T1=y|H=A", "T1=y|H=N", "T1=n|H=A", "T1=n|H=N"}),
              Texts(*keys));
    AutoPtr<Vector<String>> conditions(CheckedNew(new (std::nothrow) Vector<String>()));
    m_hypothesis.GetConditions(conditions);
    EXPECT_EQ((std::vector<std::string>{"H=A", "H=N"}), Texts(*conditions));
    EXPECT_EQ("T1", m_test.GetTag().Std());
    EXPECT_EQ("Starts with a digit", m_test.GetLabel().Std());
    EXPECT_EQ((std::vector<std::string>{"y", "n"}), Texts(m_test.States()));
}

TEST(BayesTest, RefusesAMissingOrDeadHypothesis) {
    const std::string message = "BayesTest cannot be initialized with NULL hypothesis";
    EXPECT_TRUE(Traps(message, [] { BayesTest("T1", "label", Ptr<Hypothesis>()); }));
    // The handle outlives its object here: after the delete it must count as NULL and give the
    // same message as the empty handle above, so the constructor has to notice that the hypothesis
    // is gone.
    Ptr<Hypothesis> dead(CheckedNew(new (std::nothrow) Hypothesis("Kind")));
    delete dead.Get();
    EXPECT_TRUE(Traps(message, [&] { BayesTest("T1", "label", dead); }));
}

TEST(NodeNames, EachClassNamesItself) {
    Hypothesis hypothesis("Kind");
    EXPECT_EQ("Hypothesis", hypothesis.GetTypeName().Std());
    // Even a test made only to ask its type name needs a live hypothesis, because the constructor
    // refuses a missing one.
    EXPECT_EQ("BayesTest", BayesTest("T1", "", &hypothesis).GetTypeName().Std());
    EXPECT_EQ("NaiveBayesNet", NaiveBayesNet().GetTypeName().Std());
}

TEST(NodeLocations, NameTheClassThatFoundTheFault) {
    Hypothesis hypothesis("Kind");
    BayesTest test("T1", "", &hypothesis);
    NaiveBayesNet network;
    // Each entry pairs a class name with a fault raised in that class: a prior not set, a
    // conditional not set, and a blank parameter name. The traps are caught while the vector is
    // being built.
    const std::vector<std::pair<std::string, tarnwick::testing::TrapOutcome>> outcomes{
        {"Hypothesis", CatchTrap([&] { hypothesis.GetProbability("H=A"); })},
        {"BayesTest", CatchTrap([&] { test.GetProbability("T1=y|H=A"); })},
        {"NaiveBayesNet", CatchTrap([&] { network.AddParameter("", 1.0); })}};
    for (const auto& [unit, outcome] : outcomes) {
        // rfind with position 0 can match only at the start, so this is a prefix test. The line
        // number behind the prefix is left open, so moving code inside the class does not break
        // the test.
        EXPECT_EQ(0u, outcome.location.rfind("File: " + unit + ", Line: ", 0)) << outcome.location;
    }
}

// An example network loaded from its definition.
class Network : public ::testing::Test {
  protected:
    // The definition declares states but no probabilities, so tests that need values set them
    // first, and Check has a fault to find. T2 has three states against T1's two, which shows up
    // code that assumes equal counts.
    void SetUp() override {
        m_network.Load(
            "H = \"Kind\" A, N\n"
            "T1 = \"Starts with a digit\" y, n\n"
            "T2 = \"Has a dot\" d, e, f\n");
    }
    NaiveBayesNet m_network;
};

TEST_F(Network, ListsConditionsTagsAndKeysInOrder) {
    EXPECT_EQ((std::vector<std::string>{"H=A", "H=N"}),
              Texts(*m_network.GetHypothesisConditions()));
    AutoPtr<Vector<String>> tags(m_network.GetTestTags());
    EXPECT_EQ((std::vector<std::string>{"T1", "T2"}), Texts(*tags));
    // Keys run by test, then state, then condition: 2 x 2 for T1 and 3 x 2 for T2, ten in all.
    AutoPtr<Vector<String>> keys(m_network.GetTestKeys());
    EXPECT_EQ(
        (std::vector<std::string>{"T1=y|H=A", "T1=y|H=N", "T1=n|H=A", "T1=n|H=N", "T2=d|H=A",
                                  "T2=d|H=N", "T2=e|H=A", "T2=e|H=N", "T2=f|H=A", "T2=f|H=N"}),
        Texts(*keys));
}

TEST_F(Network, SendsKeysToTheirNodes) {
    m_network.SetProbability("H=A", 0.6);
    m_network.SetProbability("T2=e|H=N", 0.25);
    // Reading the value from the node itself proves that the network passed the key on; reading it
    // through the network afterwards proves that both directions choose the same node.
    EXPECT_EQ(0.6, m_network.GetHypothesis()->GetProbability("H=A"));
    EXPECT_EQ(0.25, m_network.GetTest("T2").GetProbability("T2=e|H=N"));
    EXPECT_EQ(0.25, m_network.GetProbability("T2=e|H=N"));
    EXPECT_EQ("T2", m_network.GetTestTag("T2=e|H=N").Std());
}

TEST_F(Network, RefusesKeysOfUnknownTests) {
    const std::string message = "NaiveBayesNet does not contain test with tag: T9";
    EXPECT_TRUE(Traps(message, [&] { m_network.GetProbability("T9=y|H=A"); }));
    EXPECT_TRUE(Traps(message, [&] { m_network.SetProbability("T9=y|H=A", 0.5); }));
    // The tag is all the text before the first equals sign. In T1|H=A that sign belongs to the
    // condition, so the tag looked up is T1|H.
    EXPECT_TRUE(Traps("NaiveBayesNet does not contain test with tag: T1|H",
                      [&] { m_network.GetProbability("T1|H=A"); }));
    // Without any equals sign the tag cannot be cut off, so the String trap comes before a test is
    // looked for.
    EXPECT_TRUE(
        Traps("String: T1|HA does not contain: =", [&] { m_network.GetProbability("T1|HA"); }));
}

TEST_F(Network, ParametersNeedANameAndKeepItUntrimmed) {
    m_network.AddParameter(" MinLength", 3.0);
    // The same name again replaces the value, so the size stays 1 and the value becomes 4. The
    // leading space is part of the name and is needed to find it.
    m_network.AddParameter(" MinLength", 4.0);
    EXPECT_EQ(1, m_network.Parameters().Size());
    EXPECT_EQ(4.0, m_network.Parameters().Get(" MinLength").m_value);
    // A name of nothing but white space counts as blank, and the refusal leaves the table as it
    // was.
    EXPECT_TRUE(Traps("Cannot add blank parameter", [&] { m_network.AddParameter(" \t", 1.0); }));
    EXPECT_EQ(1, m_network.Parameters().Size());
}

TEST_F(Network, CheckWrapsTheFirstFaultItFinds) {
    const auto outcome = CatchTrap([&] { m_network.Check(); });
    EXPECT_EQ("NaiveBayesNet check failed:\nHypothesis does not contain state: H=A",
              outcome.message);
    // The inner trap writes its text to the console before Check wraps it, so the fault appears
    // twice there, but once in the message of the trap that reaches the caller.
    EXPECT_EQ(
        "Hypothesis does not contain state: H=A\n"
        "NaiveBayesNet check failed:\nHypothesis does not contain state: H=A\n",
        outcome.err);
}

TEST(NetworkCheck, AnEmptyNetworkHasNotBeenInitialized) {
    NaiveBayesNet network;
    const auto outcome = CatchTrap([&] { network.Check(); });
    EXPECT_EQ("NaiveBayesNet check failed:\nNetwork has not been initialized yet", outcome.message);
    EXPECT_EQ(
        "Network has not been initialized yet\n"
        "NaiveBayesNet check failed:\nNetwork has not been initialized yet\n",
        outcome.err);
    EXPECT_EQ(0u, outcome.location.rfind("File: NaiveBayesNet, Line: ", 0));
    // Only Check reports the uninitialised network in words. These calls go straight to the
    // hypothesis, which is not there, and fail on the null pointer.
    EXPECT_TRUE(Traps("Pointer is NULL", [&] { network.GetProbability("H=A"); }));
    EXPECT_TRUE(Traps("Pointer is NULL", [&] { network.GetHypothesisConditions(); }));
}

}  // namespace
