// Benchmarks of the exported functions, called through the public header as a host calls
// them, on networks and files drawn by the seeded generator. Run with --train-child the
// program trains once and exits: the peak-memory benchmark measures such a child.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "NetworkGenerator.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::bench::NetworkGenerator;

constexpr std::uint64_t kSeed = 20261231;
constexpr int kStatesPerTest = 3;
// Far more strings than the 997 confidence levels the network keeps, so that nearly every
// call computes its ranking.
constexpr std::size_t kDistinctStrings = 1 << 16;
constexpr const char* kTrainChild = "--train-child";

bool g_failed = false;

void Fail(benchmark::State& state, const char* what) {
    g_failed = true;
    state.SkipWithError(what);
}

// The folder of every generated file, removed when the program ends.
const std::string& ScratchFolder() {
    static const std::string folder = [] {
        const char* parent = std::getenv("TMPDIR");
        std::string pattern = std::string(parent != nullptr ? parent : "/tmp");
        pattern += "/tarnwick-bench-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        return pattern;
    }();
    return folder;
}

void RemoveScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(ScratchFolder(), ignored);
}

std::string ScratchPath(const std::string& name) {
    return ScratchFolder() + "/" + name;
}

void WriteText(const std::string& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size() ||
        std::fclose(file) != 0) {
        std::perror(path.c_str());
        std::exit(1);
    }
}

// The files of the H=10, T=30 network: its declarations, and tests files of several
// sizes, each written once.
class TrainingFiles {
  public:
    static const std::string& Declarations() {
        static const std::string path = [] {
            const std::string name = ScratchPath("network.def");
            WriteText(name, Network().Declarations());
            return name;
        }();
        return path;
    }

    static const std::string& Definition() {
        static const std::string text = Network().Definition();
        return text;
    }

    static const std::string& TestsFile(long lines) {
        static std::map<long, std::string> paths;
        auto found = paths.find(lines);
        if (found == paths.end()) {
            const std::string name = ScratchPath("tests-" + std::to_string(lines) + ".txt");
            Network().WriteTestsFile(name, lines);
            found = paths.emplace(lines, name).first;
        }
        return found->second;
    }

  private:
    static NetworkGenerator& Network() {
        static NetworkGenerator network(10, 30, kStatesPerTest, kSeed);
        return network;
    }
};

class Engine {
  public:
    Engine() { CreateBayesianEngine(&m_handle); }
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine() { DestroyBayesianEngine(&m_handle); }
    void* Handle() const { return m_handle; }

  private:
    void* m_handle = nullptr;
};

// Sends standard output to /dev/null at the descriptor, as a host that does not show the
// progress would.
class QuietStdout {
  public:
    QuietStdout() {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;
    ~QuietStdout() {
        std::fflush(stdout);
        dup2(m_saved, STDOUT_FILENO);
        close(m_saved);
    }

  private:
    int m_saved;
};

// Room for the ranking of the largest network analysed.
constexpr int kMostStates = 200;

void AnalyzeEach(benchmark::State& state, void* engine, const std::vector<std::string>& strings) {
    char letters[kMostStates];
    double values[kMostStates];
    std::size_t next = 0;
    for (auto _ : state) {
        int capacity = kMostStates;
        if (Analyze(engine, strings[next].c_str(), letters, values, &capacity) != 0) {
            Fail(state, "Analyze failed");
            break;
        }
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
        next = next + 1 == strings.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// The definition and the distinct strings of one network shape, drawn once: the benchmark
// library calls a benchmark several times while it settles the number of iterations.
struct AnalysisInput {
    std::string definition;
    std::vector<std::string> strings;
};

const AnalysisInput& InputFor(int hypothesisStates, int tests) {
    static std::map<std::pair<int, int>, AnalysisInput> inputs;
    auto found = inputs.find({hypothesisStates, tests});
    if (found == inputs.end()) {
        NetworkGenerator network(hypothesisStates, tests, kStatesPerTest, kSeed);
        AnalysisInput input{network.Definition(), network.DrawDistinctResults(kDistinctStrings)};
        found = inputs.emplace(std::make_pair(hypothesisStates, tests), std::move(input)).first;
    }
    return found->second;
}

void BM_AnalyzeDistinct(benchmark::State& state) {
    const AnalysisInput& input =
        InputFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Engine engine;
    if (InitializeThruParam(engine.Handle(), input.definition.c_str()) != 0) {
        Fail(state, "InitializeThruParam failed");
        return;
    }
    AnalyzeEach(state, engine.Handle(), input.strings);
}
BENCHMARK(BM_AnalyzeDistinct)
    ->ArgNames({"H", "T"})
    ->Args({10, 30})
    ->Args({2, 30})
    ->Args({5, 30})
    ->Args({26, 30})
    ->Args({50, 30})
    ->Args({200, 30})
    ->Args({10, 5})
    ->Args({10, 100});

// The reference for the analysis rows: the same loop over the same strings, reading every
// character of each once (a sum of its bytes) instead of analysing it. No analysis can take
// less than reading its string.
void BM_ReadStrings(benchmark::State& state) {
    const AnalysisInput& input =
        InputFor(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    std::size_t next = 0;
    for (auto _ : state) {
        unsigned sum = 0;
        for (const char* c = input.strings[next].c_str(); *c != '\0'; ++c) {
            sum += static_cast<unsigned char>(*c);
        }
        benchmark::DoNotOptimize(sum);
        next = next + 1 == input.strings.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadStrings)->ArgNames({"H", "T"})->Args({10, 30});

// K engines on K threads, one each, every thread analysing the distinct strings of the
// H=10, T=30 network from its own starting place; items/s is the sum over the threads.
const AnalysisInput& SharedInput() {
    static const AnalysisInput& input = InputFor(10, 30);
    return input;
}

void BM_AnalyzeThreads(benchmark::State& state) {
    const AnalysisInput& input = SharedInput();
    Engine engine;
    if (InitializeThruParam(engine.Handle(), input.definition.c_str()) != 0) {
        Fail(state, "InitializeThruParam failed");
        return;
    }
    char letters[kMostStates];
    double values[kMostStates];
    std::size_t next = input.strings.size() / static_cast<std::size_t>(state.threads()) *
                       static_cast<std::size_t>(state.thread_index());
    for (auto _ : state) {
        int capacity = kMostStates;
        if (Analyze(engine.Handle(), input.strings[next].c_str(), letters, values, &capacity) !=
            0) {
            Fail(state, "Analyze failed");
            break;
        }
        benchmark::DoNotOptimize(values);
        benchmark::ClobberMemory();
        next = next + 1 == input.strings.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AnalyzeThreads)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->Threads(14)
    ->UseRealTime();

// A hand-written naive Bayes ranking of States states over T tests of 3 results, with a dense
// table of random probabilities of its own (seeded by seed), over the given strings from the
// place next: the products, each state's confidence against the sum of the others, and the
// sort. The reference of the analysis of a network of that shape.
template <int States>
void HandWrittenRanking(benchmark::State& state, const AnalysisInput& input, int tests,
                        std::uint64_t seed, std::size_t next) {
    std::mt19937_64 random(seed);
    std::uniform_real_distribution<double> probability(0.01, 1.0);
    std::vector<double> priors(States);
    std::vector<double> table(static_cast<std::size_t>(tests) * 256 * States, 1.0);
    for (double& prior : priors) {
        prior = probability(random);
    }
    for (int test = 0; test < tests; ++test) {
        for (int result = 0; result < 256; ++result) {
            for (int hypothesis = 0; hypothesis < States; ++hypothesis) {
                table[(static_cast<std::size_t>(test) * 256 + result) * States + hypothesis] =
                    result == '-' ? 1.0 : probability(random);
            }
        }
    }
    std::vector<std::pair<double, int>> ranking(States);
    for (auto _ : state) {
        const std::string& results = input.strings[next];
        double products[States];
        for (int hypothesis = 0; hypothesis < States; ++hypothesis) {
            products[hypothesis] = priors[static_cast<std::size_t>(hypothesis)];
        }
        for (int test = 0; test < tests && test < static_cast<int>(results.size()); ++test) {
            const double* row =
                &table[(static_cast<std::size_t>(test) * 256 +
                        static_cast<unsigned char>(results[static_cast<std::size_t>(test)])) *
                       States];
            for (int hypothesis = 0; hypothesis < States; ++hypothesis) {
                products[hypothesis] *= row[hypothesis];
            }
        }
        double sum = 0.0;
        for (double product : products) {
            sum += product;
        }
        for (int hypothesis = 0; hypothesis < States; ++hypothesis) {
            const double others = sum - products[hypothesis];
            ranking[static_cast<std::size_t>(hypothesis)] = {
                1.0 / (1.0 + others / products[hypothesis]), hypothesis};
        }
        std::sort(ranking.begin(), ranking.end(),
                  [](const auto& a, const auto& b) { return a.first > b.first; });
        benchmark::DoNotOptimize(ranking.data());
        benchmark::ClobberMemory();
        next = next + 1 == input.strings.size() ? 0 : next + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

// The reference of the thread rows: the hand-written ranking of the same shape (10 states,
// 30 tests), a table of its own thread, over the same strings. What it gains from K threads
// is what the machine gives.
void BM_ReferenceThreads(benchmark::State& state) {
    const AnalysisInput& input = SharedInput();
    const std::size_t next = input.strings.size() / static_cast<std::size_t>(state.threads()) *
                             static_cast<std::size_t>(state.thread_index());
    HandWrittenRanking<10>(state, input, 30,
                           kSeed + static_cast<std::uint64_t>(state.thread_index()), next);
}
BENCHMARK(BM_ReferenceThreads)
    ->Threads(1)
    ->Threads(2)
    ->Threads(4)
    ->Threads(8)
    ->Threads(14)
    ->UseRealTime();

// The reference of the analysis rows of H states: the hand-written ranking of that shape over
// the strings BM_AnalyzeDistinct analyses.
void BM_ReferenceRanking(benchmark::State& state) {
    const int tests = static_cast<int>(state.range(1));
    const AnalysisInput& input = InputFor(static_cast<int>(state.range(0)), tests);
    switch (state.range(0)) {
        case 2:
            HandWrittenRanking<2>(state, input, tests, kSeed, 0);
            break;
        case 10:
            HandWrittenRanking<10>(state, input, tests, kSeed, 0);
            break;
        default:
            Fail(state, "no hand-written ranking of that many states");
    }
}
BENCHMARK(BM_ReferenceRanking)->ArgNames({"H", "T"})->Args({2, 30})->Args({10, 30});

void BM_AnalyzeRepeated(benchmark::State& state) {
    const AnalysisInput& input = InputFor(10, 30);
    Engine engine;
    if (InitializeThruParam(engine.Handle(), input.definition.c_str()) != 0) {
        Fail(state, "InitializeThruParam failed");
        return;
    }
    AnalyzeEach(state, engine.Handle(), {input.strings.front()});
}
BENCHMARK(BM_AnalyzeRepeated);

void BM_InitializeThruParam(benchmark::State& state) {
    const std::string& definition = TrainingFiles::Definition();
    Engine engine;
    for (auto _ : state) {
        if (InitializeThruParam(engine.Handle(), definition.c_str()) != 0) {
            Fail(state, "InitializeThruParam failed");
            break;
        }
    }
}
BENCHMARK(BM_InitializeThruParam);

// The read limit: the time to read the whole file through read(2) in blocks, touching nothing.
// Every figure of a job over a file is also given as a multiple of it, measured beside the job
// in the same iteration, so that the drift of a shared machine cancels.
double SecondsToRead(const std::string& path) {
    static char block[1 << 16];
    const auto start = std::chrono::steady_clock::now();
    const int file = open(path.c_str(), O_RDONLY);
    while (file >= 0 && read(file, block, sizeof block) > 0) {
    }
    if (file >= 0) {
        close(file);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Runs one job per iteration and reports it against reading its input file.
template <class Job>
void AgainstTheReadLimit(benchmark::State& state, const std::string& input, long lines, Job&& job) {
    double jobSeconds = 0.0;
    double readSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        readSeconds += SecondsToRead(input);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        QuietStdout quiet;
        if (!job()) {
            Fail(state, "the job failed");
            break;
        }
        jobSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    const double iterations =
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["read_ms"] = 1e3 * readSeconds / iterations;
    state.counters["x_read"] = readSeconds > 0.0 ? jobSeconds / readSeconds : 0.0;
}

void BM_ReadLimit(benchmark::State& state) {
    const long lines = static_cast<long>(state.range(0));
    const std::string& samples = TrainingFiles::TestsFile(lines);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SecondsToRead(samples));
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lines),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ReadLimit)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Train(benchmark::State& state) {
    const long lines = static_cast<long>(state.range(0));
    const std::string& samples = TrainingFiles::TestsFile(lines);
    const std::string trained = ScratchPath("trained.def");
    Engine engine;
    AgainstTheReadLimit(state, samples, lines, [&] {
        return Train(engine.Handle(), TrainingFiles::Declarations().c_str(), samples.c_str(),
                     trained.c_str()) == 0;
    });
}
BENCHMARK(BM_Train)
    ->Arg(10)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_AnalyzeFile(benchmark::State& state) {
    const long lines = static_cast<long>(state.range(0));
    const std::string& tests = TrainingFiles::TestsFile(lines);
    const std::string result = ScratchPath("result.txt");
    Engine engine;
    if (InitializeThruParam(engine.Handle(), TrainingFiles::Definition().c_str()) != 0) {
        Fail(state, "InitializeThruParam failed");
        return;
    }
    AgainstTheReadLimit(state, tests, lines, [&] {
        return AnalyzeFile(engine.Handle(), tests.c_str(), result.c_str()) == 0;
    });
}
BENCHMARK(BM_AnalyzeFile)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The peak resident set of a training child, in KiB, or -1 when it did not train. The child
// reports its own high-water mark: the one the kernel hands to a waiting parent also counts
// the pages the child had from this process before it replaced its program.
long PeakOfTrainingChild(const std::string& samples) {
    const std::string trained = ScratchPath("trained-child.def");
    int report[2];
    if (pipe(report) != 0) {
        return -1;
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(report[1], STDOUT_FILENO);
        close(report[0]);
        close(report[1]);
        execl("/proc/self/exe", "tarnwick_bench", kTrainChild,
              TrainingFiles::Declarations().c_str(), samples.c_str(), trained.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    close(report[1]);
    std::string text;
    char buffer[64];
    ssize_t got;
    while ((got = read(report[0], buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(report[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0 || text.empty()) {
        return -1;
    }
    return std::atol(text.c_str());
}

// A fresh process per run, so that the peak is that of one training alone.
void BM_TrainPeakMemory(benchmark::State& state) {
    const std::string& samples = TrainingFiles::TestsFile(static_cast<long>(state.range(0)));
    long peak = 0;
    for (auto _ : state) {
        peak = PeakOfTrainingChild(samples);
        if (peak < 0) {
            Fail(state, "training child failed");
            break;
        }
    }
    state.counters["peak_KiB"] = static_cast<double>(peak);
}
BENCHMARK(BM_TrainPeakMemory)
    ->Arg(100000)
    ->Arg(1000000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The VmHWM line of the process's status: its own peak resident set, in KiB.
long OwnPeakKiB() {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return -1;
    }
    long peak = -1;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            peak = std::atol(line + 6);
        }
    }
    std::fclose(status);
    return peak;
}

int TrainChild(const char* definition, const char* samples, const char* trained) {
    void* engine = nullptr;
    if (CreateBayesianEngine(&engine) != 0 || engine == nullptr) {
        return 1;
    }
    int status;
    {
        QuietStdout quiet;
        status = Train(engine, definition, samples, trained);
    }
    DestroyBayesianEngine(&engine);
    std::printf("%ld\n", OwnPeakKiB());
    return status == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 5 && std::strcmp(argv[1], kTrainChild) == 0) {
        return TrainChild(argv[2], argv[3], argv[4]);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    RemoveScratchFolder();
    return g_failed ? 1 : 0;
}
