// Every input through the real shared library from every kind of path: the definition and the
// samples of training, the test file of evaluation and the definition of an initialisation,
// each given as a regular file, a pipe named by /dev/fd, a FIFO that a thread feeds, and
// standard input. Whatever the kind, the call must give what the regular file gives: the same
// status, standard output and error, trained file (date aside), result file and ranking.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/OfferedInput.h"
#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

using Kind = tarnwick::testing::InputKind;
using Source = tarnwick::testing::OfferedInput;
using tarnwick::testing::NameOf;

// A seeded network of three hypothesis states and five tests of three states, and tests
// lines for it, some with dots, some with two letters: more than a pipe holds at once and more
// than the library keeps of a pipe in memory.
const std::string kDefinition =
    "H = \"Kind\" A, B, C\n"
    "T1 = \"first\" 0, 1, 2\nT2 = \"second\" 0, 1, 2\nT3 = \"third\" 0, 1, 2\n"
    "T4 = \"fourth\" 0, 1, 2\nT5 = \"fifth\" 0, 1, 2\n";

std::string TestsLines(int lines) {
    std::mt19937 random(20261231);
    std::string text = "# drawn tests lines\n\n";
    const char* const letters[] = {"A", "B", "C", "AB"};
    for (int line = 0; line < lines; ++line) {
        std::string results;
        for (int t = 0; t < 5; ++t) {
            const unsigned draw = random() % 10;
            results += draw < 2 ? '-' : static_cast<char>('0' + draw % 3);
            if (line % 7 == 0 && t < 4) {
                results += '.';
            }
        }
        text += std::string(";TESTS\t") + letters[random() % 4] + "\t" + results + "\n";
    }
    return text;
}

const std::string& Samples() {
    static const std::string text = TestsLines(90000);
    return text;
}

// The trained file of the samples: a definition with every probability, as a host keeps it.
const std::string& TrainedDefinition() {
    static const std::string text = [] {
        TempDir folder;
        void* engine = nullptr;
        CreateBayesianEngine(&engine);
        const std::string trained = folder.Path("trained.net");
        Capture([&] {
            Train(engine, folder.Write("kind.def", kDefinition).c_str(),
                  folder.Write("samples.txt", Samples()).c_str(), trained.c_str());
        });
        DestroyBayesianEngine(&engine);
        return TempDir::Read(trained);
    }();
    return text;
}

// Everything a host can see of one call.
struct Seen {
    int status = 0;
    std::string out;
    std::string err;
    std::string file;
    std::vector<std::string> rankings;

    bool operator==(const Seen& other) const {
        return status == other.status && out == other.out && err == other.err &&
               file == other.file && rankings == other.rankings;
    }
};

void PrintTo(const Seen& seen, std::ostream* out) {
    *out << "status " << seen.status << ", " << seen.out.size() << " bytes out, err \"" << seen.err
         << "\", " << seen.file.size() << " bytes of file";
}

std::string WithoutDate(std::string trained) {
    static const std::regex kDate("# Date of training: [^\n]*\n");
    return std::regex_replace(trained, kDate, "# Date of training: @DATE@\n");
}

// The rankings of a few strings, letters and exact confidence bits, as the engine answers.
std::vector<std::string> Rankings(void* engine) {
    std::vector<std::string> rankings;
    for (const char* text : {"01210", "-----", "2.2.2.-.0", "1-1-1"}) {
        char letters[4];
        double values[4];
        int count = 4;
        std::string ranking = std::to_string(Analyze(engine, text, letters, values, &count));
        for (int i = 0; i < count && ranking == "0"; ++i) {
            ranking += std::string(" ") + letters[i] + std::to_string(values[i]);
        }
        rankings.push_back(ranking);
    }
    return rankings;
}

// One input role: the content it reads, and the call that reads it from a path.
struct Role {
    const char* name;
    std::function<std::string()> content;
    std::function<Seen(void* engine, const TempDir& folder, const std::string& input)> call;
};

Seen Training(void* engine, const std::string& definition, const std::string& samples,
              const std::string& trained) {
    Seen seen;
    const auto output = Capture(
        [&] { seen.status = Train(engine, definition.c_str(), samples.c_str(), trained.c_str()); });
    seen.out = output.out;
    seen.err = output.err;
    seen.file = WithoutDate(TempDir::Read(trained));
    seen.rankings = Rankings(engine);
    return seen;
}

const std::vector<Role>& Roles() {
    static const std::vector<Role> roles = {
        {"TrainingDefinition", [] { return kDefinition; },
         [](void* engine, const TempDir& folder, const std::string& input) {
             return Training(engine, input, folder.Write("samples.txt", Samples()),
                             folder.Path("trained.net"));
         }},
        {"TrainingSamples", [] { return Samples(); },
         [](void* engine, const TempDir& folder, const std::string& input) {
             return Training(engine, folder.Write("kind.def", kDefinition), input,
                             folder.Path("trained.net"));
         }},
        {"EvaluationTests", [] { return Samples(); },
         [](void* engine, const TempDir& folder, const std::string& input) {
             Seen seen;
             seen.status = InitializeThruParam(engine, TrainedDefinition().c_str()) == 0 ? 0 : -2;
             const std::string result = folder.Path("result.txt");
             const auto output = Capture(
                 [&] { seen.status += AnalyzeFile(engine, input.c_str(), result.c_str()); });
             seen.out = output.out;
             seen.err = output.err;
             seen.file = TempDir::Read(result);
             return seen;
         }},
        {"InitializationDefinition", [] { return TrainedDefinition(); },
         [](void* engine, const TempDir&, const std::string& input) {
             Seen seen;
             const auto output =
                 Capture([&] { seen.status = InitializeThruFile(engine, input.c_str()); });
             seen.out = output.out;
             seen.err = output.err;
             seen.rankings = Rankings(engine);
             return seen;
         }},
    };
    return roles;
}

Seen RunRole(const Role& role, Kind kind) {
    void* engine = nullptr;
    if (CreateBayesianEngine(&engine) != 0) {
        Seen failed;
        failed.status = -3;
        return failed;
    }
    TempDir folder;
    Seen seen;
    {
        Source source(kind, folder, "input", role.content());
        seen = role.call(engine, folder, source.Path());
    }
    DestroyBayesianEngine(&engine);
    return seen;
}

class StreamInput : public ::testing::TestWithParam<std::tuple<int, Kind>> {};

TEST_P(StreamInput, GivesWhatTheRegularFileGives) {
    const Role& role = Roles()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const Seen regular = RunRole(role, Kind::kRegular);
    ASSERT_EQ(0, regular.status) << regular.err;
    EXPECT_EQ(regular, RunRole(role, std::get<1>(GetParam())));
}

std::string StreamCaseName(const ::testing::TestParamInfo<std::tuple<int, Kind>>& info) {
    return std::string(Roles()[static_cast<std::size_t>(std::get<0>(info.param))].name) +
           NameOf(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Kinds, StreamInput,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values(Kind::kPipe, Kind::kFifo,
                                                              Kind::kStandardInput)),
                         StreamCaseName);

// The regular-file runs the table compares with are whole: every sample counted, every line
// evaluated.
TEST(StreamInputReference, CountsAndEvaluatesEveryLine) {
    const Seen trained = RunRole(Roles()[1], Kind::kRegular);
    EXPECT_NE(std::string::npos, trained.out.find("Line: 90000 / 90002\n"));
    EXPECT_NE(std::string::npos, trained.file.find("# Number of sample strings: 112"));
    const Seen evaluated = RunRole(Roles()[2], Kind::kRegular);
    EXPECT_NE(std::string::npos, evaluated.out.find("Line: 90003 / 90002\n"));
    EXPECT_NE(std::string::npos, evaluated.file.find("\n\n;Accuracy: "));
}

// The content from its first line that is neither blank nor a comment, so that a mark put
// before it lies on a line that counts.
std::string FromTheFirstEntry(const std::string& content) {
    std::size_t at = 0;
    while (at < content.size() && (content[at] == '#' || content[at] == '\n')) {
        at = content.find('\n', at) + 1;
    }
    return content.substr(at);
}

// A UTF-8 byte-order mark before the first line of any input, from a regular file or a pipe,
// is no part of it: every role gives what the same content without it gives.
class ByteOrderMark : public ::testing::TestWithParam<std::tuple<int, Kind>> {};

TEST_P(ByteOrderMark, IsNoPartOfTheFirstLine) {
    const Role& role = Roles()[static_cast<std::size_t>(std::get<0>(GetParam()))];
    const std::string entries = FromTheFirstEntry(role.content());
    const Role plain{role.name, [&] { return entries; }, role.call};
    const Role marked{role.name, [&] { return "\xEF\xBB\xBF" + entries; }, role.call};
    const Seen expected = RunRole(plain, Kind::kRegular);
    ASSERT_EQ(0, expected.status) << expected.err;
    EXPECT_EQ(expected, RunRole(marked, std::get<1>(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Roles, ByteOrderMark,
                         ::testing::Combine(::testing::Range(0, 4),
                                            ::testing::Values(Kind::kRegular, Kind::kPipe)),
                         StreamCaseName);

// Sets TMPDIR for the length of a test, and puts back what was there.
class TemporaryFolderSetting {
  public:
    explicit TemporaryFolderSetting(const std::string& folder) {
        const char* const saved = std::getenv("TMPDIR");
        m_saved = saved != nullptr;
        m_previous = m_saved ? saved : "";
        setenv("TMPDIR", folder.c_str(), 1);
    }
    TemporaryFolderSetting(const TemporaryFolderSetting&) = delete;
    TemporaryFolderSetting& operator=(const TemporaryFolderSetting&) = delete;
    ~TemporaryFolderSetting() {
        if (m_saved) {
            setenv("TMPDIR", m_previous.c_str(), 1);
        } else {
            unsetenv("TMPDIR");
        }
    }

  private:
    bool m_saved;
    std::string m_previous;
};

// A piped input too large to keep in memory, whose temporary copy cannot be made, fails with
// what went wrong and where, not as an unreadable input: the samples of training and the
// test file of evaluation.
TEST(StreamInputCopy, ThatCannotBeMadeNamesTheFolderAndTheReason) {
    TempDir folder;
    const std::string definition = folder.Write("kind.def", kDefinition);
    const std::string trained = folder.Path("trained.net");
    const std::string result = folder.Path("result.txt");
    const std::string network = TrainedDefinition();
    const std::string missing = folder.Path("missing");
    const TemporaryFolderSetting setting(missing);
    void* engine = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&engine));
    const std::function<int(const std::string&)> calls[] = {
        [&](const std::string& input) {
            return Train(engine, definition.c_str(), input.c_str(), trained.c_str());
        },
        [&](const std::string& input) {
            return InitializeThruParam(engine, network.c_str()) +
                   AnalyzeFile(engine, input.c_str(), result.c_str());
        },
    };
    for (const auto& call : calls) {
        Source source(Kind::kPipe, folder, "", Samples());
        const auto output = Capture([&] { EXPECT_EQ(-1, call(source.Path())); });
        EXPECT_EQ("Cannot make a temporary copy of " + source.Path() + " in " + missing +
                      ": No such file or directory\n",
                  output.err);
        EXPECT_EQ("", output.out);
    }
    EXPECT_EQ(0, DestroyBayesianEngine(&engine));
}

// An endless source fails every input role with the line bound, before anything is counted
// or evaluated; the trained file keeps what was written before the samples were read.
TEST(EndlessInput, FailsEveryRoleWithTheLineBound) {
    if (access("/dev/zero", R_OK) != 0) {
        GTEST_SKIP() << "no /dev/zero on this machine";
    }
    TempDir folder;
    const std::string definition = folder.Write("kind.def", kDefinition);
    const std::string samples = folder.Write("samples.txt", ";TESTS\tA\t01210\n");
    const std::string trained = folder.Path("trained.net");
    const std::string result = folder.Path("result.txt");
    void* engine = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&engine));
    const std::string expected = "Line too long in file: /dev/zero\n";

    auto output = Capture(
        [&] { EXPECT_EQ(-1, Train(engine, "/dev/zero", samples.c_str(), trained.c_str())); });
    EXPECT_EQ(expected, output.err);
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", TempDir::Read(trained));

    output = Capture(
        [&] { EXPECT_EQ(-1, Train(engine, definition.c_str(), "/dev/zero", trained.c_str())); });
    EXPECT_EQ(expected, output.err);
    EXPECT_EQ("", output.out);
    EXPECT_EQ(kDefinition + "\n", TempDir::Read(trained));

    ASSERT_EQ(0, InitializeThruParam(engine, kDefinition.c_str()));
    output = Capture([&] { EXPECT_EQ(-1, AnalyzeFile(engine, "/dev/zero", result.c_str())); });
    EXPECT_EQ(expected, output.err);
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", TempDir::Read(result));

    output = Capture([&] { EXPECT_EQ(-1, InitializeThruFile(engine, "/dev/zero")); });
    EXPECT_EQ(expected, output.err);
    EXPECT_EQ("", output.out);
    EXPECT_EQ(0, DestroyBayesianEngine(&engine));
}

// A FIFO as an output, with a thread that takes whatever is written into it.
class Sink {
  public:
    explicit Sink(std::string path) : m_path(std::move(path)) {
        if (mkfifo(m_path.c_str(), 0600) != 0) {
            throw std::runtime_error("no FIFO");
        }
        m_reader = std::thread([this] {
            const int end = open(m_path.c_str(), O_RDONLY);
            char block[65536];
            ssize_t got;
            while (end >= 0 && (got = read(end, block, sizeof block)) > 0) {
                m_taken.append(block, static_cast<std::size_t>(got));
            }
            if (end >= 0) {
                close(end);
            }
        });
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;
    ~Sink() { Taken(); }

    const std::string& Path() const { return m_path; }

    // What the reader took, once the writer has closed its end. A reader still waiting for a
    // writer that never came is let go by an empty one.
    const std::string& Taken() {
        if (m_reader.joinable()) {
            const int end = open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (end >= 0) {
                close(end);
            }
            m_reader.join();
        }
        return m_taken;
    }

  private:
    std::string m_path;
    std::string m_taken;
    std::thread m_reader;
};

// The trained file and the result file on a FIFO: written as the call goes, never read back,
// and the reader gets what a regular file gets; the trained network is the same.
TEST(StreamOutput, AFifoGetsWhatARegularFileGets) {
    TempDir folder;
    const std::string definition = folder.Write("kind.def", kDefinition);
    const std::string samples = folder.Write("samples.txt", Samples());
    void* engine = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&engine));
    const Seen regularTraining = Training(engine, definition, samples, folder.Path("trained.net"));
    ASSERT_EQ(0, regularTraining.status) << regularTraining.err;

    Seen fifoTraining;
    {
        Sink trained(folder.Path("trained.fifo"));
        const auto output = Capture([&] {
            fifoTraining.status =
                Train(engine, definition.c_str(), samples.c_str(), trained.Path().c_str());
        });
        fifoTraining.out = output.out;
        fifoTraining.err = output.err;
        fifoTraining.file = WithoutDate(trained.Taken());
        fifoTraining.rankings = Rankings(engine);
    }
    EXPECT_EQ(regularTraining, fifoTraining);

    const auto evaluate = [&](const std::string& result, Sink* sink) {
        Seen seen;
        const auto output =
            Capture([&] { seen.status = AnalyzeFile(engine, samples.c_str(), result.c_str()); });
        seen.out = output.out;
        seen.err = output.err;
        seen.file = sink != nullptr ? sink->Taken() : TempDir::Read(result);
        return seen;
    };
    const Seen regularEvaluation = evaluate(folder.Path("result.txt"), nullptr);
    ASSERT_EQ(0, regularEvaluation.status) << regularEvaluation.err;
    Sink result(folder.Path("result.fifo"));
    EXPECT_EQ(regularEvaluation, evaluate(result.Path(), &result));
    EXPECT_EQ(0, DestroyBayesianEngine(&engine));
}

// Writing into an input destroys it or waits for ever; through any spelling of the path the
// call is refused. Inputs from a pipe never refuse a regular output.
TEST(StreamInputOutput, RefusesToWriteIntoAnInputOfAnyKind) {
    TempDir folder;
    const std::string definition = folder.Write("kind.def", kDefinition);
    const std::string samples = folder.Write("samples.txt", ";TESTS\tA\t01210\n");
    void* engine = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&engine));

    const int savedInput = dup(STDIN_FILENO);
    const int redirected = open(samples.c_str(), O_RDONLY);
    dup2(redirected, STDIN_FILENO);
    auto output = Capture(
        [&] { EXPECT_EQ(-1, Train(engine, definition.c_str(), "/dev/stdin", samples.c_str())); });
    dup2(savedInput, STDIN_FILENO);
    close(redirected);
    close(savedInput);
    EXPECT_EQ("Cannot overwrite input file: " + samples + "\n", output.err);
    EXPECT_EQ(";TESTS\tA\t01210\n", TempDir::Read(samples));

    const std::string fifo = folder.Path("fifo");
    ASSERT_EQ(0, mkfifo(fifo.c_str(), 0600));
    const int writer = open(fifo.c_str(), O_RDWR);
    output = Capture([&] {
        EXPECT_EQ(-1, Train(engine, definition.c_str(), fifo.c_str(), fifo.c_str()));
        EXPECT_EQ(-1, AnalyzeFile(engine, fifo.c_str(), fifo.c_str()));
    });
    close(writer);
    EXPECT_EQ(
        "Cannot overwrite input file: " + fifo + "\nCannot overwrite input file: " + fifo + "\n",
        output.err);

    Source piped(Kind::kPipe, folder, "", ";TESTS\tA\t01210\n");
    output = Capture([&] {
        EXPECT_EQ(0, Train(engine, definition.c_str(), piped.Path().c_str(),
                           folder.Path("trained.net").c_str()));
    });
    EXPECT_EQ("", output.err);
    EXPECT_EQ(0, DestroyBayesianEngine(&engine));
}

}  // namespace
