// The input of a profile: compressed files decompressed by their first bytes, text in other
// encodings transcoded, rows skipped and comment lines taken before the header, and files of
// other formats refused with what they look like; each case a small file made here.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <ostream>
#include <string>
#include <vector>

#include "kinds/csv/CsvReader.h"
#include "kinds/csv/Input.h"
#include "support/TempDir.h"

namespace {

using tarnwick::kinds::CsvError;
using tarnwick::kinds::CsvOptions;
using tarnwick::kinds::CsvReader;
using tarnwick::kinds::CsvSink;
using tarnwick::kinds::Input;
using tarnwick::kinds::InputOptions;
using tarnwick::testing::TempDir;

using Rows = std::vector<std::vector<std::string>>;

// Builds byte strings, writes them to a temporary folder and checks what the CSV input layer makes
// of them. Small helpers compress, transcode or imitate a format, and ReadFile passes the file
// through Input and CsvReader into a Recorder, gathering rows and figures, or the error text, in
// an Outcome. The parameterized test compares that Outcome field by field with the one its table
// row expects, once the real path has taken the place of the '@' in the message. Two further tests
// use long inputs, to cross block ends and to pass a very long comment line.
std::string Gzip(const std::string& text) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own
    // zlib wrapping; without it the bytes would not begin as a gzip file does.
    EXPECT_EQ(Z_OK, deflateInit2(&stream, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
    // deflateBound reads the settings of the stream, so it comes after deflateInit2. The room has
    // to hold the whole result, because deflate is called once.
    std::string out(deflateBound(&stream, text.size()) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH in a single call returns Z_STREAM_END only when all the output fitted; Z_OK here
    // would mean that the buffer was too small.
    EXPECT_EQ(Z_STREAM_END, deflate(&stream, Z_FINISH));
    // The spare room is cut off, so two results can be joined with no padding between their
    // members, as the GzipMembers case does.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

std::string Bzip2(const std::string& text) {
    // bzip2 can make short or dense input longer, so the room is the text, one percent of it and a
    // fixed surplus: the 20 bytes of kText get 20 + 0 + 700 = 720.
    std::string out(text.size() + text.size() / 100 + 700, '\0');
    // Carries the room into the call and the number of bytes written out of it, which is what the
    // resize then uses.
    unsigned length = static_cast<unsigned>(out.size());
    EXPECT_EQ(BZ_OK, BZ2_bzBuffToBuffCompress(out.data(), &length, const_cast<char*>(text.data()),
                                              static_cast<unsigned>(text.size()), 9, 0, 0));
    out.resize(length);
    return out;
}

std::string Xz(const std::string& text) {
    std::string out(lzma_stream_buffer_bound(text.size()), '\0');
    // liblzma takes this as the position to write at and moves it on by what it wrote. Starting at
    // 0, it ends as the compressed length.
    std::size_t length = 0;
    EXPECT_EQ(LZMA_OK,
              lzma_easy_buffer_encode(6, LZMA_CHECK_CRC64, nullptr,
                                      reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                                      reinterpret_cast<uint8_t*>(out.data()), &length, out.size()));
    out.resize(length);
    return out;
}

std::string Zstd(const std::string& text) {
    std::string out(ZSTD_compressBound(text.size()), '\0');
    const std::size_t length = ZSTD_compress(out.data(), out.size(), text.data(), text.size(), 3);
    // ZSTD_compress returns either a length or an error code in the same integer, so the value is
    // tested before it serves as a size.
    EXPECT_EQ(0u, ZSTD_isError(length));
    out.resize(length);
    return out;
}

// A sink that keeps what the reader hands it. The fields arrive as views, which own no bytes, so
// they are copied into strings that last after the call and after the reader is gone.
class Recorder : public CsvSink {
  public:
    // The header is stored like any row, which makes it rows[0] and lets a case state the whole
    // file as one table.
    void Header(const std::vector<std::string_view>& fields) override { Row(fields); }
    void Row(const std::vector<std::string_view>& fields) override {
        rows.emplace_back(fields.begin(), fields.end());
    }
    Rows rows;
};

struct Outcome {
    Rows rows;          // the header first
    std::string error;  // "" when read; "@" stands for the file's path
    // The compressions undone, outermost first and joined by '+': xz data inside gzip gives
    // "gzip+xz". It is empty for plain input and, in this table, for input that was refused.
    std::string compression;
    // The encoding the text was transcoded from: "UTF-16LE" when a byte order mark told it, or the
    // name as the options gave it, such as "latin1". It stays empty when the bytes were read as
    // they are, even if utf-8 was named.
    std::string encoding;
    // Blank lines among the comments do not count: the Comments case has two lines beginning with
    // '#', a blank one and a third with '#', and expects 3. Comments that are kept as rows count
    // 0.
    std::uint64_t commentLines;
};

struct InputCase {
    const char* name;
    std::string bytes;
    InputOptions options;
    Outcome outcome;
    // GoogleTest finds this overload through the argument's type and prints the case's name in a
    // failure, instead of a dump of the object's bytes.
    friend void PrintTo(const InputCase& c, std::ostream* out) { *out << c.name; }
};

// Turns one reading into a value that can be compared. Opening the input and reading it share the
// try block, so a refusal at either stage ends up in the error field.
Outcome ReadFile(const std::string& path, const InputOptions& options) {
    // The braces set commentLines to zero; the member has no initializer of its own, and a refused
    // file returns before it is assigned.
    Outcome outcome{};
    try {
        Input input(path, options);
        Recorder recorder;
        CsvReader().ReadSource(input, path, CsvOptions(), recorder);
        // Results are copied once ReadSource has returned. If it throws halfway, rows already
        // recorded are dropped and the figures stay empty, which is what the cases of cut and
        // damaged data expect.
        outcome.rows = recorder.rows;
        outcome.compression = input.Figures().compression;
        outcome.encoding = input.Figures().encoding;
        outcome.commentLines = input.Figures().commentLines;
    } catch (const CsvError& error) {
        outcome.error = error.what();
    }
    return outcome;
}

class Inputs : public ::testing::TestWithParam<InputCase> {};

TEST_P(Inputs, AreReadOrRefusedAsTheirBytesSay) {
    TempDir folder;
    // The file is called "input" in every case, with no extension, so its name gives no hint of
    // the format and the decision has to come from the bytes or the options.
    const std::string path = folder.Write("input", GetParam().bytes);
    const Outcome outcome = ReadFile(path, GetParam().options);
    // A copy, because the parameter is const and the path of the temporary folder is not known
    // until the test runs.
    Outcome expected = GetParam().outcome;
    // Replaces the first '@' only. A message without one, such as that of an unknown encoding, is
    // compared as it stands.
    if (const std::size_t at = expected.error.find('@'); at != std::string::npos) {
        expected.error.replace(at, 1, path);
    }
    EXPECT_EQ(expected.error, outcome.error);
    EXPECT_EQ(expected.rows, outcome.rows);
    EXPECT_EQ(expected.compression, outcome.compression);
    EXPECT_EQ(expected.encoding, outcome.encoding);
    EXPECT_EQ(expected.commentLines, outcome.commentLines);
}

// The 20 bytes of text and the table they must give, shared by the cases in which only the packing
// or the encoding differs.
const std::string kText = "code,city\nGB,London\n";
const Rows kRows = {{"code", "city"}, {"GB", "London"}};

// Options with nothing but an encoding set. A name makes up for a missing byte order mark, as in
// Utf16WithoutBomNamed, and an unknown name is an error even when the text is plain ASCII.
InputOptions Encoding(const char* name) {
    InputOptions options;
    options.encoding = name;
    return options;
}

// Skipped rows are lines of the file, blank ones included: 2 passes both the title and the empty
// line of the SkipRows case. A number past the end leaves no rows and is no error. Calling it with
// 0 and true sets keepComments alone.
InputOptions SkipRows(std::uint64_t rows, bool keepComments = false) {
    InputOptions options;
    options.skipRows = rows;
    options.keepComments = keepComments;
    return options;
}

// Widens each character to two bytes by adding a zero byte, which is right for ASCII only: 'a'
// becomes 61 00 when little is true, else 00 61. No byte order mark is written; callers put one in
// front where the case needs it.
std::string Utf16(const std::string& ascii, bool little) {
    std::string out;
    for (const char c : ascii) {
        // The braces build a string of these two characters. With parentheses, the first argument
        // would be taken as a repeat count.
        out += little ? std::string{c, '\0'} : std::string{'\0', c};
    }
    return out;
}

std::string Utf32Le(const std::string& ascii) {
    std::string out;
    for (const char c : ascii) {
        out += std::string{c, '\0', '\0', '\0'};
    }
    return out;
}

// Makes the start of a zip file: a local file header of 30 bytes, then the entry's name, with no
// real archive behind it. The name's length is written in one byte, so the name has to stay short:
// "data.csv" gives 08 00, and the two zeros after it say that no extra field follows.
std::string Zip(const std::string& firstEntry) {
    std::string header("PK\x03\x04", 4);
    header.resize(26, '\0');
    header += std::string{static_cast<char>(firstEntry.size()), '\0', '\0', '\0'};
    return header + firstEntry + "...";
}

// One header block of 512 bytes with a name at its start and the "ustar" mark at byte 257, then
// the content. Both replacements are as long as what they replace, so the content begins at byte
// 512. The other header fields stay zero.
std::string Tar(const std::string& content) {
    std::string block(512, '\0');
    block.replace(0, 8, "data.csv");
    block.replace(257, 5, "ustar");
    return block + content;
}

// Shared by a gzip file cut after 20 bytes and one with four bytes overwritten: the message does
// not tell the two apart.
const std::string kCut = "The gzip data of @ is damaged or cut short";

// An expected outcome lists rows, error, compression, encoding and comment lines, in that order.
// Positions in decoding errors count from after the byte order mark: InvalidUtf16 has four good
// bytes behind the mark, so it fails at byte 4, not 6. A literal without a length ends at its
// first zero byte, which leaves eight bytes in the Png case; where zeros matter, the length is
// given.
INSTANTIATE_TEST_SUITE_P(
    Kinds, Inputs,
    ::testing::Values(
        InputCase{"Plain", kText, {}, {kRows, "", "", "", 0}},
        InputCase{"Gzip", Gzip(kText), {}, {kRows, "", "gzip", "", 0}},
        InputCase{"Bzip2", Bzip2(kText), {}, {kRows, "", "bzip2", "", 0}},
        InputCase{"Xz", Xz(kText), {}, {kRows, "", "xz", "", 0}},
        InputCase{"Zstd", Zstd(kText), {}, {kRows, "", "zstd", "", 0}},
        // Concatenated streams, as cat of two compressed files or a parallel compressor makes.
        InputCase{"GzipMembers",
                  Gzip("code,city\n") + Gzip("GB,London\n"),
                  {},
                  {kRows, "", "gzip", "", 0}},
        InputCase{"Bzip2Streams",
                  Bzip2("code,city\n") + Bzip2("GB,London\n"),
                  {},
                  {kRows, "", "bzip2", "", 0}},
        InputCase{"XzStreams", Xz("code,city\n") + Xz("GB,London\n"), {}, {kRows, "", "xz", "", 0}},
        InputCase{"ZstdFrames",
                  Zstd("code,city\n") + Zstd("GB,London\n"),
                  {},
                  {kRows, "", "zstd", "", 0}},
        InputCase{"GzipOfXz", Gzip(Xz(kText)), {}, {kRows, "", "gzip+xz", "", 0}},
        InputCase{"GzipCut", Gzip(kText).substr(0, 20), {}, {{}, kCut, "", "", 0}},
        InputCase{"Bzip2Cut",
                  Bzip2(kText).substr(0, 30),
                  {},
                  {{}, "The bzip2 data of @ is damaged or cut short", "", "", 0}},
        InputCase{"XzCut",
                  Xz(kText).substr(0, 30),
                  {},
                  {{}, "The xz data of @ is damaged or cut short", "", "", 0}},
        InputCase{"ZstdCut",
                  Zstd(kText).substr(0, 12),
                  {},
                  {{}, "The zstd data of @ is damaged or cut short", "", "", 0}},
        InputCase{"GzipDamaged",
                  Gzip(kText).replace(12, 4, "\xFF\xFF\xFF\xFF"),
                  {},
                  {{}, kCut, "", "", 0}},
        InputCase{
            "Utf16LeBom", "\xFF\xFE" + Utf16(kText, true), {}, {kRows, "", "", "UTF-16LE", 0}},
        InputCase{
            "Utf16BeBom", "\xFE\xFF" + Utf16(kText, false), {}, {kRows, "", "", "UTF-16BE", 0}},
        InputCase{"Utf32LeBom",
                  std::string("\xFF\xFE\0\0", 4) + Utf32Le(kText),
                  {},
                  {kRows, "", "", "UTF-32LE", 0}},
        InputCase{"Utf16OfGzip",
                  Gzip("\xFF\xFE" + Utf16(kText, true)),
                  {},
                  {kRows, "", "gzip", "UTF-16LE", 0}},
        InputCase{"Latin1Named",
                  "name\nZo\xEB\n",
                  Encoding("latin1"),
                  {{{"name"}, {"Zo\xC3\xAB"}}, "", "", "latin1", 0}},
        InputCase{"Utf16WithoutBomNamed",
                  Utf16(kText, true),
                  Encoding("UTF-16LE"),
                  {kRows, "", "", "UTF-16LE", 0}},
        // UTF-8 named is read as it is: the reader counts what is not UTF-8 instead.
        InputCase{"Utf8Named",
                  "name\nZo\xEB\n",
                  Encoding("utf-8"),
                  {{{"name"}, {"Zo\xEB"}}, "", "", "", 0}},
        InputCase{"UnknownEncoding",
                  kText,
                  Encoding("no-such-code"),
                  {{}, "Unknown encoding: no-such-code", "", "", 0}},
        InputCase{"InvalidUtf16",
                  "\xFF\xFE" + Utf16("a\n", true) + std::string("\x00\xDC", 2),
                  {},
                  {{}, "Cannot decode @ as UTF-16LE: invalid bytes at byte 4", "", "", 0}},
        InputCase{"Utf16CutInACharacter",
                  "\xFF\xFE" + Utf16("a\nb", true) + "c",
                  {},
                  {{}, "Cannot decode @ as UTF-16LE: invalid bytes at byte 6", "", "", 0}},
        InputCase{"Comments",
                  "# Data source: a survey\n#\n\n# more\ncode,city\nGB,London\n",
                  {},
                  {kRows, "", "", "", 3}},
        InputCase{"CommentsAfterAUtf8Bom",
                  "\xEF\xBB\xBF# source\r\ncode,city\r\nGB,London\r\n",
                  {},
                  {kRows, "", "", "", 1}},
        InputCase{"AHeaderNamedHash",
                  "#,name\n1,Ada\n",
                  {},
                  {{{"#", "name"}, {"1", "Ada"}}, "", "", "", 0}},
        // A header whose first column's name begins with # has no more fields than the row
        // after it, ragged or not.
        InputCase{"AHeaderOfAHashName",
                  "#AgencyID,Token\n1,AB\n",
                  {},
                  {{{"#AgencyID", "Token"}, {"1", "AB"}}, "", "", "", 0}},
        InputCase{"AHeaderOfAHashNameOverARaggedRow",
                  "#id,name\n1,Navy, Australia\n",
                  {},
                  {{{"#id", "name"}, {"1", "Navy", " Australia"}}, "", "", "", 0}},
        InputCase{"AHeaderOfAHashNameOverABlankLine",
                  "#id;name\r\n\r\n1;\"Ada;L\"\n",
                  {},
                  {{{"#id", "name"}, {"1", "Ada;L"}}, "", "", "", 0}},
        InputCase{"ACommentOfDelimitersAfterABlank",
                  "# columns: code, city\ncode,city\n",
                  {},
                  {{{"code", "city"}}, "", "", "", 1}},
        InputCase{"ACommentOfMoreFields",
                  "#exported,by,hand\ncode,city\n",
                  {},
                  {{{"code", "city"}}, "", "", "", 1}},
        InputCase{"ACommentOfOneField",
                  "#exported today\ncode,city\n",
                  {},
                  {{{"code", "city"}}, "", "", "", 1}},
        InputCase{"ACommentBeforeTheEnd", "#a,b", {}, {{}, "", "", "", 1}},
        InputCase{"CommentsKept",
                  "# note\ncode\n",
                  SkipRows(0, true),
                  {{{"# note"}, {"code"}}, "", "", "", 0}},
        InputCase{"HashLaterIsData",
                  "code\n# not a comment\n",
                  {},
                  {{{"code"}, {"# not a comment"}}, "", "", "", 0}},
        InputCase{"SkipRows",
                  "Report of May\r\n\r\ncode,city\nGB,London\n",
                  SkipRows(2),
                  {kRows, "", "", "", 0}},
        InputCase{"SkipRowsThenComments",
                  "title\n# c\ncode,city\nGB,London\n",
                  SkipRows(1),
                  {kRows, "", "", "", 1}},
        InputCase{"SkipAllRows", "a\nb\n", SkipRows(5), {{}, "", "", "", 0}},
        InputCase{"Empty", "", {}, {{}, "", "", "", 0}},
        InputCase{"Xlsx",
                  Zip("[Content_Types].xml") + "xl/workbook.xml",
                  {},
                  {{},
                   "@ looks like an Excel workbook (xlsx), not CSV: export or save it as CSV "
                   "and profile that",
                   "",
                   "",
                   0}},
        InputCase{"Ods",
                  Zip("mimetypeapplication/vnd.oasis.opendocument.spreadsheet"),
                  {},
                  {{},
                   "@ looks like an OpenDocument spreadsheet (ods), not CSV: export or save it "
                   "as CSV and profile that",
                   "",
                   "",
                   0}},
        InputCase{"Zip",
                  Zip("data.csv"),
                  {},
                  {{},
                   "@ looks like a zip archive, not CSV: unpack it and profile the CSV file "
                   "inside",
                   "",
                   "",
                   0}},
        InputCase{"Xls",
                  "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1....",
                  {},
                  {{},
                   "@ looks like an Excel 97-2003 workbook (xls) or another Office document, "
                   "not CSV: export or save it as CSV and profile that",
                   "",
                   "",
                   0}},
        InputCase{"Parquet",
                  "PAR1\x15\x04....PAR1",
                  {},
                  {{}, "@ looks like a Parquet file, not CSV: convert it to CSV first", "", "", 0}},
        InputCase{"Elf",
                  "\x7F"
                  "ELF\x02\x01\x01",
                  {},
                  {{},
                   "@ looks like a program or library (ELF), not CSV: give the CSV file of "
                   "the data instead",
                   "",
                   "",
                   0}},
        InputCase{
            "Pdf",
            "%PDF-1.7\n%....",
            {},
            {{}, "@ looks like a PDF document, not CSV: export its tables as CSV", "", "", 0}},
        InputCase{"Png",
                  "\x89PNG\r\n\x1A\n\0\0\0\rIHDR",
                  {},
                  {{},
                   "@ looks like a PNG image, not CSV: give the CSV file of the data instead",
                   "",
                   "",
                   0}},
        InputCase{"Jpeg",
                  "\xFF\xD8\xFF\xE0\0\x10JFIF",
                  {},
                  {{},
                   "@ looks like a JPEG image, not CSV: give the CSV file of the data instead",
                   "",
                   "",
                   0}},
        InputCase{"TarInGzip",
                  Gzip(Tar(kText)),
                  {},
                  {{},
                   "@ looks like a tar archive compressed with gzip, not CSV: unpack it and "
                   "profile the CSV file inside",
                   "",
                   "",
                   0}},
        InputCase{"JsonObject",
                  "{\"code\": \"GB\"}\n",
                  {},
                  {{},
                   "@ looks like JSON, not CSV: convert it to CSV first, one object a row",
                   "",
                   "",
                   0}},
        InputCase{"JsonArrayInUtf16",
                  "\xFF\xFE" + Utf16("  [\n {\"a\": 1}]", true),
                  {},
                  {{},
                   "@ looks like JSON, not CSV: convert it to CSV first, one object a row",
                   "",
                   "",
                   0}},
        InputCase{"ZeroBytes",
                  std::string("a,b\n1,\0\0\0\n", 10),
                  {},
                  {{},
                   "@ looks like binary data (it holds zero bytes), not CSV: if it is text in "
                   "UTF-16 or UTF-32 without a byte order mark, name its encoding (such as "
                   "UTF-16LE)",
                   "",
                   "",
                   0}},
        // Texts that merely begin like a magic number are read as text.
        InputCase{
            "TextLikeBzip2", "BZh9,x\n1,2\n", {}, {{{"BZh9", "x"}, {"1", "2"}}, "", "", "", 0}},
        InputCase{"BracketedHeader",
                  "[id],name\n1,Ada\n",
                  {},
                  {{{"[id]", "name"}, {"1", "Ada"}}, "", "", "", 0}}),
    [](const ::testing::TestParamInfo<InputCase>& info) { return info.param.name; });

// Records across the ends of decompressed, transcoded blocks read as the plain text does.
TEST(InputBlocks, ManyBlocksDecompressedAndTranscodedReadAsThePlainText) {
    std::string text = "n,word\n";
    for (int i = 0; i < 100000; ++i) {
        // The quoted field holds a line break, so a record spans two lines: for 2 it is 2,"w14,
        // then x". The text comes to about 1.8 million bytes, and a block may end inside a number,
        // a quoted field or between its two lines.
        text += std::to_string(i) + ",\"w" + std::to_string(i * 7) + "\nx\"\n";
    }
    TempDir folder;
    const Outcome plain = ReadFile(folder.Write("plain", text), {});
    // 100000 records and the header. It is an ASSERT because the plain reading is the yardstick
    // for the others; comparing them with a wrong one would prove nothing.
    ASSERT_EQ(100001u, plain.rows.size());
    for (const std::string& bytes :
         {Gzip(text), Bzip2(text), Xz(text), Zstd(text), "\xFF\xFE" + Utf16(text, true)}) {
        const Outcome read = ReadFile(folder.Write("packed", bytes), {});
        EXPECT_EQ("", read.error);
        // Compared inside EXPECT_TRUE, so a mismatch reports just the failure and does not print
        // two tables of 100001 rows.
        EXPECT_TRUE(plain.rows == read.rows);
    }
}

// Reading stays within a bound whatever a skipped line's length.
TEST(InputLines, ALongSkippedLineIsPassedInPieces) {
    TempDir folder;
    const std::string path =
        folder.Write("long", "# " + std::string(5 << 20, 'x') + "\ncode,city\nGB,London\n");
    // The comment line holds 5 MiB of 'x' and is still one comment: none of its pieces may show up
    // as a header or a row.
    EXPECT_EQ(kRows, ReadFile(path, {}).rows);
}

}  // namespace
