// Loading network definitions: the line kinds, the equivalent layouts, every refused text
// with its message, and what a failed load leaves behind.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Bulwark/Traps.h"
#include "network/NaiveBayesNet.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::NaiveBayesNet;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::CatchTrap;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::Traps;
using tarnwick::testing::TrapsWith;

// Kept apart from the probabilities so that the cases below can change, repeat or leave out either
// half. These are std::string objects so that they can be joined with +, and they must be defined
// before kExample, which is built from them.
const std::string kDeclarations =
    "H = \"Kind\" A, N\n"
    "T1 = \"Starts with a digit\" y, n\n";

const std::string kProbabilities =
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";

const std::string kExample =
    "# The example network\nPARAMETER MinLength = 3\n" + kDeclarations + kProbabilities;

// Adds no quoting, so an empty state shows as two commas in a row: A, an empty state and N give
// "A,,N".
std::string Join(const Vector<String>& strings) {
    std::string text;
    for (std::int32_t i = 0; i < strings.Size(); ++i) {
        text += (i > 0 ? "," : "") + strings.At(i).Std();
    }
    return text;
}

// The shape of a network: the hypothesis and every test, in order, with labels and states.
std::string Shape(NaiveBayesNet& network) {
    // A refused load can leave the network without a hypothesis, and following the pointer then
    // traps. Tests are not looked at in that case, so this answer says nothing about them.
    if (!network.GetHypothesis().IsAlive()) {
        return "no hypothesis";
    }
    std::string shape = network.GetHypothesis()->GetName().Std() + "[" +
                        Join(network.GetHypothesis()->States()) + "]";
    // The tags come in the order of the tests, so the text also shows a change of order.
    AutoPtr<Vector<String>> tags(network.GetTestTags());
    for (std::int32_t i = 0; i < tags->Size(); ++i) {
        tarnwick::BayesTest& test = network.GetTest(tags->At(i));
        shape += " " + test.GetTag().Std() + ":" + test.GetLabel().Std() + "[" +
                 Join(test.States()) + "]";
    }
    return shape;
}

// A namespace-scope string rather than a literal in each case: the refused cases keep its c_str()
// pointer, which stays valid as long as this string lives unchanged.
const std::string kExampleShape = "Kind[A,N] T1:Starts with a digit[y,n]";

// The search resumes behind the inserted text, so turning "\n" into "\r\n" does not meet its own
// line feed again and loop. The text to find must not be empty, since an empty string matches at
// every position and the loop would not end. When nothing matches, the text comes back unchanged,
// so a mistyped pattern quietly leaves a case testing the plain example.
std::string Replaced(std::string text, const std::string& what, const std::string& with) {
    for (std::size_t at = text.find(what); at != std::string::npos;
         at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

// The probabilities are compared exactly: a text such as 0.6 must give the same double as the
// literal. One value is taken from each end of the probability lines and one from the parameter
// line, so each line kind is seen to arrive.
TEST(Loader, ReadsTheExampleDefinition) {
    NaiveBayesNet network;
    EXPECT_TRUE(RunsQuietly([&] { network.Load(kExample); }));
    EXPECT_EQ(kExampleShape, Shape(network));
    EXPECT_EQ(3.0, network.Parameters().Get("MinLength").m_value);
    EXPECT_EQ(0.6, network.GetProbability("H=A"));
    EXPECT_EQ(0.4, network.GetProbability("H=N"));
    EXPECT_EQ(0.1, network.GetProbability("T1=y|H=A"));
    EXPECT_EQ(0.3, network.GetProbability("T1=n|H=N"));
}

struct LayoutCase {
    const char* name;
    std::string text;
    friend void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }
};

class LoaderLayout : public ::testing::TestWithParam<LayoutCase> {};

// Each layout must give the shape and numbers of the plain example. The three probabilities are
// samples; the remaining ones are covered in part by the sums that loading checks.
TEST_P(LoaderLayout, GivesTheSameNetworkAndProbabilities) {
    NaiveBayesNet network;
    EXPECT_TRUE(RunsQuietly([&] { network.Load(GetParam().text); }));
    EXPECT_EQ(kExampleShape, Shape(network));
    EXPECT_EQ(0.6, network.GetProbability("H=A"));
    EXPECT_EQ(0.7, network.GetProbability("T1=y|H=N"));
    EXPECT_EQ(0.3, network.GetProbability("T1=n|H=N"));
}

// Two layouts rely on the numbers. In ParenthesesAroundAndAfterTheValue a value ends where its
// number ends, so 0.4)0.9 is 0.4, 0.7e is 0.7, and of 0.3 = 0.5 the first counts. In
// LaterProbabilityLinesWin the early P(H=A) = 0.1 is replaced by 0.6; had it stayed, the priors
// would sum to 0.5 and the load would be refused. AnyWordAfterH removes the usual H line, so that
// the hypothesis is declared once.
INSTANTIATE_TEST_SUITE_P(
    Layouts, LoaderLayout,
    ::testing::Values(
        LayoutCase{"LineFeeds", kExample},
        LayoutCase{"CarriageReturnLineFeeds", Replaced(kExample, "\n", "\r\n")},
        LayoutCase{"CarriageReturns", Replaced(kExample, "\n", "\r")},
        LayoutCase{"BlankAndIndentedLines",
                   "\n \t\n   # indented comment\n" + Replaced(kExample, "\n", "  \n\t") + "\n\n"},
        LayoutCase{"NoSpaces",
                   "H=\"Kind\"A,N\nT1=\"Starts with a digit\"y,n\n"
                   "P(H=A)=0.6\nP(H=N)=0.4\nP(T1=y|H=A)=0.1\nP(T1=n|H=A)=0.9\n"
                   "P(T1=y|H=N)=0.7\nP(T1=n|H=N)=0.3"},
        LayoutCase{"LabelAfterTheEqualsSign",
                   "H=Kind\"A,N\"\nT1=Starts with a digit\"y, n\"\n" + kProbabilities},
        LayoutCase{"QuoteAtTheEndOfTheLine",
                   "H = \"Kind\" A, N\"\nT1 = \"Starts with a digit\" y, n\"\n" + kProbabilities},
        LayoutCase{"TrailingCommaAndSpacedStates",
                   "H = \"Kind\" A , N ,\nT1 = \"Starts with a digit\" y ,n,\n" + kProbabilities},
        LayoutCase{"ParenthesesAroundAndAfterTheValue",
                   kDeclarations +
                       "P((H=A)) = 0.6 (a note)\nP(H=N) = 0.4)0.9\nP(T1=y|H=A)0.1=0.1\n"
                       "P(T1=n|H=A)=0.9(\nP(T1=y|H=N) =0.7e\nP(T1=n|H=N) = 0.3 = 0.5\n"},
        LayoutCase{"LaterProbabilityLinesWin",
                   kDeclarations + "P(H=A) = 0.1\nP(T1=y|H=N) = 0.2\n" + kProbabilities},
        LayoutCase{"AnyWordAfterH", "Hypothesis = \"Kind\" A, N\n" +
                                        Replaced(kDeclarations, "H = \"Kind\" A, N\n", "") +
                                        kProbabilities}),
    [](const auto& info) { return std::string(info.param.name); });

// The middle item is trimmed to nothing yet still counts as a state. A comma at the end of the
// line adds none, as TrailingCommaAndSpacedStates shows.
TEST(Loader, AnEmptyItemBetweenCommasIsAState) {
    NaiveBayesNet network;
    network.Load("H = \"Kind\" A, ,N\n");
    EXPECT_EQ("Kind[A,,N]", Shape(network));
}

// A text without any probability passes, whereas one that gives all but one is refused, as
// ProbabilityMissing shows. The second load reuses the network, so the missing T1 also shows that
// old tests go away.
TEST(Loader, DeclarationsAloneLoadWithoutSums) {
    NaiveBayesNet network;
    EXPECT_TRUE(RunsQuietly([&] { network.Load(kDeclarations); }));
    EXPECT_EQ(kExampleShape, Shape(network));
    EXPECT_TRUE(RunsQuietly([&] { network.Load("H = \"Kind\" A, N\n"); }));
    EXPECT_EQ("Kind[A,N]", Shape(network));
}

// The tags are chosen so that sorting would reverse them. The order matters beyond display,
// because a string of test results is matched to the tests by position.
TEST(Loader, TestsTakeTheOrderOfTheirLines) {
    NaiveBayesNet network;
    network.Load("H = \"K\" A\nZ9 = \"last tag first\" 0, 1\nA1 = \"first tag last\" x\n");
    EXPECT_EQ("K[A] Z9:last tag first[0,1] A1:first tag last[x]", Shape(network));
    EXPECT_EQ("Z9", network.TestAt(0).GetTag().Std());
}

// Blanks, tabs and the equals sign all separate tokens: the first line splits into PARAMETERS,
// Depth, 2.5 and ignored, and the fourth is not used. A value that is no number, like x, reads as
// 0. The H line is there because a text without a hypothesis is refused.
TEST(Loader, ParametersTakeTheSecondAndThirdTokens) {
    NaiveBayesNet network;
    network.Load("PARAMETERS\tDepth=2.5 ignored\nPARAMETER Weight = x\nH = \"K\" A\n");
    EXPECT_EQ(2.5, network.Parameters().Get("Depth").m_value);
    EXPECT_EQ(0.0, network.Parameters().Get("Weight").m_value);
}

// Parameters outlive a second load, so a caller who reuses a network still sees MinLength from the
// first text. The old tests do not: a key with T1 is refused by its tag.
TEST(Loader, ALaterTextReplacesHypothesisAndTestsButKeepsParameters) {
    NaiveBayesNet network;
    network.Load(kExample);
    network.Load("H = \"Colour\" R, G\nC = \"Red channel\" h, l\n");
    EXPECT_EQ("Colour[R,G] C:Red channel[h,l]", Shape(network));
    EXPECT_EQ(3.0, network.Parameters().Get("MinLength").m_value);
    EXPECT_TRUE(Traps("NaiveBayesNet does not contain test with tag: T1",
                      [&] { network.GetProbability("T1=y|H=A"); }));
}

// A text that must be refused, with both forms of its message and the state of the network
// afterwards.
struct RefusedCase {
    const char* name;
    std::string text;
    // Differs from the message where a number is shown: the console prints 1.5, the message
    // 1.500000.
    const char* console;
    const char* message;  // null: as on the console
    const char* shape;    // what the failed load leaves behind
    friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

class LoaderRefuses : public ::testing::TestWithParam<RefusedCase> {};

// A failed load is not undone. The old network is gone, and whatever was built from the new text
// before the refusal remains.
TEST_P(LoaderRefuses, WithItsMessageAndKeepsWhatWasBuilt) {
    const RefusedCase& refused = GetParam();
    NaiveBayesNet network;
    // Gives the network something to lose. If a refused load kept the old contents, the shape
    // would start with Old[X] and match none of the expected ones.
    network.Load("H = \"Old\" X\nOLD = \"old test\" o\n");
    // Most cases have the same text in both places, so a null message stands for the console text.
    const std::string message = refused.message != nullptr ? refused.message : refused.console;
    EXPECT_TRUE(TrapsWith(message, refused.console, [&] { network.Load(refused.text); }));
    EXPECT_EQ(refused.shape, Shape(network));
}

// The shape shows how far loading got: a second A is refused after the first was added, leaving
// Kind[A]. A line starting with P is taken as a probability, so the tag Pos ends in a bounds error
// on its tokens. Sums come last, priors before tests: 0.6 + 0.3 is reported although T1 is wrong
// too. A prior ahead of the H line meets the deleted hypothesis of the old network, hence "deleted
// object". Spaces inside the parentheses keep the value from being found under H=A.
INSTANTIATE_TEST_SUITE_P(
    Texts, LoaderRefuses,
    ::testing::Values(
        RefusedCase{"StatesWithoutQuotes", "H = A, N\n", "Wrong format in line:\nA, N", nullptr,
                    "no hypothesis"},
        RefusedCase{"EmptyLabel", "H = \"\" A, N\n", "Wrong format in line:\n\"\" A, N", nullptr,
                    "no hypothesis"},
        RefusedCase{"MissingClosingQuote", "H = \"Kind A, N\n",
                    "Wrong format in line:\n\"Kind A, N", nullptr, "no hypothesis"},
        RefusedCase{"TextAfterAThirdQuote", "H = \"Kind\" A, N\" x\n",
                    "Wrong format in line:\n\"Kind\" A, N\" x", nullptr, "no hypothesis"},
        RefusedCase{"TestWithoutQuotes", kDeclarations + "T2 = y, n\n",
                    "Wrong format in line:\ny, n", nullptr, kExampleShape.c_str()},
        RefusedCase{"NoHypothesisLine", "# nothing but a comment\n",
                    "Network must contain a hypothesis (H)", nullptr, "no hypothesis"},
        RefusedCase{"HypothesisWithoutEquals", "H \"Kind\" A\n",
                    "String: H \"Kind\" A does not contain: =", nullptr, "no hypothesis"},
        RefusedCase{"TestWithoutEquals", kDeclarations + "T2 \"x\" y\n",
                    "String: T2 \"x\" y does not contain: =", nullptr, kExampleShape.c_str()},
        RefusedCase{"ProbabilityWithoutEquals", kDeclarations + "P(H=A) 0.6\n",
                    "String:  0.6 does not contain: =", nullptr, kExampleShape.c_str()},
        RefusedCase{"ParameterWithoutValue", "PARAMETER MinLength\n",
                    "Index: 2 out of Vector bounds 0-1", nullptr, "no hypothesis"},
        RefusedCase{"ProbabilityWithoutValue", kDeclarations + "P(H=A)\n",
                    "Index: 2 out of Vector bounds 0-1", nullptr, kExampleShape.c_str()},
        RefusedCase{"TestTagStartingWithP", "H = \"Kind\" A\nPos = \"Position\" a, b\n",
                    "Index: 1 out of Vector bounds 0-0", nullptr, "Kind[A]"},
        RefusedCase{"BlankParameterName", "PARAMETER \v = 3\n", "Cannot add blank parameter",
                    nullptr, "no hypothesis"},
        RefusedCase{"ProbabilityAboveOne", kDeclarations + "P(H=A) = 1.5\n",
                    "Probability must be in range [0,1] but it is: 1.5",
                    "Probability must be in range [0,1] but it is: 1.500000",
                    kExampleShape.c_str()},
        RefusedCase{"ProbabilityNotANumber", kDeclarations + "P(T1=y|H=A) = nan\n",
                    "Probability must be in range [0,1] but it is: nan", nullptr,
                    kExampleShape.c_str()},
        RefusedCase{"ProbabilityOfAnUndeclaredTest", kDeclarations + "P(T9=y|H=A) = 0.5\n",
                    "NaiveBayesNet does not contain test with tag: T9", nullptr,
                    kExampleShape.c_str()},
        RefusedCase{"PriorBeforeTheHypothesisLine", "P(H=A) = 0.6\n" + kDeclarations,
                    "Tried to access deleted object", nullptr, "no hypothesis"},
        RefusedCase{
            "TestBeforeTheHypothesisLine", "T1 = \"Starts with a digit\" y, n\nH = \"Kind\" A, N\n",
            "BayesTest cannot be initialized with NULL hypothesis", nullptr, "no hypothesis"},
        RefusedCase{"DuplicateHypothesisState", "H = \"Kind\" A, A\n",
                    "Cannot add in node duplicate value: A", nullptr, "Kind[A]"},
        RefusedCase{"ReservedHypothesisState", "H = \"Kind\" A, -\n",
                    "Value - is reserved, cannot add it in hypothesis", nullptr, "Kind[A]"},
        RefusedCase{"ReservedTestState", kDeclarations + "T2 = \"Second\" a, -\n",
                    "Value - is reserved, cannot add it in node: T2", nullptr,
                    kExampleShape.c_str()},
        RefusedCase{"TwoTestsWithOneTag", kDeclarations + "T1 = \"Again\" a\n",
                    "HashTable cannot add duplicate key: T1", nullptr, kExampleShape.c_str()},
        RefusedCase{"ConditionalsNotSummingToOne",
                    kDeclarations + Replaced(kProbabilities, "T1=n|H=A) = 0.9", "T1=n|H=A) = 0.8"),
                    "Probabilities for: T1|H=A sum up to: 0.9",
                    "Probabilities for: T1|H=A sum up to: 0.900000", kExampleShape.c_str()},
        RefusedCase{"PriorsCheckedBeforeTests",
                    kDeclarations + Replaced(Replaced(kProbabilities, "H=N) = 0.4", "H=N) = 0.3"),
                                             "T1=n|H=A) = 0.9", "T1=n|H=A) = 0.8"),
                    "Probabilities for hypothesis sum up to: 0.9",
                    "Probabilities for hypothesis sum up to: 0.900000", kExampleShape.c_str()},
        RefusedCase{"PriorKeyWithSpaces",
                    kDeclarations + Replaced(kProbabilities, "P(H=A)", "P( H=A )"),
                    "Hypothesis does not contain state: H=A", nullptr, kExampleShape.c_str()},
        RefusedCase{"ProbabilityMissing",
                    kDeclarations + Replaced(kProbabilities, "P(T1=y|H=N) = 0.7\n", ""),
                    "Test: T1 does not contain state: T1=y|H=N", nullptr, kExampleShape.c_str()}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of PriorBeforeTheHypothesisLine: this network has never been loaded, so the
// pointer is null rather than left over from a deleted hypothesis, and the message differs.
TEST(Loader, APriorBeforeAnyHypothesisMeetsANullPointer) {
    NaiveBayesNet network;
    EXPECT_TRUE(Traps("Pointer is NULL", [&] { network.Load("P(H=A) = 0.6\n"); }));
}

// Checks the raw error output, including the final line feed.
TEST(Loader, WrongFormatShowsOnTwoLines) {
    NaiveBayesNet network;
    const auto outcome = CatchTrap([&] { network.Load("H = A, N\n"); });
    EXPECT_EQ("Wrong format in line:\nA, N\n", outcome.err);
    // rfind with position 0 can match just at the start, so this tests for the prefix and leaves
    // the line number open; edits to the network source do not break it.
    EXPECT_EQ(0u, outcome.location.rfind("File: NaiveBayesNet, Line: ", 0));
}

// A probability's text reads as atof reads it, bit for bit: every six-decimal value the
// trained file writes, and the forms beside the plain decimals.
TEST(Loader, ProbabilityNumbersReadAsAtofReadsThem) {
    // Compares the bytes of the two doubles because == is unsuitable at both ends: it calls 0 and
    // -0 equal, and it calls NaN unequal to itself, so the nan case could never pass.
    const auto same = [](const std::string& text) {
        const double expected = std::atof(text.c_str());
        const double read = NaiveBayesNet::NumberOf(text);
        return std::memcmp(&expected, &read, sizeof read) == 0;
    };
    // Counts in whole millionths, so no rounding error builds up as it would when adding 0.000001
    // each time. Both ends are included: 0 gives 0.000000 and 1000000 gives 1.000000.
    for (int millionths = 0; millionths <= 1000000; ++millionths) {
        char text[32];
        // The leading blank matches the text that follows the equals sign in "P(H=A) = 0.6". The
        // longest result is nine characters and a terminator, well within the buffer.
        std::snprintf(text, sizeof text, " %d.%06d", millionths / 1000000, millionths % 1000000);
        // ASSERT ends the test at the first mismatch, where EXPECT could report up to a million of
        // them.
        ASSERT_TRUE(same(text)) << text;
    }
    // Forms that a plain digit-by-digit reader could get wrong. The long ones sit around the
    // precision of a double: 999999999999999 is held exactly, while 9999999999999999 lies above
    // 2^53 = 9007199254740992 and need not be. Others test the sign of -0, exponents, hexadecimal
    // such as 0x1p-2 (0.25), leading white space, and where reading stops, as in 0.5x and 0..5.
    for (const char* text : {"0.3",
                             "1",
                             "0",
                             "0.",
                             ".5",
                             "",
                             " ",
                             ".",
                             "\t 0.25",
                             "0.25 ",
                             "0.999999999999999",
                             "0.9999999999999999",
                             "123456789012345",
                             "1234567890123456",
                             "0.000000000000001",
                             "000000000000000.5",
                             "+0.5",
                             "-0",
                             "-0.5",
                             "1e-3",
                             "0x1p-2",
                             "nan",
                             "inf",
                             "0.5x",
                             "0..5",
                             "0,5",
                             "\n0.5",
                             "99999999999999999999.5"}) {
        // EXPECT lets the remaining forms run after a mismatch, and the brackets make blanks in
        // the failing text visible.
        EXPECT_TRUE(same(text)) << "[" << text << "]";
    }
}

}  // namespace
