// Eight engines on eight threads, each initialising, training on its own samples, analysing
// and evaluating again and again, must give exactly what each gives when run alone: engines
// share nothing, so no thread may see another's network, counts, caches or files.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Scenario.h"
#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::Scenario;
using tarnwick::testing::ScenarioFiles;
using tarnwick::testing::ScenarioOutcome;
using tarnwick::testing::Silence;
using tarnwick::testing::TempDir;

constexpr int kThreads = 8;
// Also the mismatch count given to a thread that gets no engine.
constexpr int kIterations = 200;

bool Same(const ScenarioOutcome& one, const ScenarioOutcome& other) {
    return one.initialised == other.initialised &&
           one.initialisedFromFile == other.initialisedFromFile &&
           one.trainedRankings == other.trainedRankings && one.trained == other.trained &&
           one.result == other.result;
}

// Engine number `engine` trains on the common samples plus its own share of extra ones, so
// that every engine ends with a network of its own.
ScenarioFiles FilesOf(const TempDir& folder, int engine) {
    static const char* const kExtra[] = {";TESTS\tD\tyl\n", ";TESTS\tN\tym\n", ";TESTS\tA\tns\n"};
    std::string samples = TempDir::Read(tarnwick::testing::kScenario + "samples.txt");
    for (int i = 0; i <= engine; ++i) {
        samples += kExtra[(i * 7 + engine) % 3];
    }
    ScenarioFiles files;
    // The engines share one folder; the number in the file names keeps them from overwriting each
    // other's files.
    const std::string prefix = "engine" + std::to_string(engine) + "-";
    files.samples = folder.Write(prefix + "samples.txt", samples);
    files.trained = folder.Path(prefix + "trained.net");
    files.result = folder.Path(prefix + "result.txt");
    return files;
}

ScenarioOutcome RunAlone(const ScenarioFiles& files) {
    void* engine = nullptr;
    if (CreateBayesianEngine(&engine) != 0 || engine == nullptr) {
        // The empty outcome is caught by the ASSERT_FALSE checks of the test.
        return ScenarioOutcome();
    }
    ScenarioOutcome outcome = Scenario::RunOnce(engine, files);
    DestroyBayesianEngine(&engine);
    return outcome;
}

TEST(ConcurrencyTest, EightEnginesOnEightThreadsGiveTheResultsOfASerialRun) {
    TempDir folder;
    std::vector<ScenarioFiles> files;
    std::vector<ScenarioOutcome> serial;
    {
        Silence silence;
        for (int engine = 0; engine < kThreads; ++engine) {
            files.push_back(FilesOf(folder, engine));
            serial.push_back(RunAlone(files.back()));
        }
    }
    for (int engine = 0; engine < kThreads; ++engine) {
        // Two empty outcomes would compare equal, so a scenario that fails both alone and in a
        // thread would pass unnoticed without these checks.
        ASSERT_FALSE(serial[engine].initialised.empty()) << "engine " << engine;
        ASSERT_FALSE(serial[engine].trained.empty()) << "engine " << engine;
        ASSERT_FALSE(serial[engine].result.empty()) << "engine " << engine;
        // Compares each pair once, 28 pairs for 8 engines. If two networks were equal, a mix-up
        // between their engines could not be seen.
        for (int other = 0; other < engine; ++other) {
            ASSERT_NE(serial[engine].trained, serial[other].trained)
                << "engines " << other << " and " << engine << " would not tell each other apart";
        }
    }

    // Each thread writes only its own element, which needs no lock; the main thread reads them
    // after the joins.
    std::vector<int> mismatches(kThreads, 0);
    {
        Silence silence;
        std::vector<std::thread> threads;
        for (int engine = 0; engine < kThreads; ++engine) {
            // engine is copied because the loop goes on changing it. The rest is captured by
            // reference and outlives the threads; files and serial are only read.
            threads.emplace_back([&, engine] {
                void* handle = nullptr;
                if (CreateBayesianEngine(&handle) != 0 || handle == nullptr) {
                    mismatches[engine] = kIterations;
                    return;
                }
                // One engine and one set of files serve all the iterations, so anything left over
                // from the previous round would show as a mismatch too.
                for (int iteration = 0; iteration < kIterations; ++iteration) {
                    if (!Same(Scenario::RunOnce(handle, files[engine]), serial[engine])) {
                        ++mismatches[engine];
                    }
                }
                DestroyBayesianEngine(&handle);
            });
        }
        for (std::thread& thread : threads) {
            // Destroying a thread that is still joinable ends the program, so all are joined
            // before the vector goes.
            thread.join();
        }
    }
    for (int engine = 0; engine < kThreads; ++engine) {
        EXPECT_EQ(0, mismatches[engine])
            << "engine " << engine << " differed from its serial run in " << mismatches[engine]
            << " of " << kIterations << " iterations";
    }
    std::cout << "Threads: " << kThreads << ", iterations per thread: " << kIterations << "\n";
}

}  // namespace
