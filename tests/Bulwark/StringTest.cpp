// String: searching, cutting, replacing, tokenising and the strict integer conversion, with
// the messages of every misuse; and the number boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Bulwark/SmartString.h"
#include "Bulwark/Traps.h"
#include "Bulwark/Vector.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::Double;
using tarnwick::Long;
using tarnwick::Ptr;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::Traps;

// Pins down a string class through its results, compared as standard strings, and through the
// exact text of its trap messages. Cutting, splitting and refused conversions are table-driven: a
// case holds the input and the expected outcome, and one parameterized body runs for each case.
// Texts unpacks a vector of strings for such comparisons. The other tests cover construction,
// joining, ordering, character access and the rule that a copy never takes over the lifetime proxy
// of its source, which the number boxes keep as well.
std::vector<std::string> Texts(const Vector<String>& strings) {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < strings.Size(); ++i) {
        texts.push_back(strings.At(i).Std());
    }
    return texts;
}

TEST(String, ConstructionForms) {
    EXPECT_EQ("", String().Std());
    // The cast selects the constructor from a C string; a null pointer counts as empty text rather
    // than as an error.
    EXPECT_EQ("", String(static_cast<const char*>(nullptr)).Std());
    EXPECT_EQ("x", String('x').Std());
    // The explicit length 3 carries the zero byte into the string; built from the bare literal,
    // the text would end after a.
    EXPECT_EQ(std::string("a\0b", 3), String(std::string("a\0b", 3)).Std());
    EXPECT_STREQ("", String().CStr());
    EXPECT_EQ("String", String().GetTypeName().Std());
}

TEST(String, ConcatenationJoinsWithoutSeparator) {
    EXPECT_EQ("H=A", (String("H=") + String("A")).Std());
    EXPECT_EQ("H=A", (String("H=") + "A").Std());
    // With the literal on the left no member operator of String can apply, so this form needs an
    // operator of its own.
    EXPECT_EQ("H=A", ("H=" + String("A")).Std());
    EXPECT_EQ("H=", (String("H=") + static_cast<const char*>(nullptr)).Std());
}

TEST(String, ComparisonIsByteWiseUnsignedWithPrefixFirst) {
    EXPECT_TRUE(String("A") < String("a"));
    EXPECT_TRUE(String("ab") < String("abc"));
    // Where char is signed, \x80 is -128 and would sort before z. Compared as unsigned bytes it is
    // 128 against 122 and sorts after it.
    EXPECT_TRUE(String("z") < String("\x80"));
    EXPECT_FALSE(String("b") < String("a"));
    EXPECT_TRUE(String("ab") == String("ab"));
    EXPECT_TRUE(String("ab") != String("aB"));
}

TEST(String, FindContainsAndStartsWith) {
    const String text("a=b=c");
    EXPECT_EQ(1, text.Find("="));
    EXPECT_EQ(-1, text.Find("x"));
    // Empty text is found at the start of any text, which is also why StartsWith accepts it below.
    EXPECT_EQ(0, text.Find(""));
    EXPECT_EQ(-1, String("ab").Find("abc"));
    EXPECT_TRUE(text.Contains("b=c"));
    EXPECT_FALSE(text.Contains("c="));
    EXPECT_TRUE(text.StartsWith(""));
    EXPECT_TRUE(text.StartsWith("a="));
    EXPECT_FALSE(text.StartsWith("=b"));
    EXPECT_FALSE(String("a").StartsWith("ab"));
}

struct CutCase {
    const char* name;
    friend void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }
    // A plain function pointer is enough, since the lambdas of the cases capture nothing.
    String (*cut)(const String&);
    const char* text;
    const char* result;  // null: the cut traps with the message
    const char* message;
};

class StringCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(StringCut, GivesThePieceOrTrapsAndLeavesTheTextAlone) {
    const CutCase& cut = GetParam();
    const String text(cut.text);
    if (cut.result != nullptr) {
        EXPECT_EQ(cut.result, cut.cut(text).Std());
    } else {
        EXPECT_TRUE(Traps(cut.message, [&] { cut.cut(text); }));
    }
    // A cut returns a new string, so the source must read the same after a result and after a
    // trap.
    EXPECT_EQ(cut.text, text.Std());
}

// Left and Right trap when asked for 4 of 3 characters, whereas Mid(1, 5) takes what there is and
// gives bc. LeftOf and RightOf cut at the first separator, so a=b=c gives a and b=c. Replace does
// not scan its own output: aaaa with aa made a gives aa, not a, and making a into aa comes to an
// end. Trim strips ASCII white space only, so the bytes \xa0 and \x85 stay.
INSTANTIATE_TEST_SUITE_P(
    Cuts, StringCut,
    ::testing::Values(
        CutCase{"LeftAll", [](const String& s) { return s.Left(3); }, "abc", "abc", nullptr},
        CutCase{"LeftNone", [](const String& s) { return s.Left(0); }, "abc", "", nullptr},
        CutCase{"LeftTooMany", [](const String& s) { return s.Left(4); }, "abc", nullptr,
                "Insufficient string length for Left operation. String: abc requested count: 4"},
        CutCase{"RightAll", [](const String& s) { return s.Right(3); }, "abc", "abc", nullptr},
        CutCase{"RightNone", [](const String& s) { return s.Right(0); }, "abc", "", nullptr},
        CutCase{"RightTwo", [](const String& s) { return s.Right(2); }, "abc", "bc", nullptr},
        CutCase{"RightTooMany", [](const String& s) { return s.Right(4); }, "abc", nullptr,
                "Insufficient string length for Right operation. String: abc requested count: 4"},
        CutCase{"Mid", [](const String& s) { return s.Mid(1, 5); }, "abc", "bc", nullptr},
        CutCase{"LeftOf", [](const String& s) { return s.LeftOf("b"); }, "abc", "a", nullptr},
        CutCase{"RightOf", [](const String& s) { return s.RightOf("b"); }, "abc", "c", nullptr},
        CutCase{"LeftOfFirst", [](const String& s) { return s.LeftOf("="); }, "a=b=c", "a",
                nullptr},
        CutCase{"RightOfFirst", [](const String& s) { return s.RightOf("="); }, "a=b=c", "b=c",
                nullptr},
        CutCase{"RightOfLongSeparator", [](const String& s) { return s.RightOf("|H="); },
                "T1=0|H=A", "A", nullptr},
        CutCase{"LeftOfMissing", [](const String& s) { return s.LeftOf("="); }, "abc", nullptr,
                "String: abc does not contain: ="},
        CutCase{"RightOfMissing", [](const String& s) { return s.RightOf("|H="); }, "T1=0|A",
                nullptr, "String: T1=0|A does not contain: |H="},
        CutCase{"ReplaceShrinking", [](const String& s) { return s.Replace("aa", "a"); }, "aaaa",
                "aa", nullptr},
        CutCase{"ReplaceGrowingEnds", [](const String& s) { return s.Replace("a", "aa"); }, "aa",
                "aaaa", nullptr},
        CutCase{"ReplaceNothing", [](const String& s) { return s.Replace("", "x"); }, "ab", "ab",
                nullptr},
        CutCase{"RemoveChar", [](const String& s) { return s.RemoveChar('.'); }, "1.0..1", "101",
                nullptr},
        CutCase{"RemoveAbsentChar", [](const String& s) { return s.RemoveChar('.'); }, "101", "101",
                nullptr},
        CutCase{"Trim", [](const String& s) { return s.Trim(); }, "\t  ab c\r", "ab c", nullptr},
        CutCase{"TrimAllSpaces", [](const String& s) { return s.Trim(); }, "   ", "", nullptr},
        CutCase{"TrimEveryKindOfWhiteSpace", [](const String& s) { return s.Trim(); },
                "\v\f\n x \n\f\v", "x", nullptr},
        CutCase{"TrimKeepsHighBytes", [](const String& s) { return s.Trim(); }, "\xa0x\x85",
                "\xa0x\x85", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(String, CharacterAccessIsCheckedUpToTheTerminatingZero) {
    String text("abc");
    const String copy = text;
    // Index 3 is the terminating zero of a text of length 3 and may be read; 4 and -1 are the
    // nearest indexes that trap.
    EXPECT_EQ('\0', text[3]);
    // copy was taken before this write, so storage shared between the two strings would show as
    // xbc in the copy.
    text[0] = 'x';
    EXPECT_EQ("xbc", text.Std());
    EXPECT_EQ("abc", copy.Std());
    EXPECT_TRUE(Traps("String index out of bounds", [&] { text[-1]; }));
    EXPECT_TRUE(Traps("String index out of bounds", [&] { text[4]; }));
}

TEST(String, CopiesAndAssignmentsNeverCarryTheProxy) {
    String source("text");
    // Gives source a proxy; without one, the null check on the copy would prove nothing.
    Ptr<String> tracked(&source);
    const String copy(source);
    EXPECT_EQ(nullptr, copy.GetProxy());
    EXPECT_EQ("text", copy.Std());

    String target("old");
    Ptr<String> targetPointer(&target);
    tarnwick::ProxyBase* const targetProxy = target.GetProxy();
    target = source;
    EXPECT_EQ("text", target.Std());
    EXPECT_EQ(targetProxy, target.GetProxy());
    const String& same = target;
    // Here same is target itself, so this is a self-assignment, which must not clear the text
    // before reading it.
    target = same;
    EXPECT_EQ("text", target.Std());
}

struct TokensCase {
    const char* name;
    friend void PrintTo(const TokensCase& c, std::ostream* out) { *out << c.name; }
    const char* text;
    // Each character is a delimiter by itself, not the whole text as one separator: with tab,
    // blank and = a token ends at whichever comes first.
    const char* delimiters;
    bool skipEmpty;
    std::vector<std::string> tokens;
};

class StringTokens : public ::testing::TestWithParam<TokensCase> {};

TEST_P(StringTokens, SplitInOrderIntoAVectorTheCallerOwns) {
    const TokensCase& split = GetParam();
    EXPECT_TRUE(RunsQuietly([&] {
        // The caller must delete the vector, which AutoPtr does here; a vector left behind would
        // break the quiet run with a leak report.
        AutoPtr<Vector<String>> tokens(
            String(split.text).GetTokens(split.delimiters, split.skipEmpty));
        EXPECT_EQ(split.tokens, Texts(*tokens));
        // Leak reports depend on the heap mark, so a vector without it could be lost unnoticed.
        EXPECT_TRUE(tokens->IsOnHeap());
    }));
}

// Skipping drops empty pieces, so a text of delimiters alone gives no token. Keeping them gives
// one token more than there are delimiters: two commas in ",a," make three tokens, and empty text
// makes one empty token. Blanks are not trimmed, hence " = 0.6" after the closing parenthesis.
INSTANTIATE_TEST_SUITE_P(
    Splits, StringTokens,
    ::testing::Values(TokensCase{"TabsSkippingEmpty", "x\t\ty\t", "\t", true, {"x", "y"}},
                      TokensCase{"AnyDelimiterCharacter",
                                 "\tPARAMETER  MinLength=\t3 ",
                                 "\t =",
                                 true,
                                 {"PARAMETER", "MinLength", "3"}},
                      TokensCase{"LineBreaks", "a\r\n\r\nb\rc\n", "\r\n", true, {"a", "b", "c"}},
                      TokensCase{"Parentheses", "P(H=A) = 0.6", "()", true, {"P", "H=A", " = 0.6"}},
                      TokensCase{"EmptyTextSkipping", "", ",", true, {}},
                      TokensCase{"OnlyDelimiters", ",,,", ",", true, {}},
                      TokensCase{"NoDelimiters", "abc", "", true, {"abc"}},
                      TokensCase{"EmptyAtBothEnds", ",a,", ",", false, {"", "a", ""}},
                      TokensCase{"EmptyInTheMiddle", "a,,b", ",", false, {"a", "", "b"}},
                      TokensCase{"EmptyTextKeepingEmpty", "", ",", false, {""}},
                      TokensCase{"NoDelimiterKeepingEmpty", "abc", ",", false, {"abc"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(String, KeepingEmptyTokensNeedsExactlyOneDelimiter) {
    // Two delimiters and none are both refused, the counts on either side of the one that is
    // allowed.
    for (const char* delimiters : {"\t,", ""}) {
        EXPECT_TRUE(Traps("Cannot return tokens that include empty for more than one delimiters",
                          [&] { String("a,b").GetTokens(delimiters, false); }))
            << "delimiters \"" << delimiters << "\"";
    }
}

class StringToInteger : public ::testing::TestWithParam<const char*> {};

TEST_P(StringToInteger, RefusesAllButThePlainDecimalForm) {
    const std::string text = GetParam();
    // The marks > and < around the text make leading and trailing blanks visible in the message.
    EXPECT_TRUE(Traps("Cannot convert string: >" + text + "< to integer",
                      [&] { String(text).ToInteger(); }));
}

// Signs, zeros or blanks that std::stoi would accept are refused. 2147483648 is one above the
// 32-bit maximum, and 4294967296 is 2 to the power of 32, which would become 0 if cut to 32 bits.
// 99999999999999999999 exceeds even 64 bits, so a range check after a wrapped conversion would
// come too late.
INSTANTIATE_TEST_SUITE_P(Refused, StringToInteger,
                         ::testing::Values("-0", "+1", "01", "007", " 1", "5 ", "1x", "", "-",
                                           "2147483648", "-2147483649", "4294967296", "99999999999",
                                           "-99999999999", "99999999999999999999", "1e3"));

TEST(String, ToIntegerAcceptsEveryThirtyTwoBitValue) {
    EXPECT_EQ(0, String("0").ToInteger());
    EXPECT_EQ(-17, String("-17").ToInteger());
    EXPECT_EQ(2147483647, String("2147483647").ToInteger());
    // The smallest value is written as a subtraction because 2147483648, before the minus applies,
    // does not fit a 32-bit int.
    EXPECT_EQ(-2147483647 - 1, String("-2147483648").ToInteger());
}

TEST(NumberBoxes, HoldOneNumberAndCopyOnlyIt) {
    EXPECT_EQ(0.0, Double().m_value);
    EXPECT_EQ(0, Long().m_value);
    Long count(41);
    // Makes the source tracked, so that the null proxy of the copy below means it was left out and
    // not merely absent.
    Ptr<Long> tracked(&count);
    Long copy(count);
    EXPECT_EQ(41, copy.m_value);
    EXPECT_EQ(nullptr, copy.GetProxy());
    Double probability(0.25);
    Double other;
    other = probability;
    EXPECT_EQ(0.25, other.m_value);
    EXPECT_EQ("Double", other.GetTypeName().Std());
    EXPECT_EQ("Long", copy.GetTypeName().Std());
}

}  // namespace
