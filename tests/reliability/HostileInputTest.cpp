// Hostile inputs through the real shared library, as tables by role: each case writes its files,
// makes one call and compares the status and everything written to standard error exactly.
// Whatever the bytes, sizes or paths, the answer is the documented result or a clear message
// with -1, never a crash or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "Scenario.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// These constants are set up at program start from top to bottom, so one that uses another must
// stay below it.
const std::string kKind = TempDir::Read(TARNWICK_FIXTURES "/kind.def");
const std::string kKindPath = TARNWICK_FIXTURES "/kind.def";
const std::string kWorked = TARNWICK_FIXTURES "/worked/";
// A size in bytes, 4194304, not a number of megabytes.
constexpr std::size_t kMegabytes = 4 << 20;

std::string Replaced(std::string text, char from, char to) {
    for (char& character : text) {
        if (character == from) {
            character = to;
        }
    }
    return text;
}

// A definition of the hypothesis states A and B and `tests` binary tests, probabilities left
// to training, and samples for it that see both states.
std::string WideDefinition(int tests) {
    // For one test the text is the H line followed by T0 = "test 0" y, n. It has no P(...) lines,
    // so it is a definition for Training.
    std::string text = "H = \"Kind\" A, B\n";
    for (int t = 0; t < tests; ++t) {
        text += "T" + std::to_string(t) + " = \"test " + std::to_string(t) + "\" y, n\n";
    }
    return text;
}

std::string WideSamples(int tests) {
    std::string text;
    for (int sample = 0; sample < 4; ++sample) {
        std::string results;
        for (int t = 0; t < tests; ++t) {
            // States alternate A, B, A, B while the y moves along: with three tests the four
            // samples read ynn, nny, nyn and ynn.
            results += (sample + t) % 3 == 0 ? 'y' : 'n';
        }
        text += std::string(";TESTS\t") + (sample % 2 == 0 ? "A" : "B") + "\t" + results + "\n";
    }
    return text;
}

// A network of `states` equally likely hypothesis states and one binary test, every
// probability given.
std::string ManyHypothesisStates(int states) {
    std::string text = "H = \"Kind\" ";
    std::string probabilities;
    for (int s = 0; s < states; ++s) {
        const std::string state = "S" + std::to_string(s);
        text += (s == 0 ? "" : ", ") + state;
        // Runs from 0.05 for S0 to 0.5 for S9 and starts over at S10, so neighbouring states
        // answer differently.
        const double y = (s % 10 + 1) / 20.0;
        // std::to_string writes six decimals, so 1.0 / states should be exact in that many: 2000
        // states give 0.000500 each, which add up to 1, while 3 states would give 0.333333 and a
        // sum of 0.999999.
        probabilities += "P(H=" + state + ") = " + std::to_string(1.0 / states) +
                         "\nP(T1=y|H=" + state + ") = " + std::to_string(y) +
                         "\nP(T1=n|H=" + state + ") = " + std::to_string(1.0 - y) + "\n";
    }
    return text + "\nT1 = \"test\" y, n\n" + probabilities;
}

// What a case sees: its folder, with its files written, and the engine to call.
struct Site {
    // Borrowed, like the engine: the test owns both and keeps them until the case is done.
    const TempDir& folder;
    void* engine;

    // A path of the case: "@" at its start stands for the case's folder.
    std::string Path(const std::string& path) const {
        // rfind with position 0 looks at the first character only. "@t.net" becomes a file in the
        // folder, "@" the folder itself, and "/dev/null" stays as it is.
        return path.rfind('@', 0) == 0 ? folder.Path(path.substr(1)) : path;
    }
};

using Call = std::function<int(const Site&)>;
// Checks the engine and files after the call; empty when all is as documented.
using After = std::function<std::string(const Site&)>;

// One row of the test: files are written, call runs with its output captured, status and err are
// compared, then after looks at what the call left behind.
struct HostileCase {
    std::string name;
    // Files written into the case's folder before the call.
    std::vector<std::pair<std::string, std::string>> files;
    Call call;
    int status;
    // Standard error expected; "@" stands for the case's folder.
    std::string err;
    // May be an empty function, which the test skips.
    After after;
};

// For cases where status and message say everything.
std::string NothingMore(const Site&) {
    return "";
}

// A load that read the kind network, however its text was laid out, ranks like it.
std::string AnswersLikeKind(const Site& site) {
    void* reference = nullptr;
    CreateBayesianEngine(&reference);
    InitializeThruFile(reference, kKindPath.c_str());
    // The status check comes first because two rankings that failed alike could compare equal and
    // pass for agreement.
    const bool same =
        tarnwick::testing::Rank(reference, "y").status == 0 &&
        tarnwick::testing::Rank(reference, "y") == tarnwick::testing::Rank(site.engine, "y") &&
        tarnwick::testing::Rank(reference, "n") == tarnwick::testing::Rank(site.engine, "n");
    DestroyBayesianEngine(&reference);
    return same ? "" : "the ranking differs from the kind network's";
}

// The ranking of `results` has `states` entries; analysis works after the call.
After Ranks(std::string results, int states) {
    // Copies its arguments, since the returned check runs long after this function has returned.
    return [results, states](const Site& site) {
        // One place more than expected leaves room for a surplus entry to show in count, which
        // goes in as the capacity and comes back as the number of entries.
        std::vector<char> letters(states + 1);
        std::vector<double> values(states + 1);
        int count = states + 1;
        if (Analyze(site.engine, results.c_str(), letters.data(), values.data(), &count) != 0) {
            return std::string("analysis fails");
        }
        return count == states ? std::string() : "ranking of " + std::to_string(count);
    };
}

// The calls of the cases, on paths of the case (see Site::Path).
Call Loading(std::string path) {
    // The path is expanded when the call runs, because the folder does not exist yet while the
    // cases are built. Training and Evaluating do the same.
    return [path](const Site& s) { return InitializeThruFile(s.engine, s.Path(path).c_str()); };
}

Call Training(std::string definition, std::string samples, std::string trained) {
    return [definition, samples, trained](const Site& s) {
        return Train(s.engine, s.Path(definition).c_str(), s.Path(samples).c_str(),
                     s.Path(trained).c_str());
    };
}

// Evaluation with the kind network.
Call Evaluating(std::string tests, std::string result) {
    return [tests, result](const Site& s) {
        if (InitializeThruParam(s.engine, kKind.c_str()) != 0) {
            // No case expects -2, so a failed preparation cannot be taken for the -1 of
            // AnalyzeFile.
            return -2;
        }
        return AnalyzeFile(s.engine, s.Path(tests).c_str(), s.Path(result).c_str());
    };
}

// One input of a role: what it holds and what the call gives for it.
struct InputRow {
    // Rows that leave out after get NothingMore.
    const char* name;
    std::string content;
    int status;
    std::string err;
    After after = NothingMore;
};

// Rows whose content is written into file before call.
void AddFileRows(std::vector<HostileCase>& cases, const std::string& file, const Call& call,
                 const std::vector<InputRow>& rows) {
    for (const InputRow& row : rows) {
        // The row's content becomes the one file of the case; file must be the name that call
        // opens with "@" in front.
        cases.push_back({row.name, {{file, row.content}}, call, row.status, row.err, row.after});
    }
}

// Rows whose content is given to a call of the kind network or as a definition text.
void AddCallRows(std::vector<HostileCase>& cases,
                 const std::function<int(const Site&, const std::string&)>& call,
                 const std::vector<InputRow>& rows) {
    for (const InputRow& row : rows) {
        // Copied for the lambda, because the rows are gone by the time the case runs.
        const std::string content = row.content;
        cases.push_back({row.name,
                         {},
                         [call, content](const Site& s) { return call(s, content); },
                         row.status,
                         row.err,
                         row.after});
    }
}

std::string KindWith(const std::string& from, const std::string& to) {
    std::string text = kKind;
    const std::size_t at = text.find(from);
    // Replaces the first match only. When from is missing the result is empty, and an empty
    // definition is refused for its lack of a hypothesis; the case then fails instead of quietly
    // testing the unchanged network.
    return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

std::string LongStateDefinition() {
    // The names are 100001 characters long but still begin with A and N. The case expects the same
    // ranking as the kind network, so the probabilities below have to agree with kind.def and
    // change along with it.
    const std::string a = "A" + std::string(100000, 'a');
    const std::string n = "N" + std::string(100000, 'n');
    return "H = \"Kind\" " + a + ", " + n + "\nT1 = \"Starts with a digit\" y, n\nP(H=" + a +
           ") = 0.6\nP(H=" + n + ") = 0.4\nP(T1=y|H=" + a + ") = 0.1\nP(T1=n|H=" + a +
           ") = 0.9\nP(T1=y|H=" + n + ") = 0.7\nP(T1=n|H=" + n + ") = 0.3\n";
}

std::string ManyStateTest() {
    std::string text = "H = \"Kind\" A, N\nT1 = \"many\" ";
    // States v0 to v2999, with no probabilities. An equal share of 1/3000 to six decimals is
    // 0.000333, and 3000 of those make 0.999, the sum named in the message its case expects.
    for (int s = 0; s < 3000; ++s) {
        text += (s == 0 ? "v" : ", v") + std::to_string(s);
    }
    return text + "\n";
}

std::string AllBytes() {
    std::string text;
    for (int round = 0; round < 4; ++round) {
        // The counter is an int because a char could not reach 256 to end the loop. Four rounds
        // give 1024 bytes, with NUL, tab, line feed and carriage return among them.
        for (int byte = 0; byte < 256; ++byte) {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

std::string ManyTestsLines() {
    std::string text;
    for (int i = 0; i < 5000; ++i) {
        // Odd lines give N with y, even ones A with n, 2500 of each.
        text += i % 2 ? ";TESTS\tN\ty\n" : ";TESTS\tA\tn\n";
    }
    return text;
}

// y is a valid state of the kind network's test, so as a result string it is wrong only in its
// length.
const std::string kHuge(kMegabytes, 'y');
const std::string kNoHypothesis = "Network must contain a hypothesis (H)\n";
// Built from kHuge and kMegabytes, so it must stay below them. It is shared by the string and the
// test file cases, which expect the same message.
const std::string kHugeResults = "Expected 1 test results but got " + std::to_string(kMegabytes) +
                                 ". Test results:\n" + kHuge + "\n";

// Builds the cases role by role: definitions from a file and from text, result strings, samples,
// test files, then paths and devices. The names become test names, so they must stay distinct even
// after other characters have turned into underscores.
std::vector<HostileCase> MakeCases() {
    std::vector<HostileCase> cases;
    // Texts with a NUL inside need an explicit length, or they would end at the NUL. The 34 is 8
    // for "String: ", 5 odd bytes and 21 for the rest; change the text and the number together.
    // For AllBytes the first line ends at byte 10, and the message holds bytes 0 to 8, without the
    // tab that is byte 9.
    AddFileRows(
        cases, "d.def", Loading("@d.def"),
        {{"empty definition file", "", -1, kNoHypothesis},
         {"definition of white space only", " \t \n\n\t\r\n \v\f\n", -1, kNoHypothesis},
         {"definition file with CR only line ends", Replaced(kKind, '\n', '\r'), 0, "",
          AnswersLikeKind},
         {"definition file with NUL and binary bytes before it",
          std::string("\xff\xfe\0\x01\x7f\n", 6) + kKind, -1,
          std::string("String: \xff\xfe\0\x01\x7f does not contain: =\n", 34)},
         {"definition file of binary bytes", AllBytes(), -1,
          std::string("String: \0\x01\x02\x03\x04\x05\x06\x07\x08 does not contain: =\n", 38)},
         {"definition with a comment line of several megabytes", "# " + kHuge + "\n" + kKind, 0, "",
          AnswersLikeKind},
         {"definition with a test label of several megabytes",
          KindWith("Starts with a digit", kHuge), 0, "", AnswersLikeKind}});
    // 1e999 is beyond the range of double and is reported as inf. 1e-999 is too small and counts
    // as 0, so T1 given A adds up to 0 + 0.9 and the message names 0.9. The last row changes a
    // parameter instead of a probability, and there the huge number is accepted.
    AddCallRows(
        cases,
        [](const Site& s, const std::string& text) {
            // Goes over as a C string, which ends at the first NUL. Inputs that contain a NUL
            // therefore belong in the tables that write files.
            return InitializeThruParam(s.engine, text.c_str());
        },
        {{"definition text with CR only line ends", Replaced(kKind, '\n', '\r'), 0, "",
          AnswersLikeKind},
         {"definition with state names of a hundred thousand characters", LongStateDefinition(), 0,
          "", AnswersLikeKind},
         {"thousands of hypothesis states", ManyHypothesisStates(2000), 0, "", Ranks("y", 2000)},
         {"probability out of range", KindWith("0.6", "1e999"), -1,
          "Probability must be in range [0,1] but it is: inf\n"},
         {"probability below the smallest number", KindWith("0.1", "1e-999"), -1,
          "Probabilities for: T1|H=A sum up to: 0.9\n"},
         {"probability inf", KindWith("0.1", "inf"), -1,
          "Probability must be in range [0,1] but it is: inf\n"},
         {"probability nan", KindWith("0.1", "nan"), -1,
          "Probability must be in range [0,1] but it is: nan\n"},
         {"prior nan", KindWith("0.4", "nan"), -1,
          "Probability must be in range [0,1] but it is: nan\n"},
         {"parameter out of range", KindWith("= 3", "= 1e999"), 0, "", AnswersLikeKind}});
    // Test-result strings, analysed with the kind network.
    AddCallRows(cases,
                [](const Site& s, const std::string& results) {
                    // Each case has a fresh engine, so the network must be loaded before the
                    // string can be analysed.
                    InitializeThruParam(s.engine, kKind.c_str());
                    return tarnwick::testing::Rank(s.engine, results.c_str()).status;
                },
                {{"test-result string of binary bytes", "\xff", -1,
                  "Test: T1 does not contain state: T1=\xff|H=A\n"},
                 {"test-result string of several megabytes", kHuge, -1, kHugeResults}});
    // Files without samples still train: status 0 and a ranking of both states. Unlike in a
    // definition, a lone CR does not end a line here, so the CR only file is a single line and the
    // message quotes both samples.
    AddFileRows(cases, "s.txt", Training(kWorked + "definition.def", "@s.txt", "@t.net"),
                {{"empty sample file", "", 0, "", Ranks("10", 2)},
                 {"sample file of white space only", " \t\n\n \r\n\v\f", 0, "", Ranks("10", 2)},
                 {"sample file with CR only line ends", ";TESTS\tA\t10\r;TESTS\tB\t1-\r", -1,
                  "Wrong format in line:\n;TESTS\tA\t10\r;TESTS\tB\t1-\n"},
                 {"sample file of binary bytes", AllBytes(), 0, ""},
                 {"sample line of several megabytes", ";TESTS\tA\t" + kHuge + "\n", -1,
                  "Expected 2 test results but got " + std::to_string(kMegabytes) +
                      " Results:" + kHuge + "\n\n"}});
    // Lines that are not tests lines are no error, so binary bytes and the CR only file give 0,
    // while a tests line of the wrong length gives -1.
    AddFileRows(cases, "t.tests", Evaluating("@t.tests", "@r.txt"),
                {{"empty test file", "", 0, ""},
                 {"test file with CR only line ends", "first\r;TESTS\tN\ty\rlast\r", 0, ""},
                 {"test file of binary bytes", AllBytes(), 0, ""},
                 {"test line of several megabytes", ";TESTS\tN\t" + kHuge + "\n", -1, kHugeResults},
                 {"test file of thousands of tests lines", ManyTestsLines(), 0, ""}});
    // Written out in full because these need two files of their own, which the tables above cannot
    // express. The string of 2000 dashes has one character for each test of the definition.
    const std::vector<HostileCase> others = {
        {"training thousands of tests",
         {{"d.def", WideDefinition(2000)}, {"s.txt", WideSamples(2000)}},
         Training("@d.def", "@s.txt", "@t.net"),
         0,
         "",
         Ranks(std::string(2000, '-'), 2)},
        {"training a test of thousands of states",
         {{"d.def", ManyStateTest()}, {"s.txt", ";TESTS\tA\t-\n"}},
         Training("@d.def", "@s.txt", "@t.net"),
         -1,
         "Probabilities for: T1|H=A sum up to: 0.999\n",
         NothingMore},
    };
    cases.insert(cases.end(), others.begin(), others.end());
    // Paths that name no file of the role: a folder, a missing folder, a file as a folder.
    const std::string definition = kWorked + "definition.def";
    const std::string samples = kWorked + "samples.txt";
    // Every row expects -1 and "Cannot open file: " with opened, so only refusals at opening
    // belong here.
    struct PathRow {
        const char* name;
        Call call;
        // The path the message names.
        const char* opened;
    };
    // Where a call takes several paths, the others are usable, so the message can only come from
    // the one under test. "@plain/t.net" and "@t.tests/r.txt" treat an existing file as a folder.
    const PathRow paths[] = {
        {"definition path that is a folder", Loading("@"), "@"},
        {"definition path in a missing folder", Loading("@missing/kind.def"), "@missing/kind.def"},
        {"training definition that is a folder", Training("@", samples, "@t.net"), "@"},
        {"sample path that is a folder", Training(definition, "@", "@t.net"), "@"},
        {"sample path in a missing folder", Training(definition, "@missing/s.txt", "@t.net"),
         "@missing/s.txt"},
        {"trained path that is a folder", Training(definition, samples, "@"), "@"},
        {"trained path in a missing folder", Training(definition, samples, "@missing/t.net"),
         "@missing/t.net"},
        {"trained path under a file", Training(definition, samples, "@plain/t.net"),
         "@plain/t.net"},
        {"test path that is a folder", Evaluating("@", "@r.txt"), "@"},
        {"result path that is a folder", Evaluating("@t.tests", "@"), "@"},
        {"result path in a missing folder", Evaluating("@t.tests", "@missing/r.txt"),
         "@missing/r.txt"},
        {"result path under a file", Evaluating("@t.tests", "@t.tests/r.txt"), "@t.tests/r.txt"},
    };
    for (const PathRow& path : paths) {
        // All path cases get the same two files, though only some use them: plain to stand in the
        // way as a file, t.tests as a valid test file.
        cases.push_back({path.name,
                         {{"plain", "x"}, {"t.tests", ";TESTS\tN\ty\n"}},
                         path.call,
                         -1,
                         std::string("Cannot open file: ") + path.opened + "\n",
                         NothingMore});
    }
    // Paths that are not regular files: devices, a FIFO read and written at once. An endless
    // device in every input role is StreamInputTest's.
    const std::vector<HostileCase> devices = {
        {"definition file from /dev/null",
         {},
         Loading("/dev/null"),
         -1,
         kNoHypothesis,
         NothingMore},
        {"sample file from /dev/null",
         {},
         Training(definition, "/dev/null", "@t.net"),
         0,
         "",
         Ranks("10", 2)},
        {"trained file to /dev/null",
         {},
         Training(definition, samples, "/dev/null"),
         0,
         "",
         Ranks("10", 2)},
        {"trained file is the sample FIFO",
         {},
         [definition](const Site& s) {
             const std::string fifo = s.Path("@fifo");
             mkfifo(fifo.c_str(), 0600);
             // Opening a FIFO for reading and writing does not block on Linux, and it holds both
             // ends, so an open inside Train need not wait for a partner. Nothing is ever written
             // to it, so a read would wait forever: the refusal has to come before the samples are
             // read.
             const int held = open(fifo.c_str(), O_RDWR);
             const int status = Training(definition, fifo, fifo)(s);
             close(held);
             return status;
         },
         -1,
         "Cannot overwrite input file: @fifo\n",
         NothingMore},
        {"test file from /dev/null, result file to /dev/null",
         {},
         Evaluating("/dev/null", "/dev/null"),
         0,
         "",
         NothingMore},
        {"trained file on a full device",
         {},
         Training(definition, samples, "/dev/full"),
         -1,
         "Cannot write file: /dev/full\n",
         NothingMore},
        {"result file on a full device",
         {{"t.tests", ";TESTS\tN\ty\n"}},
         Evaluating("@t.tests", "/dev/full"),
         -1,
         "Cannot write file: /dev/full\n",
         NothingMore},
    };
    // /dev/full opens normally and refuses the data when it is written, hence "Cannot write file"
    // in those cases and not "Cannot open file".
    cases.insert(cases.end(), devices.begin(), devices.end());
    return cases;
}

// Built once, at the first call, from the constants above.
const std::vector<HostileCase>& Cases() {
    static const std::vector<HostileCase> cases = MakeCases();
    return cases;
}

std::string Abridged(const std::string& text) {
    // A text of 1024 bytes shows its first 300 and then "... (1024 bytes)", which keeps the cases
    // of several megabytes readable.
    return text.size() <= 300
               ? text
               : text.substr(0, 300) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Names the case in test reports instead of dumping its bytes.
void PrintTo(const HostileCase& hostile, std::ostream* stream) {
    *stream << hostile.name;
}

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

// Each case has a folder and an engine of its own, so nothing carries over from one case to the
// next.
TEST_P(HostileInputTest, GivesTheDocumentedResultOrAClearMessage) {
    const HostileCase& hostile = GetParam();
    TempDir folder;
    for (const auto& file : hostile.files) {
        folder.Write(file.first, file.second);
    }
    void* engine = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&engine));
    const Site site{folder, engine};
    int status = 0;
    // Only the call itself is captured. What the preparation or the later check prints is not
    // compared, whereas the loading done inside Evaluating is.
    const auto output = Capture([&] { status = hostile.call(site); });
    std::string expectedErr = hostile.err;
    // Turns each "@" into the folder's path. This relies on Path("x") being Path("") followed by
    // x, and it means that an expected message cannot contain a literal "@".
    for (std::size_t at = expectedErr.find('@'); at != std::string::npos;
         at = expectedErr.find('@', at)) {
        expectedErr.replace(at, 1, folder.Path(""));
        // Continues behind the inserted path, so an "@" within the path is not replaced again,
        // which would never end.
        at += folder.Path("").size();
    }
    EXPECT_EQ(hostile.status, status);
    // EXPECT_EQ would print both texts whole, up to megabytes; comparing inside EXPECT_TRUE leaves
    // the printing to Abridged.
    EXPECT_TRUE(output.err == expectedErr)
        << "standard error: " << Abridged(output.err) << "\nexpected: " << Abridged(expectedErr);
    if (hostile.after) {
        // Runs while the engine and the folder still exist, as after may use both. A failed
        // comparison above does not stop it.
        EXPECT_EQ("", hostile.after(site));
    }
    EXPECT_EQ(0, DestroyBayesianEngine(&engine));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name;
                             for (const char c : info.param.name) {
                                 // GoogleTest allows only letters, digits and underscores in these
                                 // names: "probability inf" becomes "probability_inf". The cast is
                                 // needed because isalnum is undefined for negative values, which
                                 // a plain char can have.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
