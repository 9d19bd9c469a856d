// The CSV reader: what each record gives its sink (fields, quotes, line breaks, BOM, blank
// lines, ragged rows, limits), the figures it counts, the delimiter it sniffs, its errors with
// their line numbers, records cut by the ends of its blocks, and every kind of file it reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "kinds/csv/CsvReader.h"
#include "support/OfferedInput.h"
#include "support/TempDir.h"

namespace {

using namespace std::string_literals;
using tarnwick::kinds::CsvError;
using tarnwick::kinds::CsvFigures;
using tarnwick::kinds::CsvOptions;
using tarnwick::kinds::CsvReader;
using tarnwick::kinds::CsvSink;
using tarnwick::testing::TempDir;

using Fields = std::vector<std::string>;
using Rows = std::vector<Fields>;

// The reader reads in blocks of this size; the boundary tests put records across its end.
constexpr std::size_t kBlock = std::size_t{1} << 20;

// What one reading handed over, kept for comparison. hasHeader tells a file without a header from
// one whose header was delivered, which an empty header list alone would not show.
struct Read {
    bool hasHeader = false;
    Fields header;
    Rows rows;
    CsvFigures figures;
};

// Copies the fields of each call into strings of its own, so a Read holds what was delivered even
// after the views passed to Header and Row have ended.
class Recorder : public CsvSink {
  public:
    explicit Recorder(Read& read) : m_read(read) {}
    void Header(const std::vector<std::string_view>& fields) override {
        // These two checks hold the reader to the order of its calls: at most one header, and that
        // before the first row. A breach fails the test that is running but lets the reading go
        // on.
        EXPECT_FALSE(m_read.hasHeader) << "a second header";
        EXPECT_TRUE(m_read.rows.empty()) << "a header after rows";
        m_read.hasHeader = true;
        // The range form builds each string from its view; a view does not convert to a string
        // implicitly, so a plain assignment of the vector would not compile.
        m_read.header.assign(fields.begin(), fields.end());
    }
    void Row(const std::vector<std::string_view>& fields) override {
        m_read.rows.emplace_back(fields.begin(), fields.end());
    }

  private:
    // Refers to the caller's Read, which must outlive the Recorder; ReadBytes and ReadPath declare
    // the two in that order.
    Read& m_read;
};

// Reads bytes held in memory. The name "input.csv" is what the error tests expect to find in their
// messages.
Read ReadBytes(const std::string& bytes, const CsvOptions& options = CsvOptions()) {
    Read read;
    Recorder recorder(read);
    // The figures are set only when the reader returns. If it throws, the whole Read is lost, rows
    // included, so a test sees either an error or a result.
    read.figures = CsvReader().ReadBytes(bytes, "input.csv", options, recorder);
    return read;
}

// The same for a path, which stands in the error messages in place of the fixed name.
Read ReadPath(const std::string& path, const CsvOptions& options = CsvOptions()) {
    Read read;
    Recorder recorder(read);
    read.figures = CsvReader().Read(path, options, recorder);
    return read;
}

// The error message of reading bytes or a path, "" when none.
template <typename Reading>
std::string ErrorOf(Reading reading) {
    // Only CsvError is caught; an exception of another type leaves this function and fails the
    // test.
    try {
        reading();
    } catch (const CsvError& error) {
        return error.what();
    }
    return "";
}

// Options that make the first record a row. A delimiter of 0 leaves the choice to the sniffing;
// another value is used as given.
CsvOptions WithoutHeader(char delimiter = 0) {
    CsvOptions options;
    options.header = false;
    options.delimiter = delimiter;
    return options;
}

// Options with both limits set and no header, so the first record is checked as a row like the
// others. The delimiter stays at its default.
CsvOptions Limited(std::size_t maximumField, std::size_t maximumColumns) {
    CsvOptions options;
    options.header = false;
    options.maximumField = maximumField;
    options.maximumColumns = maximumColumns;
    return options;
}

}  // namespace

namespace tarnwick::kinds {

// Stands in the namespace of CsvFigures because googletest finds the operator by
// argument-dependent lookup; in the unnamed namespace it would not be found. A figure added to
// CsvFigures must be added here too, or the tests comparing whole figures would pass whatever its
// value.
bool operator==(const CsvFigures& a, const CsvFigures& b) {
    return a.rows == b.rows && a.raggedRows == b.raggedRows && a.invalidUtf8 == b.invalidUtf8 &&
           a.longFields == b.longFields && a.droppedFields == b.droppedFields &&
           a.delimiter == b.delimiter && a.unterminatedLine == b.unterminatedLine;
}

// Found by googletest in the same way, so a failed comparison prints named figures instead of raw
// bytes.
void PrintTo(const CsvFigures& f, std::ostream* out) {
    *out << "rows " << f.rows << ", ragged " << f.raggedRows << ", invalid UTF-8 " << f.invalidUtf8
         << ", long " << f.longFields << ", dropped " << f.droppedFields << ", delimiter '"
         << f.delimiter << "'";
}

}  // namespace tarnwick::kinds

namespace {

// One input with all it should give. The name serves as the printed form of the case; ragged
// counts the rows whose number of fields differs from that of the first record.
struct RecordsCase {
    const char* name;
    std::string input;
    CsvOptions options;
    bool hasHeader;
    Fields header;
    Rows rows;
    std::uint64_t ragged;
    friend void PrintTo(const RecordsCase& c, std::ostream* out) { *out << c.name; }
};

class Records : public ::testing::TestWithParam<RecordsCase> {};

// Compares the delivered records and then the figures as a whole, so a case also fails when the
// reader counts something the case does not mention.
TEST_P(Records, GiveTheHeaderAndRowsAsWritten) {
    const RecordsCase& c = GetParam();
    const Read read = ReadBytes(c.input, c.options);
    EXPECT_EQ(c.hasHeader, read.hasHeader);
    EXPECT_EQ(c.header, read.header);
    EXPECT_EQ(c.rows, read.rows);
    // Only three figures are set. Those for invalid UTF-8, long and dropped fields and the open
    // quote keep their defaults, so an input with one of these does not belong in this suite.
    CsvFigures expected;
    // The header is not counted as a row.
    expected.rows = c.rows.size();
    expected.raggedRows = c.ragged;
    // When no delimiter is given, the sniffing must arrive at the comma, so an input for another
    // delimiter has to name it in its options.
    expected.delimiter = c.options.delimiter != 0 ? c.options.delimiter : ',';
    EXPECT_EQ(expected, read.figures);
}

// A line holding only "" is a row with one empty field, ragged under a header of two, while a line
// with nothing on it is skipped. Four quotes in a row are an opening quote, a doubled one and a
// closing one: the value is a single quote. Some literals are split because an escape would
// otherwise take in the next character: \xBF followed by a, or \0 followed by 2. The s suffix
// keeps the bytes after a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Csv, Records,
    ::testing::Values(
        RecordsCase{"Plain", "a,b\n1,2\n3,4\n", {}, true, {"a", "b"}, {{"1", "2"}, {"3", "4"}}, 0},
        RecordsCase{"NoFinalLineBreak", "a,b\n1,2", {}, true, {"a", "b"}, {{"1", "2"}}, 0},
        RecordsCase{
            "QuotedFields", "a,b\n\"x,y\",\"z\"\n", {}, true, {"a", "b"}, {{"x,y", "z"}}, 0},
        RecordsCase{"DoubledQuotes",
                    "\"say \"\"hi\"\"\"\n\"\"\"\"\n\"\"\"\"\"\"\n",
                    {},
                    true,
                    {"say \"hi\""},
                    {{"\""}, {"\"\""}},
                    0},
        RecordsCase{"EmptyQuotedFields",
                    "a,b\n\"\",\"\"\n\"\"\n",
                    {},
                    true,
                    {"a", "b"},
                    {{"", ""}, {""}},
                    1},
        RecordsCase{"LineBreaksInQuotesKept",
                    "a,b,c\n\"1\n2\",\"3\r\n4\",\"5\r6\"\n",
                    {},
                    true,
                    {"a", "b", "c"},
                    {{"1\n2", "3\r\n4", "5\r6"}},
                    0},
        RecordsCase{"CrlfRecords",
                    "a,b\r\n1,2\r\n3,4\r\n",
                    {},
                    true,
                    {"a", "b"},
                    {{"1", "2"}, {"3", "4"}},
                    0},
        RecordsCase{
            "LoneCrRecords", "a,b\r1,2\r3,4", {}, true, {"a", "b"}, {{"1", "2"}, {"3", "4"}}, 0},
        RecordsCase{"MixedLineBreaks", "a\n1\r\n2\r3\n", {}, true, {"a"}, {{"1"}, {"2"}, {"3"}}, 0},
        RecordsCase{"BomSkipped",
                    "\xEF\xBB\xBF"
                    "a,b\n1,2\n",
                    {},
                    true,
                    {"a", "b"},
                    {{"1", "2"}},
                    0},
        RecordsCase{
            "BomLaterIsData", "a\n\xEF\xBB\xBFx\n", {}, true, {"a"}, {{"\xEF\xBB\xBFx"}}, 0},
        RecordsCase{"BlankLinesSkipped",
                    "\n\r\na,b\n\n1,2\r\n\r\n\r3,4\n\n",
                    {},
                    true,
                    {"a", "b"},
                    {{"1", "2"}, {"3", "4"}},
                    0},
        RecordsCase{"BlanksAreAValue", "a\n  \n", {}, true, {"a"}, {{"  "}}, 0},
        RecordsCase{"RaggedRowsDeliveredWhole",
                    "a,b\n1\n1,2,3\n1,2\n",
                    {},
                    true,
                    {"a", "b"},
                    {{"1"}, {"1", "2", "3"}, {"1", "2"}},
                    2},
        RecordsCase{"EmptyFields", "a,b,c\n,,\n", {}, true, {"a", "b", "c"}, {{"", "", ""}}, 0},
        RecordsCase{
            "FinalDelimiter", "a,b\n1,\n2,", {}, true, {"a", "b"}, {{"1", ""}, {"2", ""}}, 0},
        RecordsCase{"QuoteInUnquotedFieldIsLiteral",
                    "a,b\nx\"y,5\"\n",
                    {},
                    true,
                    {"a", "b"},
                    {{"x\"y", "5\""}},
                    0},
        RecordsCase{"TextAfterClosingQuoteKept",
                    "a\n\"ab\"cd\n\"x\"\"\"y\n",
                    {},
                    true,
                    {"a"},
                    {{"abcd"}, {"x\"y"}},
                    0},
        RecordsCase{"ZeroBytesAreData",
                    "a\n1\0"
                    "2\n"s,
                    {},
                    true,
                    {"a"},
                    {{"1\0"
                      "2"s}},
                    0},
        RecordsCase{"EmptyFile", "", {}, false, {}, {}, 0},
        RecordsCase{"OnlyABom", "\xEF\xBB\xBF", {}, false, {}, {}, 0},
        RecordsCase{"OnlyBlankLines", "\n\r\n\r", {}, false, {}, {}, 0},
        RecordsCase{"HeaderOnly", "a,b\n", {}, true, {"a", "b"}, {}, 0},
        RecordsCase{"HeaderOnlyWithoutLineBreak", "a,b", {}, true, {"a", "b"}, {}, 0},
        RecordsCase{"WithoutHeaderTheFirstRowSetsTheWidth",
                    "1,2\n3\n4,5\n",
                    WithoutHeader(),
                    false,
                    {},
                    {{"1", "2"}, {"3"}, {"4", "5"}},
                    1},
        RecordsCase{"WithoutHeaderEmptyFile", "", WithoutHeader(), false, {}, {}, 0},
        RecordsCase{"DelimiterGiven",
                    "a;b\n1,5;2\n",
                    WithoutHeader(';'),
                    false,
                    {},
                    {{"a", "b"}, {"1,5", "2"}},
                    0},
        RecordsCase{"TabGiven",
                    "a\tb c\n\"1\t2\"\t3\n",
                    WithoutHeader('\t'),
                    false,
                    {},
                    {{"a", "b c"}, {"1\t2", "3"}},
                    0}));

// An input and the delimiter that should be chosen for it, with no option set.
struct SniffCase {
    const char* name;
    std::string input;
    char delimiter;
    friend void PrintTo(const SniffCase& c, std::ostream* out) { *out << c.name; }
};

class Sniffing : public ::testing::TestWithParam<SniffCase> {};

// Looks at the figure alone; how the fields are then split is left to the Records suite.
TEST_P(Sniffing, ChoosesTheDelimiterOfMostLines) {
    EXPECT_EQ(GetParam().delimiter, ReadBytes(GetParam().input).figures.delimiter);
}

// Repeats the line as it stands, so its line break must be part of it.
std::string Lines(const std::string& line, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += line;
    }
    return text;
}

// What counts is how many lines agree on the same number, not the total. In "a;b|c", "d;e|f;g",
// "h|i" both candidates occur three times, but semicolons go 1, 2, 0 and pipes 1, 1, 1, so the
// pipe wins. The two cases on the sample's size put more comma lines after it than semicolon lines
// within it (30 against 20, 10 against 3), so reading too far would turn the answer to the comma.
INSTANTIATE_TEST_SUITE_P(
    Csv, Sniffing,
    ::testing::Values(
        SniffCase{"Comma", "a,b,c\n1,2,3\n", ','}, SniffCase{"Semicolon", "a;b\n1,5;2,5\n", ';'},
        SniffCase{"Tab", "a\tb\n1\t2\n", '\t'}, SniffCase{"Pipe", "a|b|c\r\n1|2|3\r\n", '|'},
        SniffCase{"AfterTheBom",
                  "\xEF\xBB\xBF"
                  "a;b\n1;2\n",
                  ';'},
        SniffCase{"TiesGoToTheComma", "a,b;c\n1,2;3\n", ','},
        SniffCase{"NoCandidateGivesTheComma", "alpha\nbeta\n", ','},
        SniffCase{"EmptyFileGivesTheComma", "", ','},
        SniffCase{"TheSameCountOnMostLines", "a;b|c\nd;e|f;g\nh|i\n", '|'},
        SniffCase{"QuotedDelimitersNotCounted", "\"x;y\",1,2\n\"p;q\",3\n", ','},
        SniffCase{"DoubledQuotesStayInQuotes", "\"a\"\"b,c\"|1\n\"d\"\"e,f\"|2\n", '|'},
        SniffCase{"LineBreaksInQuotesNotCounted", "a;b\n\"1\n2,3,4\";5\n", ';'},
        SniffCase{"OneLineWithoutLineBreak", "a;b", ';'},
        SniffCase{"LoneCrLines", "a|b\r1|2\r", '|'},
        // Only the first twenty records count.
        SniffCase{"FirstTwentyRecords", Lines("a;b\n", 20) + Lines("a,b,c\n", 30), ';'},
        // Only the first 64 KiB count; a line cut there is not counted.
        SniffCase{"First64KiB",
                  Lines("a;b\n", 3) + std::string(70000, 'x') + "\n" + Lines("a,b\n", 10), ';'}));

// The bytes of one field and whether they are valid UTF-8. They go into the record unquoted, so
// they must not hold a comma, a quote at the start or a line break.
struct Utf8Case {
    const char* name;
    std::string field;
    bool valid;
    friend void PrintTo(const Utf8Case& c, std::ostream* out) { *out << c.name; }
};

class Utf8 : public ::testing::TestWithParam<Utf8Case> {};

// Invalid bytes are counted once for the field, however many there are, and reach the sink
// unchanged.
TEST_P(Utf8, InvalidFieldsCountedAndDeliveredAsBytes) {
    // The field stands between two valid ones. A sequence cut short, such as E2 82, meets the
    // comma next, which must still end the field, and the valid last field must not add to the
    // count.
    const Read read = ReadBytes("ok," + GetParam().field + ",\xC3\xA9\n", WithoutHeader());
    // The extra parentheses are needed because the preprocessor does not group by braces: it would
    // take the commas of the list as separators of the macro's arguments.
    EXPECT_EQ((Rows{{"ok", GetParam().field, "\xC3\xA9"}}), read.rows);
    EXPECT_EQ(GetParam().valid ? 0u : 1u, read.figures.invalidUtf8);
}

// The valid limits are the smallest two-byte character, the largest three-byte one and the largest
// of all, U+10FFFF. Forty ASCII bytes before a bad one make sure that a check which passes over
// ASCII in longer steps still looks at what follows.
INSTANTIATE_TEST_SUITE_P(
    Csv, Utf8,
    ::testing::Values(
        Utf8Case{"Ascii", "plain text", true},
        Utf8Case{"TwoThreeAndFourBytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        Utf8Case{"Limits", "\xC2\x80\xEF\xBF\xBF\xF4\x8F\xBF\xBF", true},
        Utf8Case{"LoneContinuation", "a\x80", false}, Utf8Case{"ByteFF", "\xFF", false},
        Utf8Case{"LeadWithoutContinuation", "\xC3(", false},
        Utf8Case{"CutSequence", "\xE2\x82", false}, Utf8Case{"Overlong", "\xC0\xAF", false},
        Utf8Case{"OverlongThreeBytes", "\xE0\x80\xAF", false},
        Utf8Case{"Surrogate", "\xED\xA0\x80", false},
        Utf8Case{"BeyondU10FFFF", "\xF4\x90\x80\x80", false},
        Utf8Case{"LongAsciiThenInvalid", std::string(40, 'a') + "\xFE", false}));

// With one byte a field and two columns, the header gives one invalid field (FF), one cut field
// (bc to b) and one dropped field (d). The row drops its 3, so two are dropped in all. Neither
// record is ragged, as both have three fields.
TEST(CsvFigures, CountTheHeadersFieldsToo) {
    CsvOptions options = Limited(1, 2);
    // Limited turns the header off, so it is turned on again here.
    options.header = true;
    const Read read = ReadBytes("\xFF,bc,d\n1,2,3\n", options);
    EXPECT_EQ((Fields{"\xFF", "b"}), read.header);
    EXPECT_EQ((Rows{{"1", "2"}}), read.rows);
    EXPECT_EQ((CsvFigures{1, 0, 1, 1, 2, ','}), read.figures);
}

// The field as written in the input, the limit in bytes and the value that should arrive.
struct LongFieldCase {
    const char* name;
    std::string field;
    std::size_t maximum;
    std::string delivered;
    friend void PrintTo(const LongFieldCase& c, std::ostream* out) { *out << c.name; }
};

class LongFields : public ::testing::TestWithParam<LongFieldCase> {};

// The limit is in bytes, but the cut moves back to the start of a character that would not fit
// whole, so the delivered value can be shorter than the limit.
TEST_P(LongFields, AreCutBeforeTheSequenceThatCrossesTheLimit) {
    const LongFieldCase& c = GetParam();
    const Read read = ReadBytes(c.field + "\n", Limited(c.maximum, 4096));
    EXPECT_EQ((Rows{{c.delivered}}), read.rows);
    // A field counts as cut when the delivered value differs from the written one. This holds for
    // unquoted fields; a quoted field that fits would differ by its quotes alone and so cannot be
    // a case here.
    EXPECT_EQ(c.delivered == c.field ? 0u : 1u, read.figures.longFields);
}

// Two characters of three bytes each, with a limit of 4 or 5, give the first only, 3 bytes. One of
// four bytes with a limit of 3 gives an empty field. Continuation bytes without a lead byte have
// no start to move back to, so they are cut at the limit itself. In the quoted case a doubled
// quote takes one byte of the limit, not two: the value a"b"c becomes a"b.
INSTANTIATE_TEST_SUITE_P(
    Csv, LongFields,
    ::testing::Values(
        LongFieldCase{"Ascii", "abcdef", 3, "abc"}, LongFieldCase{"AtTheLimit", "abc", 3, "abc"},
        LongFieldCase{"BeforeATwoByteSequence", "a\xC3\xA9", 2, "a"},
        LongFieldCase{"AfterATwoByteSequence", "a\xC3\xA9z", 3, "a\xC3\xA9"},
        LongFieldCase{"InsideAThreeByteSequence", "\xE6\x97\xA5\xE6\x9C\xAC", 4, "\xE6\x97\xA5"},
        LongFieldCase{"AtItsLastByte", "\xE6\x97\xA5\xE6\x9C\xAC", 5, "\xE6\x97\xA5"},
        LongFieldCase{"InsideAFourByteSequence", "\xF0\x9F\x98\x80x", 3, ""},
        LongFieldCase{"StrayContinuationsCutAtTheLimit", "ab\x80\x80\x80\x80", 3, "ab\x80"},
        LongFieldCase{"QuotedWithDoubledQuotes", "\"a\"\"b\"\"c\"", 3, "a\"b"},
        LongFieldCase{"ZeroLimit", "abc", 0, ""}));

// The records have 4, 4, 2 and 3 fields. The first sets the width at 4, so the last two are
// ragged, and with two columns kept they drop 2, 2, 0 and 1 fields, 5 in all.
TEST(CsvColumns, BeyondTheMaximumAreDroppedAndCounted) {
    const Read read = ReadBytes("a,b,c,d\n1,2,3,4\n1,2\n\"x\ny\",\"z\",w\n", Limited(65536, 2));
    EXPECT_EQ((Rows{{"a", "b"}, {"1", "2"}, {"1", "2"}, {"x\ny", "z"}}), read.rows);
    // Rows are ragged by their whole field count, the dropped fields included.
    EXPECT_EQ((CsvFigures{4, 2, 0, 0, 5, ','}), read.figures);
}

// An unterminatedLine of 0 means that the reading ended before it came to the open quote.
struct SampleCase {
    std::uint64_t sampleRows;
    bool header;
    Rows rows;
    std::uint64_t unterminatedLine;
    friend void PrintTo(const SampleCase& c, std::ostream* out) {
        *out << c.sampleRows << (c.header ? " with" : " without") << " header";
    }
};

class SampleRows : public ::testing::TestWithParam<SampleCase> {};

// An open quote after the sample is never reached.
TEST_P(SampleRows, StopTheReadingAfterThatManyDataRows) {
    CsvOptions options;
    options.sampleRows = GetParam().sampleRows;
    options.header = GetParam().header;
    const std::string input = "a\n1\n2\n3\n\"open\n";
    const Read read = ReadBytes(input, options);
    EXPECT_EQ(GetParam().unterminatedLine, read.figures.unterminatedLine);
    EXPECT_EQ(GetParam().rows, read.rows);
    EXPECT_EQ(GetParam().rows.size(), read.figures.rows);
}

// With a header, a sample of 3 ends after the row 3, and a sample of 4 goes on to the open quote.
// Without a header, a counts as a data row, so a sample of 2 gives a and 1. A sample of 0 sets no
// limit.
INSTANTIATE_TEST_SUITE_P(Csv, SampleRows,
                         ::testing::Values(SampleCase{1, true, {{"1"}}, 0},
                                           SampleCase{3, true, {{"1"}, {"2"}, {"3"}}, 0},
                                           SampleCase{2, false, {{"a"}, {"1"}}, 0},
                                           SampleCase{4, true, {{"1"}, {"2"}, {"3"}}, 5},
                                           SampleCase{0, true, {{"1"}, {"2"}, {"3"}}, 5}));

// The line is counted from 1.
struct UnterminatedCase {
    const char* name;
    std::string input;
    std::uint64_t line;
    Rows rows;  // those before the open quote's record, without a header
    friend void PrintTo(const UnterminatedCase& c, std::ostream* out) { *out << c.name; }
};

class UnterminatedQuote : public ::testing::TestWithParam<UnterminatedCase> {};

// The rows before the open quote's record are delivered; its record, which holds all the rest
// of the input, is not.
TEST_P(UnterminatedQuote, NamesTheLineWhereTheFieldBeganAndKeepsTheRowsBefore) {
    // An open quote is no error: the reading returns normally and reports it through its figures.
    const Read read = ReadBytes(GetParam().input, WithoutHeader());
    EXPECT_EQ(GetParam().line, read.figures.unterminatedLine);
    EXPECT_EQ(GetParam().rows, read.rows);
    EXPECT_EQ(GetParam().rows.size(), read.figures.rows);
}

// Lines that the input took before the reader's first count in the line named.
TEST(CsvUnterminatedQuote, CountsTheLinesTakenBefore) {
    CsvOptions options;
    options.firstLine = 4;
    EXPECT_EQ(5u, ReadBytes("a\n\"b\n", options).figures.unterminatedLine);
}

INSTANTIATE_TEST_SUITE_P(
    Csv, UnterminatedQuote,
    ::testing::Values(UnterminatedCase{"FirstLine", "\"a", 1, {}},
                      UnterminatedCase{"AfterAField", "a,b\n1,\"x\n", 2, {{"a", "b"}}},
                      UnterminatedCase{"AfterQuotedLineBreaks",
                                       "a,b\n\"x\ny\",1\n2,\"open\n",
                                       4,
                                       {{"a", "b"}, {"x\ny", "1"}}},
                      UnterminatedCase{"CrlfLines", "a\r\n\r\n\"x\r\ny", 3, {{"a"}}},
                      UnterminatedCase{"LoneCrLines", "a\r\rb\r\"x\rq\r", 4, {{"a"}, {"b"}}},
                      UnterminatedCase{"BomNotALine",
                                       "\xEF\xBB\xBF"
                                       "a\n\"",
                                       2,
                                       {{"a"}}},
                      UnterminatedCase{"AfterADoubledQuote", "a\n\"x\"\"\n", 2, {{"a"}}}));

// An input read under a cap of 10 bytes a record, and the whole message it should give.
struct LongRecordCase {
    const char* name;
    std::string input;
    std::string error;  // "" when the records are read
    friend void PrintTo(const LongRecordCase& c, std::ostream* out) { *out << c.name; }
};

class LongRecords : public ::testing::TestWithParam<LongRecordCase> {};

TEST_P(LongRecords, EndTheReadingNamingTheRecordAndItsLine) {
    CsvOptions options;
    options.maximumRecord = 10;
    // Only the error is looked at; the Read is dropped.
    EXPECT_EQ(GetParam().error, ErrorOf([&] { ReadBytes(GetParam().input, options); }));
}

INSTANTIATE_TEST_SUITE_P(
    Csv, LongRecords,
    ::testing::Values(
        LongRecordCase{"AtTheCap", "a,b\n012345,789\n0123456789", ""},
        LongRecordCase{"LineBreaksNotCounted", "a\r\n0123456789\r\n\r\n0123456789\r", ""},
        LongRecordCase{"BlankLinesAndTheBomNotCounted", "\xEF\xBB\xBF\n\n0123456789\n", ""},
        LongRecordCase{"OneByteMore", "a,b\n0123,567890\n",
                       "Record 2 (line 2) of input.csv is longer than 10 bytes"},
        LongRecordCase{"TheHeader", "0123456789a\n1\n",
                       "Record 1 (line 1) of input.csv is longer than 10 bytes"},
        LongRecordCase{"TheLastWithoutALineBreak", "a\n\n\nb\n01234567890",
                       "Record 3 (line 5) of input.csv is longer than 10 bytes"},
        LongRecordCase{"QuotedLineBreaksCounted", "a\n\"1\n2\n3\n4\n5\",\n",
                       "Record 2 (line 2) of input.csv is longer than 10 bytes"},
        LongRecordCase{"AQuoteNeverClosed", "a\nb\n1,\"23456789\n1\n2",
                       "Record 3 (line 3) of input.csv is longer than 10 bytes: its quote "
                       "opened at line 3 is not closed"},
        // Within the cap, an open quote at the end leaves its record out (with its line).
        LongRecordCase{"AShortQuoteNeverClosed", "a\n\"12", ""}),
    [](const ::testing::TestParamInfo<LongRecordCase>& info) { return info.param.name; });

// The cap is checked as the blocks come, so an input without a line break ends early.
TEST(CsvBlocks, ARecordLongerThanTheCapAcrossBlocksEndsTheReading) {
    TempDir folder;
    CsvOptions options;
    options.maximumRecord = kBlock + 10;
    // The cap lies ten bytes past a block, so this record has to be carried over a block's end and
    // still pass at exactly the limit.
    const std::string atCap = folder.Write("cap.csv", "a\n" + std::string(kBlock + 10, 'x') + "\n");
    EXPECT_EQ(1u, ReadPath(atCap, options).rows.size());
    // The quote is never closed, so the message must name it as well. The cap of 1048586 is one
    // block of 1048576 plus 10.
    const std::string over = folder.Write("over.csv", "a\n\"" + std::string(3 * kBlock, 'x'));
    EXPECT_EQ("Record 2 (line 2) of " + over +
                  " is longer than 1048586 bytes: its quote opened "
                  "at line 2 is not closed",
              ErrorOf([&] { ReadPath(over, options); }));
    // Zero bytes are data and the device gives them without end, so no line break and no end of
    // file would stop this reading; the default cap does.
    EXPECT_EQ("Record 1 (line 1) of /dev/zero is longer than 16777216 bytes",
              ErrorOf([&] { ReadPath("/dev/zero"); }));
    // A sample does not help here, as no record is ever completed to be counted; the default cap
    // must end this reading too.
    options.sampleRows = 10;
    options.maximumRecord = CsvOptions().maximumRecord;
    EXPECT_EQ("Record 1 (line 1) of /dev/zero is longer than 16777216 bytes",
              ErrorOf([&] { ReadPath("/dev/zero", options); }));
}

// Each of the three characters already has a meaning in the format, so giving one as the delimiter
// is an error whatever the input holds.
TEST(CsvDelimiter, AQuoteOrALineBreakIsRefused) {
    for (const char delimiter : {'"', '\n', '\r'}) {
        EXPECT_EQ("A quote or a line break cannot be the delimiter of input.csv",
                  ErrorOf([&] { ReadBytes("a,b\n", WithoutHeader(delimiter)); }));
    }
}

// One filler line brings the records to the block's end at every offset in turn.
TEST(CsvBlocks, RecordsAcrossTheEndOfABlockReadAsAnyOther) {
    const std::string records =
        "\"a\"\"b\",\"c\r\nd\"\r\ne,\"\"\rf\"g\",h\r\n\r\n\"\"\"\"\n\xC3\xA9\xE2\x82\xAC,"
        "\"q\"r\n\xC3,\xA9\n";
    const Rows expected{
        {"a\"b", "c\r\nd"}, {"e", ""}, {"f\"g\"", "h"}, {"\""}, {"\xC3\xA9\xE2\x82\xAC", "qr"},
        {"\xC3", "\xA9"}};
    // The filler and its line break take kBlock - offset bytes, so the block ends offset bytes
    // into the records: at 0 just before them, at records.size() just after them. The one offset
    // more puts the end behind the quote that opens the added field.
    for (std::size_t offset = 0; offset <= records.size() + 1; ++offset) {
        const std::string filler(kBlock - offset - 1, 'x');
        // The delimiter is given because the filler alone is longer than the 64 KiB the sniffing
        // looks at.
        CsvOptions options = WithoutHeader(',');
        // Lets the filler, at most kBlock - 1 bytes, arrive uncut.
        options.maximumField = kBlock;
        const Read read = ReadBytes(filler + "\n" + records, options);
        // Asserted, as the next lines take the first row and the range after it.
        ASSERT_EQ(expected.size() + 1, read.rows.size()) << "offset " << offset;
        // Compared as a truth value so that a failure does not print a megabyte of filler.
        EXPECT_TRUE(Fields{filler} == read.rows[0]) << "offset " << offset;
        EXPECT_EQ(expected, Rows(read.rows.begin() + 1, read.rows.end())) << "offset " << offset;
        // Halves of one character in two fields are two invalid fields, wherever they are.
        EXPECT_EQ(2u, read.figures.invalidUtf8) << "offset " << offset;
        // A CRLF cut by the block's end is one line break, inside quotes or not.
        EXPECT_EQ(10u,
                  ReadBytes(filler + "\n" + records + "\"open", options).figures.unterminatedLine)
            << "offset " << offset;
    }
}

// Once a field has reached its maximum, the reader must still follow it to its real end. The short
// fields and the record after the long ones show that it takes up again at the right place.
TEST(CsvBlocks, AFieldLongerThanSeveralBlocksIsKeptToTheMaximum) {
    const std::string longField(3 * kBlock + 5, 'a');
    CsvOptions options = Limited(2 * kBlock, 4096);
    // Of this field the first kBlock bytes are q, the doubled quote gives one byte more, and
    // kBlock - 1 of the a's fill the rest of the maximum of 2 * kBlock.
    const std::string quoted = "\"" + std::string(kBlock, 'q') + "\"\"" + longField + "\"";
    const Read read = ReadBytes("1," + longField + ",2\n" + quoted + ",3\n4,5\n", options);
    const Rows expected{{"1", std::string(2 * kBlock, 'a'), "2"},
                        {std::string(kBlock, 'q') + "\"" + std::string(kBlock - 1, 'a'), "3"},
                        {"4", "5"}};
    EXPECT_TRUE(expected == read.rows);
    EXPECT_EQ(2u, read.figures.longFields);
}

// Both records are longer than a block: the header has nearly 2 MB, the row 1199999 bytes. Each
// has 300000 fields, so none is ragged, and each keeps the default maximum of 4096.
TEST(CsvBlocks, ARecordOfManyColumnsAcrossBlocks) {
    std::string header;
    std::string row;
    for (int column = 0; column < 300000; ++column) {
        header += (column == 0 ? "" : ",") + std::to_string(column);
        row += column == 0 ? "\"v\"" : ",\"v\"";
    }
    const Read read = ReadBytes(header + "\n" + row + "\n");
    EXPECT_EQ(4096u, read.header.size());
    // The columns are numbered from 0, so the last one kept is 4095.
    EXPECT_EQ("4095", read.header.back());
    ASSERT_EQ(1u, read.rows.size());
    EXPECT_EQ(Fields(4096, "v"), read.rows[0]);
    EXPECT_EQ((CsvFigures{1, 0, 0, 0, 2 * (300000 - 4096), ','}), read.figures);
}

using Kind = tarnwick::testing::InputKind;
using tarnwick::testing::NameOf;
using tarnwick::testing::WriteWhole;

// Several blocks of rows with quoted fields, line breaks in quotes and CRLF: a pipe hands
// them over in pieces that cut records anywhere.
std::string ManyRows(Rows& rows) {
    // Builds the text and, beside it, the rows it should give, which are appended to the caller's
    // list without the header.
    std::string text = "id,name,note\r\n";
    for (int row = 0; row < 100000; ++row) {
        const std::string id = std::to_string(row);
        // This is the value as delivered; the text below writes the same note with its quotes
        // doubled. The two forms must be changed together. Row 3 reads said "3", a line break,
        // then left.
        const std::string note = row % 3 == 0 ? "said \"" + id + "\"\nthen left" : "n" + id;
        rows.push_back({id, "name " + id, note});
        text += id + ",\"name " + id + "\",\"" +
                (row % 3 == 0 ? "said \"\"" + id + "\"\"\nthen left" : note) + "\"\r\n";
    }
    return text;
}

class FileKinds : public ::testing::TestWithParam<Kind> {};

// The same bytes must give the same result from each kind of input. Pipes cannot be rewound, so
// whatever the reader takes in for the BOM and the sniffing must also serve for the records.
TEST_P(FileKinds, AreReadOnceAsTheirBytesAre) {
    TempDir folder;
    Rows rows;
    const std::string content = ManyRows(rows);
    // Guards the test's purpose: with less content the records might not cross the ends of the
    // blocks.
    ASSERT_GT(content.size(), 2 * kBlock);
    const tarnwick::testing::OfferedInput offered(
        GetParam(), folder, GetParam() == Kind::kFifo ? "fifo.csv" : "file.csv", content, "-");
    const Read read = ReadPath(offered.Path());
    EXPECT_EQ((Fields{"id", "name", "note"}), read.header);
    // Compared as a truth value, since a failure would otherwise print from lists of 100000 rows.
    EXPECT_TRUE(rows == read.rows);
    EXPECT_EQ((CsvFigures{100000, 0, 0, 0, 0, ','}), read.figures);
}

// Names the test cases by their kind of input; without it googletest would number them.
std::string TestNameOf(const ::testing::TestParamInfo<Kind>& info) {
    return NameOf(info.param);
}

INSTANTIATE_TEST_SUITE_P(Csv, FileKinds,
                         ::testing::Values(Kind::kRegular, Kind::kPipe, Kind::kFifo,
                                           Kind::kStandardInput),
                         TestNameOf);

TEST(CsvFiles, ThatCannotBeOpenedOrReadAreNamed) {
    TempDir folder;
    const std::string missing = folder.Path("missing.csv");
    EXPECT_EQ("Cannot open file: " + missing + " (No such file or directory)",
              ErrorOf([&] { ReadPath(missing); }));
    // A directory can be opened for reading only on Linux, so this message does not follow from a
    // plain open.
    EXPECT_EQ("Cannot open file: " + folder.Path("") + " (Is a directory)",
              ErrorOf([&] { ReadPath(folder.Path("")); }));
    EXPECT_EQ("Cannot open file:  (No such file or directory)", ErrorOf([&] { ReadPath(""); }));
    // Reading a process's memory from its first address fails, although the file opens.
    EXPECT_EQ("Cannot read file: /proc/self/mem", ErrorOf([&] { ReadPath("/proc/self/mem"); }));
}

// The open quote in the file gives no error of its own; the message comes from the delimiter and
// must carry the path that was given.
TEST(CsvFiles, AnErrorNamesThePathRead) {
    TempDir folder;
    const std::string path = folder.Write("open.csv", "a\n\"b\n");
    EXPECT_EQ("A quote or a line break cannot be the delimiter of " + path,
              ErrorOf([&] { ReadPath(path, WithoutHeader('"')); }));
}

// The highest resident memory of the process so far, which Linux gives in KiB. It does not fall
// when memory is freed, so the difference of two calls is the growth beyond the earlier peak.
long PeakKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// An open quote at the start of 200 MiB without a line break, from a pipe: the field is kept
// to its maximum, so the memory stays flat while the reader looks for the closing quote.
TEST(CsvMemory, StaysBoundedByTheKeptPartOfARecord) {
    TempDir folder;
    const long before = PeakKiB();
    // The first block holds the header, the opening quote and x up to its full size. After it has
    // been written, the thread refills the string with y, so the quote is sent once.
    std::string piece = "a\n\"";
    piece.resize(kBlock, 'x');
    int ends[2];
    ASSERT_EQ(0, pipe(ends));
    // The writing needs a thread of its own: a pipe holds far less than 200 MiB, so a writer in
    // this thread would block before the reading began. The thread alone uses piece until the
    // join.
    std::thread writer([&piece, end = ends[1]] {
        for (int block = 0; block < 200; ++block) {
            WriteWhole(end, piece);
            piece.assign(kBlock, 'y');
        }
        // Gives the reader its end of input; with the writing end still open it would wait for
        // more.
        close(end);
    });
    // Gives the pipe a path, so that it goes through the same opening as a file.
    const std::string path = "/dev/fd/" + std::to_string(ends[0]);
    CsvOptions options;
    // The default cap would end the reading at 16 MiB with an error, long before the input is used
    // up.
    options.maximumRecord = std::numeric_limits<std::size_t>::max();
    EXPECT_EQ(2u, ReadPath(path, options).figures.unterminatedLine);
    writer.join();
    // The reading end stays open until the writer has been joined, so that its writes do not meet
    // a pipe without a reader.
    close(ends[0]);
    // The bound is 64 MiB, less than a third of what was sent, so a reader that kept the whole
    // field would exceed it.
    EXPECT_LT(PeakKiB() - before, 64 * 1024);
}

}  // namespace
