// The check tests of the format kinds, each on the spellings it must take and the near misses
// it must refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"
#include "kinds/model/Extractor.h"
#include "kinds/model/KindLists.h"

namespace tarnwick::kinds {
namespace {

// A spelling and whether the check under test must take it.
struct Case {
    const char* value;
    bool expected;
};

// Takes only checks that answer yes or no; those that return a letter for one of several states
// are compared directly in the tests. EXPECT_EQ lets the remaining cases run after a failure, and
// the quotes in the message make an empty value or a stray blank visible.
void ExpectEach(bool (*check)(std::string_view), std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(check(c.value), c.expected) << '"' << c.value << '"';
    }
}

// The day must exist in its month: 29 February passes for 2024 and fails for 2023, and 31 April
// fails. Eight digits pass only if they read as year, month and day, so 20240305 is a date and
// 12345678, whose month would be 56, is not. A month with a year but no day is refused too.
TEST(ChecksTest, DatesInCommonSpellings) {
    ExpectEach(IsDate, {{"2024-03-05", true},
                        {"05/03/2024", true},
                        {"3/5/24", true},
                        {"05.03.2024", true},
                        {"5 Mar 2024", true},
                        {"March 5, 2024", true},
                        {"20240305", true},
                        {"05-Mar-2024", true},
                        {"Tue, 5 Mar 2024", true},
                        {"2024-02-29", true},
                        {"2023-02-29", false},
                        {"2024-13-01", false},
                        {"31/04/2024", false},
                        {"1.2.3", false},
                        {"12345678", false},
                        {"March 2024", false},
                        {"2024", false}});
}

// Minutes need two digits, so 14:5 fails, and an AM or PM mark limits the hour to the twelve-hour
// clock, so 13:05 PM fails although 13:05 alone would be in range.
TEST(ChecksTest, TimesAndDateTimes) {
    ExpectEach(IsTime, {{"14:05", true},
                        {"14:05:09", true},
                        {"2:05 PM", true},
                        {"14:05:09.123", true},
                        {"14:05Z", true},
                        {"25:00", false},
                        {"14:5", false},
                        {"13:05 PM", false},
                        {"443/tcp", false}});
    // Both halves must hold: a good date with 25:05 fails, and so does a good clock on 30
    // February. A date alone is no date and time, and the form with the clock in the middle needs
    // its year. The two blanks in "May  5" are deliberate: a day of one digit is padded to two
    // places there.
    ExpectEach(IsDateTime, {{"2024-03-05T14:05:09Z", true},
                            {"2024-03-05 14:05", true},
                            {"2024-03-05T14:05:09.123+01:00", true},
                            {"Tue, 05 Mar 2024 14:05:09 +0000", true},
                            {"20240305T140509Z", true},
                            {"20240305T1405+0100", true},
                            {"20240305T140509.123", true},
                            {"05/Mar/2024:14:05:09 +0100", true},
                            {"May  5 09:37:37 2011 GMT", true},
                            {"Thu May  5 09:37:37 2011", true},
                            {"Dec 31 23:59:59 2030 UTC", true},
                            {"Feb 30 09:37:37 2011 GMT", false},
                            {"May  5 09:37:37 GMT", false},
                            {"May  5 25:37:37 2011", false},
                            {"20240305T250509Z", false},
                            {"20241305T140509", false},
                            {"2024-03-05", false},
                            {"2024-03-05T25:05", false}});
}

// Commas are accepted only as separators of thousands, so 1,234,567 is whole and 1,23 is not. A
// sign needs at least one digit after it.
TEST(ChecksTest, Numbers) {
    ExpectEach(IsInteger, {{"42", true},
                           {"-7", true},
                           {"+3", true},
                           {"1,234,567", true},
                           {"1,23", false},
                           {"12.5", false},
                           {"", false},
                           {"-", false}});
    // The comma may be the decimal sign, which leaves 1,234 open to two readings; it counts as a
    // grouped whole number and is refused here. 1234,567 cannot be grouped that way, with four
    // digits before the comma, and so is a decimal, as is 1.234,56 with the roles of dot and comma
    // exchanged. A plain 12 is left to IsInteger.
    ExpectEach(IsDecimal, {{"0.5", true},
                           {"-12.75", true},
                           {".5", true},
                           {"1e-5", true},
                           {"1.2E+10", true},
                           {"1,234.50", true},
                           {"81,86", true},
                           {"-105,2", true},
                           {"1.234,56", true},
                           {"1234,567", true},
                           {"1,234", false},
                           {"1.23,4", false},
                           {"1.2.3", false},
                           {"e5", false},
                           {".", false},
                           {"12", false}});
}

// Three answers: 'y' for a valid address, 's' for one that has only the shape, as 300 exceeds 255,
// and 'n' where there are not four parts.
TEST(ChecksTest, Addresses) {
    EXPECT_EQ(Ipv4State("192.168.0.1"), 'y');
    EXPECT_EQ(Ipv4State("300.1.1.1"), 's');
    EXPECT_EQ(Ipv4State("1.2.3"), 'n');
    // "::" may stand in only once, since two of them would leave the number of zero groups in each
    // open. Without it all eight groups are needed, which keeps the clock time 14:05:09 out
    // although its parts are hex digits.
    ExpectEach(IsIpv6, {{"2001:db8::1", true},
                        {"::1", true},
                        {"::", true},
                        {"fe80::1%eth0", true},
                        {"::ffff:192.0.2.1", true},
                        {"2001:0db8:0000:0000:0000:0000:0000:0001", true},
                        {"2001:db8::1::2", false},
                        {"12:34", false},
                        {"2001:db8:g::1", false},
                        {"14:05:09", false}});
    // The part after the @ needs a dot, so a@b is refused, and neither an empty name nor a second
    // @ passes.
    ExpectEach(IsEmail, {{"a.b@example.com", true},
                         {"x+y@mail.co.uk", true},
                         {"@example.com", false},
                         {"a@b", false},
                         {"a@@b.com", false}});
    ExpectEach(IsUrl, {{"https://example.com/a?b=1", true},
                       {"ftp://host:21/x", true},
                       {"file:///etc/hosts", true},
                       {"example.com", false},
                       {"http:// x", false}});
    // Exactly the twelve hex digits of an address, with no room for a terminating null: the result
    // has to carry its own length. Both groupings, by two and by four digits, come out as the same
    // capitals, and five pairs give an empty result.
    char digits[12];
    EXPECT_EQ(MacDigits("00:1a:2B:3c:4d:5e", digits), "001A2B3C4D5E");
    EXPECT_EQ(MacDigits("001a.2b3c.4d5e", digits), "001A2B3C4D5E");
    EXPECT_EQ(MacDigits("00:1a:2b:3c:4d", digits), "");
}

// The two GB values differ only in their last digit: the first passes the check sum and gives 'y',
// the second keeps the shape but fails it and gives 's'. Blanks between the groups are allowed.
TEST(ChecksTest, CodesWithAChecksum) {
    EXPECT_EQ(IbanState("DE89 3704 0044 0532 0130 00"), 'y');
    EXPECT_EQ(IbanState("GB82WEST12345698765432"), 'y');
    EXPECT_EQ(IbanState("GB82WEST12345698765433"), 's');
    EXPECT_EQ(IbanState("12345"), 'n');
    // Braces around the value are allowed, but the dashes are required: 32 hex digits in a row are
    // what HexDigestState takes.
    ExpectEach(IsUuid, {{"123e4567-e89b-12d3-a456-426614174000", true},
                        {"{123E4567-E89B-12D3-A456-426614174000}", true},
                        {"123e4567e89b12d3a456426614174000", false}});
    // The answer depends on the length: 32 hex digits give 'm' and 40 give 's'. This 's' is a
    // positive answer, unlike the 's' of Ipv4State and IbanState, which marks a value with the
    // right shape only.
    EXPECT_EQ(HexDigestState("d41d8cd98f00b204e9800998ecf8427e"), 'm');
    EXPECT_EQ(HexDigestState("da39a3ee5e6b4b0d3255bfef95601890afd80709"), 's');
    EXPECT_EQ(HexDigestState("cafe"), 'n');
    // With a leading # the digits may be 3, 4, 6 or 8. Without it, six digits count only when they
    // mix letters and figures: facade could be a word and 123456 a number, so both are refused,
    // while C9C202 is taken.
    ExpectEach(IsHexColor, {{"#fff", true},
                            {"#FF8800", true},
                            {"#ff8800cc", true},
                            {"#ff88", true},
                            {"#ggg", false},
                            {"ff8800", true},
                            {"C9C202", true},
                            {"facade", false},
                            {"123456", false}});
}

TEST(ChecksTest, OtherFormats) {
    // The refused values are neighbours that also contain dots, colons or trailing letters: a
    // clock reading (59:39), a measure with its unit (390.3ms, 1.98L), a number with an exponent
    // (6.93e16) and a dotted MAC address. A letter after three parts is still a version, as in
    // 1.2.3b, but a number alone is not.
    ExpectEach(IsVersion, {{"1.2.3", true},
                           {"v2.0", true},
                           {"1.2.3-rc1", true},
                           {"1-2", false},
                           {"2.36-9+deb12u15", true},
                           {"1:2.3~beta", true},
                           {"version 8.15.0", true},
                           {"59:39", false},
                           {"390.3ms", false},
                           {"1.98L", false},
                           {"1.2.3b", true},
                           {"6.93e16", false},
                           {"0011.5556.c210", false},
                           {"3", false},
                           {"abc", false},
                           {"1..2", false}});
    // The port must fit in 16 bits, at most 65535, and the protocol must be one of transport, so
    // 443/http fails.
    ExpectEach(IsPortProtocol,
               {{"443/tcp", true}, {"53/UDP", true}, {"70000/tcp", false}, {"443/http", false}});
    // 'y' needs some sign of a phone's layout, such as a plus, brackets or groups; a run of digits
    // alone, which might be any number, gets 'd'.
    EXPECT_EQ(PhoneState("+49 30 1234567"), 'y');
    EXPECT_EQ(PhoneState("(555) 123-4567 x12"), 'y');
    EXPECT_EQ(PhoneState("4930123456"), 'd');
    EXPECT_EQ(PhoneState("12-34"), 'n');
    EXPECT_EQ(PhoneState("(+358) 050062284"), 'y');
    // Laid out as dates or books are, valid or not: no phone.
    for (const char* other :
         {"30/02/2021", "2030-11-31", "12.00.1959", "978-3-16-148410-0", "0-306-40615-2"}) {
        // The book numbers here have correct check digits. For 978-3-16-148410 the digits weighted
        // 1 and 3 in turn add up to 100, a multiple of ten, so the last digit must be 0; with a 1
        // in its place the value is no longer taken for a book.
        EXPECT_EQ(PhoneState(other), 'n') << other;
    }
    // ... but a check digit that fails leaves it a number like any other.
    EXPECT_EQ(PhoneState("978-3-16-148410-1"), 'y');
    // Words match in any case, but 1 is refused: taken as a boolean, it would make columns of
    // numbers look like flags.
    ExpectEach(IsBooleanWord, {{"true", true},
                               {"FALSE", true},
                               {"Y", true},
                               {"off", true},
                               {"Disabled", true},
                               {".T.", true},
                               {"1", false},
                               {"maybe", false}});
    // The whole word must be a name or a known abbreviation, with a dot allowed at its end. Mars
    // and Sunny begin with Mar and Sun, and are there to catch a check that compares only the
    // first letters.
    ExpectEach(IsDayOrMonthName, {{"Monday", true},
                                  {"thu", true},
                                  {"Thur", true},
                                  {"SEPT.", true},
                                  {"March", true},
                                  {"Mo", false},
                                  {"Mars", false},
                                  {"Sunny", false}});
    // At least two labels are needed, which rules out localhost; four numbers are an address and
    // not a name, and a label may not begin with a hyphen.
    ExpectEach(IsHostName, {{"www.example.org", true},
                            {"xn--bcher-kva.example", true},
                            {"localhost", false},
                            {"1.2.3.4", false},
                            {"-a.com", false}});
}

// The extractor runs a check only where the value's counts of bytes leave it possible: every
// spelling a check takes must pass that gate, and the extractor's result must be the check's.
TEST(ChecksTest, TheExtractorsGatesPassEverySpellingTheChecksTake) {
    // Ties the extractor's test, found by its label, to the function that decides it.
    struct Row {
        const char* test;
        bool (*check)(std::string_view);
        std::vector<const char*> values;
    };
    // Refused spellings stand beside the accepted ones, because the results must agree both ways:
    // a gate that is too narrow turns a 'y' into 'n', and a gate that answered by itself could
    // turn an 'n' into 'y'.
    const std::vector<Row> rows = {
        {"calendar date",
         IsDate,
         {"2024-03-05", "05/03/2024", "3/5/24", "05.03.2024", "5 Mar 2024", "March 5, 2024",
          "20240305", "05-Mar-2024", "Tue, 5 Mar 2024", "2024-Mar-05", "5th March 2024",
          "Sept. 5, 24", "2023-02-29", "1.2.3", "12345678", "March 2024", "2024"}},
        {"time of day",
         IsTime,
         {"14:05", "14:05:09", "2:05 PM", "14:05:09.123", "14:05Z", "2:05 p.m.", "25:00", "1405"}},
        {"date and time",
         IsDateTime,
         {"2024-03-05T14:05:09Z", "2024-03-05 14:05", "Tue, 05 Mar 2024 14:05:09 +0000",
          "20240305T140509Z", "20240305T1405+0100", "20240305T1405", "20240305T140509.123",
          "05/Mar/2024:14:05:09 +0100", "May  5 09:37:37 2011 GMT", "Thu May  5 09:37:37 2011",
          "20240305T250509Z", "2024-03-05"}},
        {"software version",
         IsVersion,
         {"1.2.3", "v2.0", "1.2.3-rc1", "2.36-9+deb12u15", "1:2.3~beta", "1:2", "version 8.15.0",
          "1:2-3", "59:39", "1.2.3b", "3", "1-2"}},
        {"true/false word",
         IsBooleanWord,
         {"true", "FALSE", "Y", "off", "Disabled", ".T.", ".f.", "enabled", "1", "maybe"}},
        {"name or abbreviation of a weekday or month",
         IsDayOrMonthName,
         {"Monday", "thu", "Thur", "SEPT.", "March", "Wednesday.", "september", "Mo", "Sunny"}},
    };
    // The checks compared here see nothing but the value, so empty lists are enough.
    const KindLists lists;
    const Extractor extractor(lists);
    const std::vector<Extractor::Test>& tests = extractor.Tests();
    std::string results;
    for (const Row& row : rows) {
        const auto test = std::find_if(tests.begin(), tests.end(), [&](const Extractor::Test& t) {
            return t.label == row.test;
        });
        // Must stop the test: with a label that is not found, the position computed below would
        // lie one past the last result.
        ASSERT_NE(test, tests.end()) << row.test;
        for (const char* value : row.values) {
            // The same string is handed in for each value without being cleared, so Extract has to
            // replace its contents; appending would leave the first value's answers at the
            // positions read.
            extractor.Extract(value, results);
            // A result is one character, at the position its test has in Tests().
            EXPECT_EQ(results[static_cast<std::size_t>(test - tests.begin())],
                      row.check(value) ? 'y' : 'n')
                << row.test << ": \"" << value << '"';
        }
    }
}

// The words of a value are its pieces between blanks without the punctuation around them, each
// looked up in any case: a piece of punctuation or digits alone counts as a word but is in no
// list, and a character beyond ASCII is part of its word.
TEST(ChecksTest, TheExtractorsWordsAreThePiecesBetweenBlanksWithoutTheirPunctuation) {
    // The spelling of the entries matters: France is stored with its capital, so that the country
    // test can tell an exact match from one in another case.
    KindLists lists;
    lists.Add("words", {"blue", "widget", "x"});
    lists.Add("given-names", {"anna"});
    lists.Add("family-names", {"smith"});
    lists.Add("country-names", {"France"});
    const Extractor extractor(lists);
    const std::vector<Extractor::Test>& tests = extractor.Tests();
    // The order here fixes the order of the characters in each expected string below. A new label
    // needs a new character in every row.
    const std::vector<std::string> labels = {
        "number of words",
        "letter case (upper, lower, title, sentence, mixed)",
        "share of words in the English word list",
        "share of words in the lists of given and family names",
        "first word in the list of given names",
        "last word in the list of family names",
        "in the list of country names"};
    // Looked up by label, so tests may be added to the extractor or moved without touching the
    // rows.
    std::vector<std::size_t> columns;
    for (const std::string& label : labels) {
        const auto test = std::find_if(tests.begin(), tests.end(),
                                       [&](const Extractor::Test& t) { return t.label == label; });
        ASSERT_NE(test, tests.end()) << label;
        columns.push_back(static_cast<std::size_t>(test - tests.begin()));
    }
    struct Row {
        const char* value;
        const char* expected;  // one result for each label above, in their order
    };
    // Read the first row as: three words (the dashes count), mixed case, two of three in the word
    // list ('a'), and no name or country. In "1-2 anna 3" one word of three is a given name, which
    // still gives 'a', but the first word is "1-2", so the fourth and fifth characters differ.
    // FRANCE gives 'f', a match only once case is ignored, and France gives 'y'. The last row has
    // twelve words and answers '7', so that character is not a plain count; its one name among
    // twelve gives 's' instead of 'a'.
    const Row rows[] = {
        {"Blue, WIDGET!! --", "3mannnn"},
        {"\tAnna  Smith\t", "2tnayyn"},
        {"\u00abAnna\u00bb o'smith", "2mnnnnn"},
        {"1-2 anna 3", "3lnannn"},
        {"Anna-Smith,", "1mnnnnn"},
        {"x", "1lannnn"},
        {"FRANCE", "1unnnnf"},
        {"France", "1tnnnny"},
        {"lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod SMITH", "7mnsnyn"},
    };
    std::string results;
    for (const Row& row : rows) {
        extractor.Extract(row.value, results);
        // The chosen columns are joined first, so that a failure shows all seven answers of the
        // value at once.
        std::string got;
        for (std::size_t column : columns) {
            got += results[column];
        }
        EXPECT_EQ(got, row.expected) << '"' << row.value << '"';
    }
}

// Folding eight bytes at a time, the last eight overlapping the ones before: every length, and
// the bytes next to the capitals ('@', '[', '`', '{') and beyond ASCII unchanged.
TEST(ChecksTest, FoldingCaseChangesOnlyAsciiCapitalsAtEveryLength) {
    // A \x escape takes in every hex digit that follows it, so the text after \xb0 and \xff must
    // begin with a letter beyond F, as H and M do here. The bytes c3 89 and c4 b0 are capitals in
    // UTF-8 and must still come through unchanged.
    const std::string source = "@AZ[`az{\xc3\x89\xc4\xb0Hello WORLD-Q9\x80\xffMixedCASE";
    // Runs from 0 to 37 bytes, which covers values shorter than one block of eight, exact
    // multiples of eight and the lengths between. Some prefixes end inside a UTF-8 character,
    // which must not matter to a fold that works on bytes.
    for (std::size_t length = 0; length <= source.size(); ++length) {
        const std::string_view value(source.data(), length);
        std::string expected(value);
        for (char& c : expected) {
            // The reference works byte by byte and avoids tolower, whose answer depends on the
            // locale. Bytes beyond ASCII fail one of the two comparisons whether char is signed or
            // not.
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        std::string folded;
        FoldCase(value, folded);
        EXPECT_EQ(folded, expected) << length;
        std::string inPlace(value);
        // Source and target are the same memory here, so overlapping bytes are read again after
        // they were folded. With 11 bytes, the blocks are 0 to 7 and 3 to 10, and bytes 3 to 7 are
        // folded twice; the result holds because a small letter folds to itself.
        FoldCase(inPlace, inPlace.data());
        EXPECT_EQ(inPlace, expected) << length;
    }
}

}  // namespace
}  // namespace tarnwick::kinds
