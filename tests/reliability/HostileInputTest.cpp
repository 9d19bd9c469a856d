// Hostile inputs through the real shared library, as a table: each case writes its files,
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

const std::string kKind = TempDir::Read(TARNWICK_FIXTURES "/kind.def");
const std::string kKindPath = TARNWICK_FIXTURES "/kind.def";
const std::string kWorked = TARNWICK_FIXTURES "/worked/";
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
        const double y = (s % 10 + 1) / 20.0;
        probabilities += "P(H=" + state + ") = " + std::to_string(1.0 / states) +
                         "\nP(T1=y|H=" + state + ") = " + std::to_string(y) +
                         "\nP(T1=n|H=" + state + ") = " + std::to_string(1.0 - y) + "\n";
    }
    return text + "\nT1 = \"test\" y, n\n" + probabilities;
}

// What a case sees: its folder, with its files written, and the engine to call.
struct Site {
    const TempDir& folder;
    void* engine;

    std::string Path(const std::string& name) const { return folder.Path(name); }
    const char* C(const std::string& text) const { return text.c_str(); }
};

struct HostileCase {
    const char* name;
    // Files written into the case's folder before the call.
    std::vector<std::pair<std::string, std::string>> files;
    std::function<int(const Site&)> call;
    int status;
    // Standard error expected; "@" stands for the case's folder.
    std::function<std::string()> err;
    // Checks the engine and files after the call; empty when all is as documented.
    std::function<std::string(const Site&)> after;
};

std::function<std::string()> Says(const std::string& text) {
    return [text] { return text; };
}

int LoadFile(const Site& site, const std::string& name) {
    return InitializeThruFile(site.engine, site.Path(name).c_str());
}

// A load that read the kind network, however its text was laid out, ranks like it.
std::string AnswersLikeKind(const Site& site) {
    void* reference = nullptr;
    CreateBayesianEngine(&reference);
    InitializeThruFile(reference, kKindPath.c_str());
    const bool same =
        tarnwick::testing::Rank(reference, "y").status == 0 &&
        tarnwick::testing::Rank(reference, "y") == tarnwick::testing::Rank(site.engine, "y") &&
        tarnwick::testing::Rank(reference, "n") == tarnwick::testing::Rank(site.engine, "n");
    DestroyBayesianEngine(&reference);
    return same ? "" : "the ranking differs from the kind network's";
}

std::string NothingMore(const Site&) {
    return "";
}

int Evaluate(const Site& site, const std::string& tests, const std::string& result) {
    if (InitializeThruParam(site.engine, kKind.c_str()) != 0) {
        return -2;
    }
    return AnalyzeFile(site.engine, tests.c_str(), result.c_str());
}

int TrainWith(const Site& site, const std::string& definition, const std::string& samples,
              const std::string& trained) {
    return Train(site.engine, definition.c_str(), samples.c_str(), trained.c_str());
}

// The ranking of `results` has `states` entries; analysis works after the call.
std::function<std::string(const Site&)> Ranks(std::string results, int states) {
    return [results, states](const Site& site) {
        std::vector<char> letters(states + 1);
        std::vector<double> values(states + 1);
        int count = states + 1;
        if (Analyze(site.engine, results.c_str(), letters.data(), values.data(), &count) != 0) {
            return std::string("analysis fails");
        }
        return count == states ? std::string() : "ranking of " + std::to_string(count);
    };
}

std::string KindWith(const std::string& from, const std::string& to) {
    std::string text = kKind;
    const std::size_t at = text.find(from);
    return at == std::string::npos ? std::string() : text.replace(at, from.size(), to);
}

std::string LongStateDefinition() {
    const std::string a = "A" + std::string(100000, 'a');
    const std::string n = "N" + std::string(100000, 'n');
    return "H = \"Kind\" " + a + ", " + n + "\nT1 = \"Starts with a digit\" y, n\nP(H=" + a +
           ") = 0.6\nP(H=" + n + ") = 0.4\nP(T1=y|H=" + a + ") = 0.1\nP(T1=n|H=" + a +
           ") = 0.9\nP(T1=y|H=" + n + ") = 0.7\nP(T1=n|H=" + n + ") = 0.3\n";
}

std::string ManyStateTest() {
    std::string text = "H = \"Kind\" A, N\nT1 = \"many\" ";
    for (int s = 0; s < 3000; ++s) {
        text += (s == 0 ? "v" : ", v") + std::to_string(s);
    }
    return text + "\n";
}

std::string AllBytes() {
    std::string text;
    for (int round = 0; round < 4; ++round) {
        for (int byte = 0; byte < 256; ++byte) {
            text += static_cast<char>(byte);
        }
    }
    return text;
}

const std::string kHuge(kMegabytes, 'y');

const std::vector<HostileCase>& Cases() {
    static const std::vector<HostileCase> cases = {
        // Definitions.
        {"empty definition file",
         {{"d.def", ""}},
         [](const Site& s) { return LoadFile(s, "d.def"); },
         -1,
         Says("Network must contain a hypothesis (H)\n"),
         NothingMore},
        {"definition of white space only",
         {{"d.def", " \t \n\n\t\r\n \v\f\n"}},
         [](const Site& s) { return LoadFile(s, "d.def"); },
         -1,
         Says("Network must contain a hypothesis (H)\n"),
         NothingMore},
        {"definition file with CR only line ends",
         {{"d.def", Replaced(kKind, '\n', '\r')}},
         [](const Site& s) { return LoadFile(s, "d.def"); },
         0,
         Says(""),
         AnswersLikeKind},
        {"definition text with CR only line ends",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, Replaced(kKind, '\n', '\r').c_str());
         },
         0,
         Says(""),
         AnswersLikeKind},
        {"definition file with NUL and binary bytes before it",
         {{"d.def", std::string("\xff\xfe\0\x01\x7f\n", 6) + kKind}},
         [](const Site& s) { return LoadFile(s, "d.def"); },
         -1,
         Says(std::string("String: \xff\xfe\0\x01\x7f does not contain: =\n", 34)),
         NothingMore},
        {"definition file of binary bytes",
         {{"d.def", AllBytes()}},
         [](const Site& s) { return LoadFile(s, "d.def"); },
         -1,
         Says(std::string("String: \0\x01\x02\x03\x04\x05\x06\x07\x08 does not contain: =\n", 38)),
         NothingMore},
        {"definition with a comment line of several megabytes",
         {{"d.def", "# " + kHuge + "\n" + kKind}},
         [](const Site& s) { return LoadFile(s, "d.def"); },
         0,
         Says(""),
         AnswersLikeKind},
        {"definition with a test label of several megabytes",
         {{"d.def", KindWith("Starts with a digit", kHuge)}},
         [](const Site& s) { return LoadFile(s, "d.def"); },
         0,
         Says(""),
         AnswersLikeKind},
        {"definition with state names of a hundred thousand characters",
         {},
         [](const Site& s) { return InitializeThruParam(s.engine, LongStateDefinition().c_str()); },
         0,
         Says(""),
         AnswersLikeKind},
        {"training thousands of tests",
         {{"d.def", WideDefinition(2000)}, {"s.txt", WideSamples(2000)}},
         [](const Site& s) {
             return TrainWith(s, s.Path("d.def"), s.Path("s.txt"), s.Path("t.net"));
         },
         0,
         Says(""),
         Ranks(std::string(2000, '-'), 2)},
        {"thousands of hypothesis states",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, ManyHypothesisStates(2000).c_str());
         },
         0,
         Says(""),
         Ranks("y", 2000)},
        {"training a test of thousands of states",
         {{"d.def", ManyStateTest()}, {"s.txt", ";TESTS\tA\t-\n"}},
         [](const Site& s) {
             return TrainWith(s, s.Path("d.def"), s.Path("s.txt"), s.Path("t.net"));
         },
         -1,
         Says("Probabilities for: T1|H=A sum up to: 0.999\n"),
         NothingMore},
        {"probability out of range",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, KindWith("0.6", "1e999").c_str());
         },
         -1,
         Says("Probability must be in range [0,1] but it is: inf\n"),
         NothingMore},
        {"probability below the smallest number",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, KindWith("0.1", "1e-999").c_str());
         },
         -1,
         Says("Probabilities for: T1|H=A sum up to: 0.9\n"),
         NothingMore},
        {"probability inf",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, KindWith("0.1", "inf").c_str());
         },
         -1,
         Says("Probability must be in range [0,1] but it is: inf\n"),
         NothingMore},
        {"probability nan",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, KindWith("0.1", "nan").c_str());
         },
         -1,
         Says("Probability must be in range [0,1] but it is: nan\n"),
         NothingMore},
        {"prior nan",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, KindWith("0.4", "nan").c_str());
         },
         -1,
         Says("Probability must be in range [0,1] but it is: nan\n"),
         NothingMore},
        {"parameter out of range",
         {},
         [](const Site& s) {
             return InitializeThruParam(s.engine, KindWith("= 3", "= 1e999").c_str());
         },
         0,
         Says(""),
         AnswersLikeKind},
        // Test-result strings.
        {"test-result string of binary bytes",
         {},
         [](const Site& s) {
             InitializeThruParam(s.engine, kKind.c_str());
             return tarnwick::testing::Rank(s.engine, "\xff").status;
         },
         -1,
         Says("Test: T1 does not contain state: T1=\xff|H=A\n"),
         NothingMore},
        {"test-result string of several megabytes",
         {},
         [](const Site& s) {
             InitializeThruParam(s.engine, kKind.c_str());
             return tarnwick::testing::Rank(s.engine, kHuge.c_str()).status;
         },
         -1,
         Says("Expected 1 test results but got " + std::to_string(kMegabytes) +
              ". Test results:\n" + kHuge + "\n"),
         NothingMore},
        // Sample files.
        {"empty sample file",
         {{"s.txt", ""}},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", s.Path("s.txt"), s.Path("t.net"));
         },
         0,
         Says(""),
         Ranks("10", 2)},
        {"sample file of white space only",
         {{"s.txt", " \t\n\n \r\n\v\f"}},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", s.Path("s.txt"), s.Path("t.net"));
         },
         0,
         Says(""),
         Ranks("10", 2)},
        {"sample file with CR only line ends",
         {{"s.txt", ";TESTS\tA\t10\r;TESTS\tB\t1-\r"}},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", s.Path("s.txt"), s.Path("t.net"));
         },
         -1,
         Says("Wrong format in line:\n;TESTS\tA\t10\r;TESTS\tB\t1-\n"),
         NothingMore},
        {"sample file of binary bytes",
         {{"s.txt", AllBytes()}},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", s.Path("s.txt"), s.Path("t.net"));
         },
         0,
         Says(""),
         NothingMore},
        {"sample line of several megabytes",
         {{"s.txt", ";TESTS\tA\t" + kHuge + "\n"}},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", s.Path("s.txt"), s.Path("t.net"));
         },
         -1,
         Says("Expected 2 test results but got " + std::to_string(kMegabytes) +
              " Results:" + kHuge + "\n\n"),
         NothingMore},
        // Test files.
        {"empty test file",
         {{"t.tests", ""}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("r.txt")); },
         0,
         Says(""),
         NothingMore},
        {"test file with CR only line ends",
         {{"t.tests", "first\r;TESTS\tN\ty\rlast\r"}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("r.txt")); },
         0,
         Says(""),
         NothingMore},
        {"test file of binary bytes",
         {{"t.tests", AllBytes()}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("r.txt")); },
         0,
         Says(""),
         NothingMore},
        {"test line of several megabytes",
         {{"t.tests", ";TESTS\tN\t" + kHuge + "\n"}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("r.txt")); },
         -1,
         Says("Expected 1 test results but got " + std::to_string(kMegabytes) +
              ". Test results:\n" + kHuge + "\n"),
         NothingMore},
        {"test file of thousands of tests lines",
         {{"t.tests",
           [] {
               std::string t;
               for (int i = 0; i < 5000; ++i) {
                   t += i % 2 ? ";TESTS\tN\ty\n" : ";TESTS\tA\tn\n";
               }
               return t;
           }()}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("r.txt")); },
         0,
         Says(""),
         NothingMore},
        // Paths.
        {"definition path that is a folder",
         {},
         [](const Site& s) { return InitializeThruFile(s.engine, s.Path("").c_str()); },
         -1,
         Says("Cannot open file: @\n"),
         NothingMore},
        {"definition path in a missing folder",
         {},
         [](const Site& s) { return LoadFile(s, "missing/kind.def"); },
         -1,
         Says("Cannot open file: @missing/kind.def\n"),
         NothingMore},
        {"training definition that is a folder",
         {},
         [](const Site& s) {
             return TrainWith(s, s.Path(""), kWorked + "samples.txt", s.Path("t.net"));
         },
         -1,
         Says("Cannot open file: @\n"),
         NothingMore},
        {"sample path that is a folder",
         {},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", s.Path(""), s.Path("t.net"));
         },
         -1,
         Says("Cannot open file: @\n"),
         NothingMore},
        {"sample path in a missing folder",
         {},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", s.Path("missing/s.txt"),
                              s.Path("t.net"));
         },
         -1,
         Says("Cannot open file: @missing/s.txt\n"),
         NothingMore},
        {"trained path that is a folder",
         {},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", kWorked + "samples.txt", s.Path(""));
         },
         -1,
         Says("Cannot open file: @\n"),
         NothingMore},
        {"trained path in a missing folder",
         {},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", kWorked + "samples.txt",
                              s.Path("missing/t.net"));
         },
         -1,
         Says("Cannot open file: @missing/t.net\n"),
         NothingMore},
        {"trained path under a file",
         {{"plain", "x"}},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", kWorked + "samples.txt",
                              s.Path("plain/t.net"));
         },
         -1,
         Says("Cannot open file: @plain/t.net\n"),
         NothingMore},
        {"test path that is a folder",
         {},
         [](const Site& s) { return Evaluate(s, s.Path(""), s.Path("r.txt")); },
         -1,
         Says("Cannot open file: @\n"),
         NothingMore},
        {"result path that is a folder",
         {{"t.tests", ";TESTS\tN\ty\n"}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("")); },
         -1,
         Says("Cannot open file: @\n"),
         NothingMore},
        {"result path in a missing folder",
         {{"t.tests", ";TESTS\tN\ty\n"}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("missing/r.txt")); },
         -1,
         Says("Cannot open file: @missing/r.txt\n"),
         NothingMore},
        {"result path under a file",
         {{"t.tests", ";TESTS\tN\ty\n"}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), s.Path("t.tests/r.txt")); },
         -1,
         Says("Cannot open file: @t.tests/r.txt\n"),
         NothingMore},
        // Paths that are not regular files: devices, a FIFO read and written at once. An
        // endless device in every input role is StreamInputTest's.
        {"definition file from /dev/null",
         {},
         [](const Site& s) { return InitializeThruFile(s.engine, "/dev/null"); },
         -1,
         Says("Network must contain a hypothesis (H)\n"),
         NothingMore},
        {"sample file from /dev/null",
         {},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", "/dev/null", s.Path("t.net"));
         },
         0,
         Says(""),
         Ranks("10", 2)},
        {"trained file to /dev/null",
         {},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", kWorked + "samples.txt", "/dev/null");
         },
         0,
         Says(""),
         Ranks("10", 2)},
        {"trained file is the sample FIFO",
         {},
         [](const Site& s) {
             const std::string fifo = s.Path("fifo");
             mkfifo(fifo.c_str(), 0600);
             const int held = open(fifo.c_str(), O_RDWR);
             const int status = TrainWith(s, kWorked + "definition.def", fifo, fifo);
             close(held);
             return status;
         },
         -1,
         Says("Cannot overwrite input file: @fifo\n"),
         NothingMore},
        {"test file from /dev/null, result file to /dev/null",
         {},
         [](const Site& s) { return Evaluate(s, "/dev/null", "/dev/null"); },
         0,
         Says(""),
         NothingMore},
        {"trained file on a full device",
         {},
         [](const Site& s) {
             return TrainWith(s, kWorked + "definition.def", kWorked + "samples.txt", "/dev/full");
         },
         -1,
         Says("Cannot write file: /dev/full\n"),
         NothingMore},
        {"result file on a full device",
         {{"t.tests", ";TESTS\tN\ty\n"}},
         [](const Site& s) { return Evaluate(s, s.Path("t.tests"), "/dev/full"); },
         -1,
         Says("Cannot write file: /dev/full\n"),
         NothingMore},
    };
    return cases;
}

std::string Abridged(const std::string& text) {
    return text.size() <= 300
               ? text
               : text.substr(0, 300) + "... (" + std::to_string(text.size()) + " bytes)";
}

// Names the case in test reports instead of dumping its bytes.
void PrintTo(const HostileCase& hostile, std::ostream* stream) {
    *stream << hostile.name;
}

class HostileInputTest : public ::testing::TestWithParam<HostileCase> {};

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
    const auto output = Capture([&] { status = hostile.call(site); });
    std::string expectedErr = hostile.err();
    for (std::size_t at = expectedErr.find('@'); at != std::string::npos;
         at = expectedErr.find('@', at)) {
        expectedErr.replace(at, 1, folder.Path(""));
        at += folder.Path("").size();
    }
    EXPECT_EQ(hostile.status, status);
    EXPECT_TRUE(output.err == expectedErr)
        << "standard error: " << Abridged(output.err) << "\nexpected: " << Abridged(expectedErr);
    if (hostile.after) {
        EXPECT_EQ("", hostile.after(site));
    }
    EXPECT_EQ(0, DestroyBayesianEngine(&engine));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileInputTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             }
                             return name;
                         });

}  // namespace
