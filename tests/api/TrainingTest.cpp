// Training through the real shared library: the trained file, the display, the failures.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// Ends in a slash so that a file name can be appended directly. TARNWICK_FIXTURES has to expand to
// a string literal, because the two are joined by literal concatenation.
const std::string kWorked = TARNWICK_FIXTURES "/worked/";

// What training shows for line numbers 1 to `lines` of `total`.
std::string Progress(int lines, int total) {
    // The result is cumulative, not just the last state of the screen: Progress(2, 2) is 23
    // backspaces, "Line: 1 / 2", 23 backspaces, "Line: 2 / 2". It carries no line break, so the
    // tests add the one that ends the display.
    std::string display;
    for (int line = 1; line <= lines; ++line) {
        display +=
            std::string(23, '\b') + "Line: " + std::to_string(line) + " / " + std::to_string(total);
    }
    return display;
}

// `samples` counts letters rather than lines: a line for AB adds two, which is how 1234 lines come
// to 2468 in the test of the display below.
std::string Summary(int lists, int samples) {
    return "End of training.\nNumber of sample lists processed: " + std::to_string(lists) +
           "\nTotal sample count: " + std::to_string(samples) + "\n";
}

// Gives each test a fresh engine and a folder of its own. A test trains through TrainWith inside
// Capture, then compares the captured streams and the trained file.
class TrainingTest : public ::testing::Test {
  protected:
    // The assertion is fatal, so without an engine the test body does not run. TearDown still
    // does, and destroying a handle that is still null returns 0.
    void SetUp() override { ASSERT_EQ(0, CreateBayesianEngine(&m_engine)); }
    void TearDown() override { EXPECT_EQ(0, DestroyBayesianEngine(&m_engine)); }

    // Takes strings, so it cannot pass a null path; the failure tests call Train directly for
    // that.
    int TrainWith(const std::string& definition, const std::string& samples,
                  const std::string& trained) {
        return Train(m_engine, definition.c_str(), samples.c_str(), trained.c_str());
    }

    // The handle goes to the library by address for creation and destruction and by value for the
    // other calls.
    void* m_engine = nullptr;
    TempDir m_folder;
};

TEST_F(TrainingTest, WorkedExampleGivesTheWholeTrainedFile) {
    const std::string trained = m_folder.Path("trained.net");
    // Both streams are compared in full, so an additional message, or one in another order, fails
    // the test.
    const auto output = Capture([&] {
        EXPECT_EQ(0, TrainWith(kWorked + "definition.def", kWorked + "samples.txt", trained));
    });
    EXPECT_EQ("", output.err);
    // Warnings go by test, then state, then hypothesis. The starred line follows whenever the
    // hypothesis has no observed result at all for that test, so it comes once for each unseen
    // state: B never has a result for T2, which gives it twice, after T2=0 and after T2=1.
    EXPECT_EQ(Progress(2, 2) + "\n" +
                  "WARNING: found 0 count for state: T1=0|H=A\n"
                  "WARNING: found 0 count for state: T1=0|H=B\n"
                  "WARNING: found 0 count for state: T2=0|H=B\n"
                  "******WARNING****** Found 0 count for state: H=B,T2!=-\n"
                  "WARNING: found 0 count for state: T2=1|H=A\n"
                  "WARNING: found 0 count for state: T2=1|H=B\n"
                  "******WARNING****** Found 0 count for state: H=B,T2!=-\n" +
                  Summary(1, 2),
              output.out);

    const std::string written = TempDir::Read(trained);
    // The date is the one part of the file that changes from run to run. The pattern checks its
    // form, with two-digit days and seconds up to a leap second, and the trailing line break ties
    // it to the end of the line.
    const std::regex dateLine(
        "# Date of training: (Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
        "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-3][0-9] "
        "[0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}\n");
    // The match keeps iterators into `written`, which must therefore stay unmodified while the
    // match is in use; the replacement below works on a copy.
    std::smatch date;
    ASSERT_TRUE(std::regex_search(written, date, dateLine)) << written;
    const std::string expected = TempDir::Read(kWorked + "trained.expected");
    // The match includes its line break, so the replacement brings its own. What remains must
    // equal the expected file byte for byte.
    EXPECT_EQ(expected, std::string(written).replace(date.position(0), date.length(0),
                                                     "# Date of training: @DATE@\n"));
}

TEST_F(TrainingTest, TheEngineAnalysesWithTheTrainedNetworkAndTheFileLoadsBack) {
    // Checks the network twice: in the engine that trained, and in a second engine that knows just
    // the file.
    const std::string trained = m_folder.Path("trained.net");
    Capture([&] {
        ASSERT_EQ(0, TrainWith(kWorked + "definition.def", kWorked + "samples.txt", trained));
    });
    char letters[2];
    double values[2];
    // Goes in as the room in both arrays and comes back as the number of entries, so it is set
    // anew before each call.
    int capacity = 2;
    ASSERT_EQ(0, Analyze(m_engine, "-0", letters, values, &capacity));
    // The trained probabilities 0.999 and 0.5 under the uniform priors, not the counts.
    EXPECT_EQ('A', letters[0]);
    // T1 is unobserved, so only T2=0 weighs: A has 0.5 * 0.999 = 0.4995 and B has 0.5 * 0.5 =
    // 0.25, which gives A about 0.6664. The expression keeps the order of operations of the
    // inference because the comparison is exact; an equivalent formula could differ in the last
    // bit.
    EXPECT_EQ(1.0 / (1.0 + (0.5 * 0.5) / (0.5 * 0.999)), values[0]);

    // TearDown knows nothing of this handle, so the test destroys it itself.
    void* reloaded = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&reloaded));
    ASSERT_EQ(0, InitializeThruFile(reloaded, trained.c_str()));
    double reloadedValues[2];
    capacity = 2;
    ASSERT_EQ(0, Analyze(reloaded, "-0", letters, reloadedValues, &capacity));
    // Exact equality means the probabilities in use must be those the file can express with its
    // six decimals, not more precise ones kept in memory.
    EXPECT_EQ(values[0], reloadedValues[0]);
    EXPECT_EQ(values[1], reloadedValues[1]);
    EXPECT_EQ(0, DestroyBayesianEngine(&reloaded));
}

// The trained engine ranks every string as an engine loaded from its trained file does,
// whatever the definition held before the training's sections: probabilities of its own, a
// hypothesis line replaced, carriage returns, a last line without a break, byte-order marks.
TEST_F(TrainingTest, TheTrainedEngineIsTheNetworkOfItsFile) {
    // Has no final line break, so that each definition below can choose its own ending; `priors`
    // begins with the missing one.
    const std::string declarations = "H = \"Kind\" A, B\nT1 = \"first\" 0, 1\nT2 = \"second\" 0, 1";
    // These values are uneven on purpose: training writes even priors, so an engine that kept 0.25
    // and 0.75 would rank differently from one that reads the trained lines after them.
    std::string priors = "\nP(H=A) = 0.25\nP(H=B) = 0.75\n";
    for (const char* condition : {"T1=0|H=A", "T1=1|H=A", "T1=0|H=B", "T1=1|H=B", "T2=0|H=A",
                                  "T2=1|H=A", "T2=0|H=B", "T2=1|H=B"}) {
        priors += std::string("P(") + condition + ") = 0.5\n";
    }
    const std::string bom = "\xEF\xBB\xBF";
    // In order: a plain definition, one without a final line break, one with its own
    // probabilities, one whose first hypothesis line is replaced by a later one with other states,
    // one with carriage returns including a lone one at the very end, and one that starts with a
    // byte-order mark.
    const std::vector<std::string> definitions = {
        declarations + "\n",
        declarations,
        declarations + priors,
        "H = \"Old\" X, Y\n" + declarations + priors,
        "H = \"Kind\" A, B\r\nT1 = \"first\" 0, 1\r\n\r\nT2 = \"second\" 0, 1\r\n# note\r",
        bom + declarations + "\n",
    };
    // B has no result for T2, so the trained network also holds probabilities for a test that was
    // never observed under one hypothesis.
    const std::string samples = m_folder.Write("samples.txt", ";TESTS\tA\t10\n;TESTS\tB\t1-\n");
    // The nine strings are the full set for two tests, each being 0, 1 or unobserved.
    const std::vector<std::string> strings = {"00", "01", "10", "11", "-0", "0-", "1-", "-1", "--"};
    // The fixture's engine is trained again in each round, so anything left over from the previous
    // definition would show as a difference from the newly created engine.
    for (std::size_t d = 0; d < definitions.size(); ++d) {
        // Adds the index of the definition to any failure message of this round.
        SCOPED_TRACE(d);
        const std::string definition = m_folder.Write("definition.def", definitions[d]);
        const std::string trained = m_folder.Path("trained.net");
        // The statuses are carried out of the lambdas and asserted afterwards, because a fatal
        // assertion inside a lambda leaves the lambda and not the test.
        int status = 0;
        Capture([&] { status = TrainWith(definition, samples, trained); });
        void* reloaded = nullptr;
        ASSERT_EQ(0, CreateBayesianEngine(&reloaded));
        int reloadStatus = 0;
        Capture([&] { reloadStatus = InitializeThruFile(reloaded, trained.c_str()); });
        ASSERT_EQ(0, status);
        ASSERT_EQ(0, reloadStatus);
        for (const std::string& text : strings) {
            // Both sides start from the same zeros, so the comparison also holds when both engines
            // refuse a string and write nothing.
            char letters[2] = {0, 0};
            char reloadedLetters[2] = {0, 0};
            double values[2] = {0, 0};
            double reloadedValues[2] = {0, 0};
            int capacity = 2;
            int reloadedCapacity = 2;
            int analyzed = 0;
            int reloadedAnalyzed = 0;
            // Each call has its own capture, so that the messages of the two engines can be
            // compared with each other as well as their results.
            const auto own = Capture(
                [&] { analyzed = Analyze(m_engine, text.c_str(), letters, values, &capacity); });
            const auto other = Capture([&] {
                reloadedAnalyzed = Analyze(reloaded, text.c_str(), reloadedLetters, reloadedValues,
                                           &reloadedCapacity);
            });
            EXPECT_EQ(reloadedAnalyzed, analyzed) << text;
            EXPECT_EQ(other.out, own.out) << text;
            EXPECT_EQ(other.err, own.err) << text;
            EXPECT_EQ(reloadedCapacity, capacity) << text;
            for (int i = 0; i < 2; ++i) {
                EXPECT_EQ(reloadedLetters[i], letters[i]) << text;
                EXPECT_EQ(reloadedValues[i], values[i]) << text;
            }
        }
        EXPECT_EQ(0, DestroyBayesianEngine(&reloaded));
    }
}

TEST_F(TrainingTest, SkippedLinesCountInTheTotalButNotInTheDisplay) {
    // Eleven lines, of which the comment, the empty line, the line of blanks and the bare # are
    // skipped, leaving seven for the display. The line that is no tests line is still displayed,
    // though it adds no sample. Blanks around a tests line, a dot among the results and a carriage
    // return do not disturb the count.
    const std::string samples = m_folder.Write(
        "samples.txt",
        "# a comment\n\n   \t\n;TESTS\tA\t10\n  ;TESTS\tB\t1-  \n#\n;TESTS\tA\t1.0\r\n"
        "ignored line\n;TESTS\tAB\t--\n;TESTS\tB\t01\n;TESTS\tA\t11\n");
    const std::string trained = m_folder.Path("trained.net");
    const auto output =
        Capture([&] { EXPECT_EQ(0, TrainWith(kWorked + "definition.def", samples, trained)); });
    EXPECT_EQ("", output.err);
    // The display stops at "Line: 7 / 11". The second seven is a coincidence: it counts letters,
    // one from each of five tests lines and two from the AB line.
    EXPECT_EQ(Progress(7, 11) + "\n" +
                  "WARNING: found 0 count for state: T1=0|H=A\n"
                  "WARNING: found 0 count for state: T2=0|H=B\n" +
                  Summary(1, 7),
              output.out);
    const std::string written = TempDir::Read(trained);
    // A occurs with 10, 1.0, -- and 11, B with 1-, -- and 01. The AB line raises both hypotheses
    // although it observes no test, so A has four samples but three results for T1 and for T2.
    EXPECT_NE(std::string::npos, written.find("# C(H=A) = 4\n# C(H=B) = 3\n"));
    EXPECT_NE(std::string::npos, written.find("# C(T1=1|H=A) = 3\n"));
    EXPECT_NE(std::string::npos, written.find("# C(H=A,T2!=-) = 3\n"));
}

TEST_F(TrainingTest, ALastLineWithoutLineBreakIsCounted) {
    // Two lines but a single line break. The total in the display counts breaks, hence "Line: 2 /
    // 1" at the end, while the summary has both samples.
    const std::string samples = m_folder.Write("samples.txt", ";TESTS\tA\t10\n;TESTS\tB\t01");
    const auto output = Capture([&] {
        EXPECT_EQ(0, TrainWith(kWorked + "definition.def", samples, m_folder.Path("t.net")));
    });
    EXPECT_EQ("", output.err);
    EXPECT_EQ(Progress(2, 1) + "\n" +
                  "WARNING: found 0 count for state: T1=0|H=A\n"
                  "WARNING: found 0 count for state: T1=1|H=B\n"
                  "WARNING: found 0 count for state: T2=0|H=B\n"
                  "WARNING: found 0 count for state: T2=1|H=A\n" +
                  Summary(1, 2),
              output.out);
}

// The display's number is counted up in place: across every carry into a new digit, and
// across the runs of displays written under one lock of standard output.
TEST_F(TrainingTest, TheDisplayCountsEveryLineAcrossNewDigits) {
    // 1234 lines take the number through 9 to 10, 99 to 100 and 999 to 1000. Alternating 00 and 11
    // under both letters gives each state a count under each hypothesis, so no warning gets
    // between the display and the summary.
    std::string lines;
    for (int line = 0; line < 1234; ++line) {
        lines += line % 2 == 0 ? ";TESTS\tAB\t00\n" : ";TESTS\tAB\t11\n";
    }
    const std::string samples = m_folder.Write("samples.txt", lines);
    const auto output = Capture([&] {
        EXPECT_EQ(0, TrainWith(kWorked + "definition.def", samples, m_folder.Path("t.net")));
    });
    EXPECT_EQ("", output.err);
    EXPECT_EQ(Progress(1234, 1234) + "\n" + Summary(1, 2468), output.out);
}

TEST_F(TrainingTest, TrainingAgainCountsOnlyTheNewSamples) {
    const std::string trained = m_folder.Path("trained.net");
    Capture([&] {
        ASSERT_EQ(0, TrainWith(kWorked + "definition.def", kWorked + "samples.txt", trained));
        // The same engine and the same trained file as before: counts carried over from the first
        // training would leave A above 0, and text left in the file would show the old numbers.
        ASSERT_EQ(0, TrainWith(kWorked + "definition.def",
                               m_folder.Write("more.txt", ";TESTS\tB\t00\n"), trained));
    });
    const std::string written = TempDir::Read(trained);
    EXPECT_NE(std::string::npos, written.find("# C(H=A) = 0\n# C(H=B) = 1\n"));
    EXPECT_NE(std::string::npos, written.find("# Number of sample strings: 1\n"));
}

TEST_F(TrainingTest, ATestNeverObservedSharesItsProbabilityEvenly) {
    // With three states and the single result "-", nothing is known about T1, so each state gets
    // 1/3, written as 0.333333. The lone hypothesis has the whole prior, 1.000000.
    const std::string definition =
        m_folder.Write("three.def", "H = \"Kind\" A\nT1 = \"three\" 0, 1, 2\n");
    const std::string trained = m_folder.Path("trained.net");
    const auto output = Capture([&] {
        EXPECT_EQ(0, TrainWith(definition, m_folder.Write("s.txt", ";TESTS\tA\t-\n"), trained));
    });
    const std::string written = TempDir::Read(trained);
    EXPECT_NE(std::string::npos, written.find("P(H=A) = 1.000000\n"
                                              "P(T1=0|H=A) = 0.333333\n"
                                              "P(T1=1|H=A) = 0.333333\n"
                                              "P(T1=2|H=A) = 0.333333\n"));
    // Each state without a count brings both warnings here, as A has no observed result for T1.
    std::string warnings;
    for (const char* state : {"0", "1", "2"}) {
        warnings += std::string("WARNING: found 0 count for state: T1=") + state +
                    "|H=A\n******WARNING****** Found 0 count for state: H=A,T1!=-\n";
    }
    EXPECT_EQ(Progress(1, 1) + "\n" + warnings + Summary(1, 1), output.out);
}

TEST_F(TrainingTest, NullHandleIsRefusedWithoutOutput) {
    // The three paths name nothing useful. Silence shows that the handle is checked before any
    // file is opened, since a missing file would be reported.
    const auto output = Capture([] { EXPECT_EQ(-1, Train(nullptr, "a", "b", "c")); });
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", output.err);
}

// One refused training: the three paths, and the exact text expected on standard error. PrintTo
// makes a failing test show the name instead of the bytes of the struct.
struct TrainingFailure {
    // Also becomes part of the test's name, so it must be unique and consist of letters and
    // digits.
    const char* name;
    friend void PrintTo(const TrainingFailure& failure, std::ostream* out) { *out << failure.name; }
    const char* definition;  // names in the test's folder; "@worked" for the worked example
    const char* samples;
    const char* trained;
    const char* message;  // "@" stands for the folder
};

class TrainingFailures : public TrainingTest,
                         public ::testing::WithParamInterface<TrainingFailure> {
  protected:
    std::string Resolve(const std::string& name) {
        // An empty name stays empty instead of becoming a path in the folder; the test turns an
        // empty definition into a null pointer.
        if (name == "@worked") {
            return kWorked + "definition.def";
        }
        return name.empty() ? name : m_folder.Path(name);
    }
};

TEST_P(TrainingFailures, ReturnMinusOneWithTheirMessage) {
    const TrainingFailure& failure = GetParam();
    // The full set of inputs is written for each case, so that a case can pick any of them by name
    // alone.
    m_folder.Write("def.def", "H = \"Kind\" A, B\nT1 = \"first\" 0, 1\nT2 = \"second\" 0, 1\n");
    m_folder.Write("samples.txt", ";TESTS\tA\t10\n");
    m_folder.Write("short.txt", ";TESTS\tA\t1\n");
    m_folder.Write("state.txt", ";TESTS\tA\t7-\n");
    m_folder.Write("letter.txt", ";TESTS\tZ\t10\n");
    m_folder.Write("fields.txt", ";TESTS\tA\n");
    m_folder.Write("broken.def", "H = Kind A, B\n");
    std::filesystem::create_directory(m_folder.Path("sub"));
    // A hard link is the same file under a second name. Comparing path texts would not notice that
    // training is about to overwrite its own samples.
    link(m_folder.Path("samples.txt").c_str(), m_folder.Path("samples-link.txt").c_str());
    // Read before training, to prove afterwards that a refused output path did not truncate or
    // change an input.
    const std::string samplesBefore = TempDir::Read(m_folder.Path("samples.txt"));
    const std::string definitionBefore = TempDir::Read(m_folder.Path("def.def"));

    const std::string definition = Resolve(failure.definition);
    const std::string samples = Resolve(failure.samples);
    const std::string trained = Resolve(failure.trained);
    const auto output = Capture([&] {
        // The null pointer is decided by the table entry, since a string can be empty but not
        // null.
        EXPECT_EQ(-1, Train(m_engine, failure.definition[0] == '\0' ? nullptr : definition.c_str(),
                            samples.c_str(), trained.c_str()));
    });
    const std::string message = m_folder.Expand(failure.message);
    EXPECT_EQ(message, output.err);
    // No input is ever lost.
    EXPECT_EQ(samplesBefore, TempDir::Read(m_folder.Path("samples.txt")));
    EXPECT_EQ(definitionBefore, TempDir::Read(m_folder.Path("def.def")));

    // The engine stays usable.
    Capture([&] {
        // The same engine trains successfully right after its failure, so no half-finished state
        // may remain in it.
        EXPECT_EQ(0, TrainWith(m_folder.Path("def.def"), m_folder.Path("samples.txt"),
                               m_folder.Path("good.net")));
    });
}

// The messages are compared whole, line breaks included; the one for short results ends in two.
// "./def.def" and the hard link reach the overwrite check by two routes, one a different spelling
// of the path and the other a different name for the file.
INSTANTIATE_TEST_SUITE_P(
    Messages, TrainingFailures,
    ::testing::Values(
        TrainingFailure{"NullDefinition", "", "samples.txt", "t.net", "Cannot open file: \n"},
        TrainingFailure{"MissingDefinition", "none.def", "samples.txt", "t.net",
                        "Cannot open file: @none.def\n"},
        TrainingFailure{"DefinitionIsAFolder", "sub", "samples.txt", "t.net",
                        "Cannot open file: @sub\n"},
        TrainingFailure{"MissingSamples", "def.def", "none.txt", "t.net",
                        "Cannot open file: @none.txt\n"},
        TrainingFailure{"TrainedInMissingFolder", "def.def", "samples.txt", "no/t.net",
                        "Cannot open file: @no/t.net\n"},
        TrainingFailure{"TrainedIsTheDefinition", "def.def", "samples.txt", "./def.def",
                        "Cannot overwrite input file: @./def.def\n"},
        TrainingFailure{"TrainedIsTheSamplesByAnotherName", "def.def", "samples.txt",
                        "samples-link.txt", "Cannot overwrite input file: @samples-link.txt\n"},
        TrainingFailure{"BrokenDefinition", "broken.def", "samples.txt", "t.net",
                        "Wrong format in line:\nKind A, B\n"},
        TrainingFailure{"ShortResults", "def.def", "short.txt", "t.net",
                        "Expected 2 test results but got 1 Results:1\n\n"},
        TrainingFailure{"UnknownState", "def.def", "state.txt", "t.net",
                        "Hashtable cannot find key: T1=7|H=A\n"},
        TrainingFailure{"UnknownHypothesis", "def.def", "letter.txt", "t.net",
                        "Hashtable cannot find key: H=Z\n"},
        TrainingFailure{"TwoFields", "def.def", "fields.txt", "t.net",
                        "Wrong format in line:\n;TESTS\tA\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The DP table is had before its heading is written: when it cannot be computed, the trained
// file ends where the probabilities ended, a complete definition without a dangling heading.
TEST_F(TrainingTest, AFailedDPStepLeavesTheFileAfterTheProbabilities) {
    // The second state, 10, is two characters long. Counting and probabilities can handle it, but
    // the DP step takes test values of one character, so training fails late, after most of the
    // file is written.
    const std::string definition =
        m_folder.Write("two.def", "H = \"Kind\" A, B\nT1 = \"first\" 0, 10\n");
    const std::string trained = m_folder.Path("trained.net");
    const auto output = Capture([&] {
        EXPECT_EQ(-1, TrainWith(definition, m_folder.Write("s.txt", ";TESTS\tA\t0\n"), trained));
    });
    EXPECT_EQ("Test value must be 1 character only\n", output.err);
    // The display and the warnings are there, but no summary: training did not reach its end.
    EXPECT_EQ(Progress(1, 1) + "\n" +
                  "WARNING: found 0 count for state: T1=0|H=B\n"
                  "******WARNING****** Found 0 count for state: H=B,T1!=-\n"
                  "WARNING: found 0 count for state: T1=10|H=A\n"
                  "WARNING: found 0 count for state: T1=10|H=B\n"
                  "******WARNING****** Found 0 count for state: H=B,T1!=-\n",
              output.out);
    std::string written = TempDir::Read(trained);
    const std::string::size_type date = written.find("# Date of training: ");
    ASSERT_NE(std::string::npos, date);
    // Replaces up to the line break but not the break itself, so the rest of the layout is still
    // compared exactly.
    written.replace(date, written.find('\n', date) - date, "# Date of training: @DATE@");
    // A's only sample has T1=0, so its probabilities are 0.999 and 0.001 rather than 1 and 0. B
    // was never seen and shares evenly, 0.5 each. The text stops after the last probability.
    EXPECT_EQ(
        "H = \"Kind\" A, B\nT1 = \"first\" 0, 10\n\n"
        "\n# Trained by BayesianEngine 2.6\n# Date of training: @DATE@\n"
        "# Number of sample lists: 1\n# Number of sample strings: 1\n\n\n# Count table:\n\n"
        "# C(H=A) = 1\n# C(H=B) = 0\n# C(T1=0|H=A) = 1\n# C(T1=0|H=B) = 0\n"
        "# C(T1=10|H=A) = 0\n# C(T1=10|H=B) = 0\n# C(H=A,T1!=-) = 1\n# C(H=B,T1!=-) = 0\n"
        "\n\n\n# Probabilities:\n\n"
        "P(H=A) = 0.500000\nP(H=B) = 0.500000\nP(T1=0|H=A) = 0.999000\nP(T1=0|H=B) = 0.500000\n"
        "P(T1=10|H=A) = 0.001000\nP(T1=10|H=B) = 0.500000\n",
        written);
}

TEST_F(TrainingTest, AFailedWriteIsNotReportedAsSuccess) {
    // This Linux device can be opened, but writes to it fail as on a full disk. Training must
    // therefore notice errors that appear while writing, not just at opening.
    if (access("/dev/full", W_OK) != 0) {
        GTEST_SKIP() << "no /dev/full on this machine";
    }
    const auto output = Capture([&] {
        EXPECT_EQ(-1, TrainWith(kWorked + "definition.def", kWorked + "samples.txt", "/dev/full"));
    });
    EXPECT_EQ("Cannot write file: /dev/full\n", output.err);
}

}  // namespace
