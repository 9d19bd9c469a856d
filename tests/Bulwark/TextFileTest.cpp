// Text files: lines of any length read without their breaks, the final piece, directories
// refused, the same lines from a pipe as from a regular file, the length bound on every pass,
// and written files that report what did not reach them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Bulwark/InputFile.h"
#include "Bulwark/OutputFile.h"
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
    // A text that no case expects, so that a ReadLine which left the view untouched would show up
    // in the result.
    std::string_view line = "not yet read";
    bool more = true;
    while (more) {
        more = file.ReadLine(line);
        // The view owns nothing and is overwritten by the next call, so the text is copied at
        // once. The read that returns false is recorded too, because it still delivers the final
        // piece.
        reads.emplace_back(std::string(line), more);
    }
    return reads;
}

// A pipe whose other end a thread fills with the content and closes; named by /dev/fd.
class FedPipe {
  public:
    // The object keeps the read end and the thread the write end. Writing needs a thread of its
    // own: a pipe holds a limited number of bytes, so long content written here would block before
    // any reader had started.
    explicit FedPipe(std::string content) {
        // A reader that stops early must fail the writer's write, not end the test program.
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (pipe(ends) != 0) {
            throw std::runtime_error("no pipe");
        }
        m_read = ends[0];
        m_writer = std::thread([content = std::move(content), end = ends[1]] {
            // write may take fewer bytes than it was offered, so the loop goes on from where it
            // stopped, until all is written or the write fails because no reader is left.
            for (std::size_t at = 0; at < content.size();) {
                const ssize_t written = write(end, content.data() + at, content.size() - at);
                if (written <= 0) {
                    break;
                }
                at += static_cast<std::size_t>(written);
            }
            // Closing the write end is what gives the reader its end of file; without it the
            // reader would wait for ever after the last byte.
            close(end);
        });
    }
    FedPipe(const FedPipe&) = delete;
    FedPipe& operator=(const FedPipe&) = delete;
    ~FedPipe() {
        // The read end is closed before the join. A writer blocked on a full pipe then fails and
        // finishes, provided no other reader is open; joined first, it might never return.
        close(m_read);
        m_writer.join();
    }
    // Opening /dev/fd/N reaches descriptor N of this process, so the pipe can be opened by name
    // like a file, but only while this object keeps the descriptor open.
    std::string Path() const { return "/dev/fd/" + std::to_string(m_read); }

  private:
    int m_read;
    std::thread m_writer;
};

struct ReadCase {
    const char* name;
    friend void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }
    std::string content;
    // One pair for each read: the text and whether more follows. Content that ends in a line feed
    // therefore ends with an empty piece and false.
    std::vector<std::pair<std::string, bool>> reads;
};

// How the reader is used: a regular file read at once or after counting, or a pipe counted
// first, kept in memory or, beyond a few bytes, in a temporary file.
enum class Way { kRegular, kRegularCounted, kPipeInMemory, kPipeInTemporaryFile };

class InputFileLines : public ::testing::TestWithParam<std::tuple<ReadCase, Way>> {};

TEST_P(InputFileLines, EndWithTheFinalPiece) {
    const auto& [read, way] = GetParam();
    TempDir folder;
    const bool piped = way == Way::kPipeInMemory || way == Way::kPipeInTemporaryFile;
    // Declared before the InputFile, so the reader goes first; otherwise the join in the FedPipe
    // destructor could wait for a writer whose pipe still has a reader.
    std::unique_ptr<FedPipe> fed;
    std::string path;
    if (piped) {
        fed = std::make_unique<FedPipe>(read.content);
        path = fed->Path();
    } else {
        path = folder.Write("lines", read.content);
    }
    // The second argument bounds how many bytes of a pipe stay in memory: 3 sends longer contents
    // to a temporary file, while 1 << 20 is far above the longest case, which has 15001 bytes.
    InputFile file(InputFile::kMaximumLineLength, way == Way::kPipeInTemporaryFile ? 3 : 1 << 20);
    ASSERT_TRUE(file.Open(path));
    std::int32_t lineFeeds = 0;
    for (const char character : read.content) {
        lineFeeds += character == '\n';
    }
    if (way != Way::kRegular) {
        // Counting consumes the source, and a pipe cannot be rewound, so the reads compared below
        // also show that the counted bytes were kept.
        EXPECT_EQ(lineFeeds, file.CountLineFeeds());
    }
    EXPECT_EQ(read.reads, ReadAll(file));
}

std::string LinesCaseName(const ::testing::TestParamInfo<std::tuple<ReadCase, Way>>& info) {
    // Indexed by the value of the Way, so the names must stay in the order of its enumerators.
    static const char* const kWays[] = {"Regular", "RegularCounted", "PipeInMemory",
                                        "PipeInTemporaryFile"};
    return std::string(std::get<0>(info.param).name) +
           kWays[static_cast<int>(std::get<1>(info.param))];
}

const std::string kLongLine(5000, 'x');

// Each of the 11 contents runs in all 4 ways, 44 tests in all. One carriage return directly before
// a line feed is dropped and others stay, so \r\r\n leaves the line \r. A byte order mark is
// dropped only when it is complete and at the very start; on the second line it belongs to the
// text.
INSTANTIATE_TEST_SUITE_P(
    Contents, InputFileLines,
    ::testing::Combine(::testing::Values(
                           ReadCase{
                               "FinalLineBreak", "a\nb\n", {{"a", true}, {"b", true}, {"", false}}},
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
                                    {{std::string("a\0b", 3), true}, {"", false}}},
                           ReadCase{"ByteOrderMarkBeforeTheFirstLineIsNoPartOfIt",
                                    "\xEF\xBB\xBF"
                                    "a\n\xEF\xBB\xBF"
                                    "b\n",
                                    {{"a", true},
                                     {"\xEF\xBB\xBF"
                                      "b",
                                      true},
                                     {"", false}}},
                           ReadCase{"ByteOrderMarkAlone", "\xEF\xBB\xBF", {{"", false}}},
                           ReadCase{"ByteOrderMarkCutShortStays",
                                    "\xEF\xBB"
                                    "a",
                                    {{"\xEF\xBB"
                                      "a",
                                      false}}}),
                       ::testing::Values(Way::kRegular, Way::kRegularCounted, Way::kPipeInMemory,
                                         Way::kPipeInTemporaryFile)),
    LinesCaseName);

TEST(InputFile, RefusesMissingFilesAndDirectories) {
    TempDir folder;
    InputFile file;
    EXPECT_FALSE(file.Open(folder.Path("missing")));
    EXPECT_FALSE(file.Open(folder.Path("")));
    // On Linux a directory can be opened for reading and only the read itself fails, so Open has
    // to look for one itself.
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
    std::string_view line;
    // Taken for the end of the file, the failed read would give an empty last line here and a
    // count of 0 below. Each pass has its own InputFile, so that neither depends on what the
    // other's trap left behind.
    EXPECT_TRUE(Traps("Cannot read file: " + unreadable, [&] { lines.ReadLine(line); }));
    EXPECT_TRUE(Traps("Cannot read file: " + unreadable, [&] { counted.CountLineFeeds(); }));
}

TEST(InputFile, RefusesALineLongerThanItsLimit) {
    TempDir folder;
    // The first line has exactly the 8 characters allowed and must pass; the second has 9 and must
    // trap.
    const std::string path = folder.Write("lines", "12345678\n123456789\n");
    InputFile file(8);
    ASSERT_TRUE(file.Open(path));
    std::string_view line;
    EXPECT_TRUE(file.ReadLine(line));
    EXPECT_EQ("12345678", line);
    EXPECT_TRUE(Traps("Line too long in file: " + path, [&] { file.ReadLine(line); }));
}

// The counting pass holds every line to the bound, before any line is read: wherever the long
// line is, the first, inside a block or the last without a line break, regular or piped.
TEST(InputFile, CountingRefusesALineLongerThanItsLimit) {
    TempDir folder;
    for (const std::string& content :
         {std::string("123456789\n1\n"), std::string("1\n22\n123456789\n333\n"),
          std::string("1\n22\n123456789"), std::string(70000, '\n') + "123456789\n"}) {
        const std::string path = folder.Write("lines", content);
        InputFile regular(8);
        ASSERT_TRUE(regular.Open(path));
        EXPECT_TRUE(Traps("Line too long in file: " + path, [&] { regular.CountLineFeeds(); }));
        // Declared before the piped reader and so destroyed after it. The trap may leave content
        // unread, and the writer can only be joined once every read end is closed.
        FedPipe fed(content);
        InputFile piped(8);
        ASSERT_TRUE(piped.Open(fed.Path()));
        EXPECT_TRUE(Traps("Line too long in file: " + fed.Path(), [&] { piped.CountLineFeeds(); }));
    }
    // Lines of exactly 8 characters pass, also the last one without a line break. The count is 2
    // because it is of line feeds, not of the three lines.
    InputFile exact(8);
    ASSERT_TRUE(exact.Open(folder.Write("lines", "12345678\n1\n12345678")));
    EXPECT_EQ(2, exact.CountLineFeeds());
}

TEST(InputFile, RefusesAnEndlessSource) {
    // The device yields zero bytes without a line feed and without end, so nothing but the length
    // bound stops each of the three passes. The file is opened anew before each pass, so that none
    // starts from a half-read state.
    InputFile file(1 << 20);
    if (!file.Open("/dev/zero")) {
        GTEST_SKIP() << "no /dev/zero on this machine";
    }
    std::string_view line;
    EXPECT_TRUE(Traps("Line too long in file: /dev/zero", [&] { file.ReadLine(line); }));
    ASSERT_TRUE(file.Open("/dev/zero"));
    EXPECT_TRUE(Traps("Line too long in file: /dev/zero", [&] { file.CountLineFeeds(); }));
    ASSERT_TRUE(file.Open("/dev/zero"));
    EXPECT_TRUE(Traps("Line too long in file: /dev/zero", [&] { file.ReadText(); }));
}

TEST(InputFile, ReadsTextAsTheLoaderTakesIt) {
    TempDir folder;
    const std::string content = "a\r\nb\n\nc";
    InputFile regular;
    ASSERT_TRUE(regular.Open(folder.Write("lines", content)));
    // ReadText puts a line feed after every piece, the last one included. Here the final piece c
    // gains one; the piped content already ends in a line feed, so its final piece is empty and
    // the text ends in two.
    EXPECT_EQ("a\nb\n\nc\n", regular.ReadText());
    FedPipe fed(content + "\n");
    InputFile piped;
    ASSERT_TRUE(piped.Open(fed.Path()));
    EXPECT_EQ("a\nb\n\nc\n\n", piped.ReadText());
    InputFile bytes;
    bytes.OpenBytes(content, "in memory");
    EXPECT_EQ("a\nb\n\nc\n", bytes.ReadText());
}

// The line pass reads what was counted: bytes added since are not read, bytes gone since are
// a failed read, not an early end.
TEST(InputFile, ReadsTheBytesThatWereCounted) {
    TempDir folder;
    const std::string path = folder.Write("lines", "a\nb\n");
    InputFile grown;
    ASSERT_TRUE(grown.Open(path));
    EXPECT_EQ(2, grown.CountLineFeeds());
    // Adds a line while grown has the file open. Reading stops after the 4 bytes counted, so c
    // does not appear and the final piece is empty.
    folder.Write("lines", "a\nb\nc\n");
    const std::vector<std::pair<std::string, bool>> counted{{"a", true}, {"b", true}, {"", false}};
    EXPECT_EQ(counted, ReadAll(grown));

    InputFile cut;
    ASSERT_TRUE(cut.Open(path));
    EXPECT_EQ(3, cut.CountLineFeeds());
    // Cuts the 6 bytes counted down to 2, leaving the first line whole. The second read needs
    // bytes that are gone and has to trap rather than report the end.
    ASSERT_EQ(0, truncate(path.c_str(), 2));
    std::string_view line;
    EXPECT_TRUE(cut.ReadLine(line));
    EXPECT_TRUE(Traps("Cannot read file: " + path, [&] { cut.ReadLine(line); }));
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
    // Each of the 200000 line feeds ends an empty line, and the empty final piece makes one read
    // more.
    EXPECT_EQ(200001u, ReadAll(file).size());
}

// A copy that cannot be made says so, with the folder it was to go to and why it failed,
// rather than blaming the source.
TEST(InputFile, ACopyThatCannotBeMadeNamesItsFolderAndTheReason) {
    TempDir folder;
    const char* const saved = std::getenv("TMPDIR");
    // Copied before setenv runs, because the text behind the pointer from getenv may not survive a
    // change of the environment; afterwards saved is only compared with null.
    const std::string previous = saved != nullptr ? saved : "";
    const std::string missing = folder.Path("missing");
    setenv("TMPDIR", missing.c_str(), 1);
    FedPipe fed("more than\nthree bytes\n");
    InputFile file(InputFile::kMaximumLineLength, 3);
    // Opening succeeds although the folder is missing: the copy is made when the pipe is counted,
    // not when it is opened.
    ASSERT_TRUE(file.Open(fed.Path()));
    EXPECT_TRUE(Traps("Cannot make a temporary copy of " + fed.Path() + " in " + missing +
                          ": No such file or directory",
                      [&] { file.CountLineFeeds(); }));
    // The environment belongs to the whole process, so later tests would meet the missing folder
    // if TMPDIR were not set back, or removed if it was unset before.
    if (saved != nullptr) {
        setenv("TMPDIR", previous.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

TEST(InputFile, KnowsItsOwnFileUnderAnotherSpelling) {
    TempDir folder;
    const std::string path = folder.Write("lines", "x\n");
    // Has the same content as lines, so a comparison of contents would wrongly take the two for
    // one file. The spelling ./lines in turn defeats a comparison of paths.
    folder.Write("other", "x\n");
    InputFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.IsSameFileAs(folder.Path("./lines")));
    EXPECT_FALSE(file.IsSameFileAs(folder.Path("other")));
    EXPECT_FALSE(file.IsSameFileAs(folder.Path("missing")));
}

// Writing into the pipe being read would wait for ever; a device read and written loses
// nothing, and a pipe is never a regular file.
TEST(InputFile, KnowsItsOwnPipeAndLetsDevicesBe) {
    TempDir folder;
    FedPipe fed("x\n");
    InputFile piped;
    ASSERT_TRUE(piped.Open(fed.Path()));
    EXPECT_TRUE(piped.IsSameFileAs(fed.Path()));
    EXPECT_FALSE(piped.IsSameFileAs(folder.Write("regular", "x\n")));

    const std::string fifo = folder.Path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    // Opening a fifo for reading alone waits until a writer appears, which would hang named.Open
    // below. On Linux, O_RDWR opens it without waiting and serves as that writer.
    const int writer = open(fifo.c_str(), O_RDWR);
    InputFile named;
    ASSERT_TRUE(named.Open(fifo));
    EXPECT_TRUE(named.IsSameFileAs(fifo));
    EXPECT_FALSE(named.IsSameFileAs(folder.Path("regular")));
    close(writer);

    InputFile device;
    ASSERT_TRUE(device.Open("/dev/null"));
    // The same device on both sides still gives false, unlike the pipe and the fifo above.
    EXPECT_FALSE(device.IsSameFileAs("/dev/null"));
}

TEST(OutputFile, CreatesEmptiesAndAppends) {
    TempDir folder;
    const std::string path = folder.Write("out", "old content");
    OutputFile file;
    // Without a second argument Open empties an existing file, so the old content must be gone;
    // with true, as below, writing goes on at its end.
    ASSERT_TRUE(file.Open(path));
    file.Write("first\n");
    EXPECT_TRUE(file.Close());
    EXPECT_EQ("first\n", TempDir::Read(path));

    OutputFile appended;
    ASSERT_TRUE(appended.Open(path, true));
    appended.Write("second\n");
    // The file is read back before Close, so the text must have arrived through Flush alone.
    EXPECT_TRUE(appended.Flush());
    EXPECT_EQ("first\nsecond\n", TempDir::Read(path));
    EXPECT_TRUE(appended.Close());
}

TEST(OutputFile, ReportsWhatDidNotReachTheFile) {
    TempDir folder;
    OutputFile directory;
    EXPECT_FALSE(directory.Open(folder.Path("")));

    OutputFile full;
    // /dev/full can be opened, but every write to it fails as on a full disk. Buffered text may
    // meet that error only when it is flushed, so Close has to report it.
    ASSERT_TRUE(full.Open("/dev/full"));
    full.Write("lost\n");
    EXPECT_FALSE(full.Close());
}

}  // namespace
