// Text files: lines of any length read without their breaks, the final piece, directories
// refused, and written files that report what did not reach them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Bulwark/TextFile.h"
#include "Traps.h"
#include "support/TempDir.h"

namespace {

using tarnwick::InputFile;
using tarnwick::OutputFile;
using tarnwick::testing::TempDir;
using tarnwick::testing::Traps;

// Every read of the file: the line and whether more follows.
std::vector<std::pair<std::string, bool>> ReadAll(InputFile& file) {
    std::vector<std::pair<std::string, bool>> reads;
    std::string line = "not yet read";
    bool more = true;
    while (more) {
        more = file.ReadLine(line);
        reads.emplace_back(line, more);
    }
    return reads;
}

struct ReadCase {
    const char* name;
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
    std::string content;
    std::vector<std::pair<std::string, bool>> reads;
};

class InputFileLines : public ::testing::TestWithParam<ReadCase> {};

TEST_P(InputFileLines, EndWithTheFinalPiece) {
    TempDir folder;
    InputFile file;
    ASSERT_TRUE(file.Open(folder.Write("lines", GetParam().content)));
    EXPECT_EQ(GetParam().reads, ReadAll(file));
}

const std::string kLongLine(5000, 'x');

INSTANTIATE_TEST_SUITE_P(
    Contents, InputFileLines,
    ::testing::Values(ReadCase{"FinalLineBreak", "a\nb\n", {{"a", true}, {"b", true}, {"", false}}},
                      ReadCase{"NoFinalLineBreak", "a\nb", {{"a", true}, {"b", false}}},
                      ReadCase{"CarriageReturnBeforeLineFeed",
                               "a\r\nb\r\n",
                               {{"a", true}, {"b", true}, {"", false}}},
                      ReadCase{"CarriageReturnElsewhereStays",
                               "a\rb\n\r\r\nc\r",
                               {{"a\rb", true}, {"\r", true}, {"c\r", false}}},
                      ReadCase{"EmptyLines", "\n\r\n", {{"", true}, {"", true}, {"", false}}},
                      ReadCase{"EmptyFile", "", {{"", false}}},
                      ReadCase{"LongLines",
                               kLongLine + "\n" + kLongLine + kLongLine,
                               {{kLongLine, true}, {kLongLine + kLongLine, false}}},
                      ReadCase{"NulBytesKept",
                               std::string("a\0b\n", 4),
                               {{std::string("a\0b", 3), true}, {"", false}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputFile, RefusesMissingFilesAndDirectories) {
    TempDir folder;
    InputFile file;
    EXPECT_FALSE(file.Open(folder.Path("missing")));
    EXPECT_FALSE(file.Open(folder.Path("")));
    EXPECT_FALSE(file.Open("/"));
}

// The start of a process's own memory is never mapped: its file opens but every read fails.
TEST(InputFile, AReadThatFailsIsNoEndOfTheFile) {
    const std::string unreadable = "/proc/self/mem";
    InputFile lines;
    InputFile counted;
    if (!lines.Open(unreadable) || !counted.Open(unreadable)) {
        GTEST_SKIP() << "no " << unreadable << " on this machine";
    }
    std::string line;
    EXPECT_TRUE(Traps("Cannot read file: " + unreadable, [&] { lines.ReadLine(line); }));
    EXPECT_TRUE(Traps("Cannot read file: " + unreadable, [&] { counted.CountLineFeeds(); }));
}

TEST(InputFile, RefusesALineLongerThanItsLimit) {
    TempDir folder;
    const std::string path = folder.Write("lines", "12345678\n123456789\n");
    InputFile file(8);
    ASSERT_TRUE(file.Open(path));
    std::string line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("12345678", line);
    EXPECT_TRUE(Traps("Line too long in file: " + path, [&] { file.ReadLine(line); }));
}

TEST(InputFile, RefusesAnEndlessSource) {
    InputFile file(1 << 20);
    if (!file.Open("/dev/zero")) {
        GTEST_SKIP() << "no /dev/zero on this machine";
    }
    std::string line;
    EXPECT_TRUE(Traps("Line too long in file: /dev/zero", [&] { file.ReadLine(line); }));
}

TEST(InputFile, CountsLineFeedsAndReadsFromTheStartAgain) {
    TempDir folder;
    InputFile file;
    ASSERT_TRUE(file.Open(folder.Write("lines", "one\r\ntwo\n\nthree")));
    EXPECT_EQ(3, file.CountLineFeeds());
    const std::vector<std::pair<std::string, bool>> reads{
        {"one", true}, {"two", true}, {"", true}, {"three", false}};
    EXPECT_EQ(reads, ReadAll(file));
}

TEST(InputFile, CountsLineFeedsBeyondOneBuffer) {
    TempDir folder;
    InputFile file;
    ASSERT_TRUE(file.Open(folder.Write("lines", std::string(200000, '\n'))));
    EXPECT_EQ(200000, file.CountLineFeeds());
    EXPECT_EQ(200001u, ReadAll(file).size());
}

TEST(InputFile, KnowsItsOwnFileUnderAnotherSpelling) {
    TempDir folder;
    const std::string path = folder.Write("lines", "x\n");
    folder.Write("other", "x\n");
    InputFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.IsSameFileAs(folder.Path("./lines")));
    EXPECT_FALSE(file.IsSameFileAs(folder.Path("other")));
    EXPECT_FALSE(file.IsSameFileAs(folder.Path("missing")));
}

TEST(OutputFile, CreatesEmptiesAndAppends) {
    TempDir folder;
    const std::string path = folder.Write("out", "old content");
    OutputFile file;
    ASSERT_TRUE(file.Open(path));
    file.Write("first\n");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ("first\n", TempDir::Read(path));

    OutputFile appended;
    ASSERT_TRUE(appended.Open(path, true));
    appended.Write("second\n");
    EXPECT_TRUE(appended.Flush());
    EXPECT_EQ("first\nsecond\n", TempDir::Read(path));
    EXPECT_TRUE(appended.Close());
}

TEST(OutputFile, ReportsWhatDidNotReachTheFile) {
    TempDir folder;
    OutputFile directory;
    EXPECT_FALSE(directory.Open(folder.Path("")));

    OutputFile full;
    ASSERT_TRUE(full.Open("/dev/full"));
    full.Write("lost\n");
    EXPECT_FALSE(full.Close());
}

}  // namespace
