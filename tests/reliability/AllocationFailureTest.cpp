// Fails each allocation of the scenario in turn, the first, the second and so on, until a run
// needs no more allocations than it got. Whatever allocation fails, every call returns 0 or
// -1, a call that returns 0 has done its whole work, a failed call can be repeated at once
// with success, afterwards the same engine runs the whole scenario correctly, and once it is
// destroyed nothing it allocated is left.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AllocationHooks.h"
#include "Scenario.h"
#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::AllocationFailureFired;
using tarnwick::testing::ArmAllocationFailure;
using tarnwick::testing::DisarmAllocationFailure;
using tarnwick::testing::PauseAllocationCounting;
using tarnwick::testing::Ranking;
using tarnwick::testing::ResumeAllocationCounting;
using tarnwick::testing::Scenario;
using tarnwick::testing::ScenarioFiles;
using tarnwick::testing::Silence;
using tarnwick::testing::TempDir;

// Enough to see a pattern; more only repeats it.
constexpr std::size_t kProblemsReported = 20;

class FailingRun {
  public:
    FailingRun(const Scenario& scenario, long failAt, bool lasting,
               std::vector<std::string>& problems)
        : m_scenario(scenario), m_failAt(failAt), m_lasting(lasting), m_problems(problems) {}

    // Runs the scenario with allocation number failAt failing; false when the scenario
    // needed fewer allocations, so that nothing failed.
    bool Run() {
        const long blocksBefore = tarnwick::testing::LiveBlocks();
        const std::size_t problemsBefore = m_problems.size();
        ArmAllocationFailure(m_failAt, m_lasting);
        PauseAllocationCounting();
        Create();
        Step(
            "initialising from text", [&] { return m_scenario.InitializeFromText(m_engine); },
            [&] { return m_scenario.CheckInitialised(m_engine); });
        Step(
            "initialising from a file", [&] { return m_scenario.InitializeFromFile(m_engine); },
            [&] { return m_scenario.CheckInitialised(m_engine); });
        AnalyseEach();
        Step(
            "training", [&] { return m_scenario.TrainEngine(m_engine); },
            [&] { return m_scenario.CheckTrained(m_engine); });
        Step(
            "evaluating", [&] { return m_scenario.Evaluate(m_engine); },
            [&] { return m_scenario.CheckEvaluated(); });
        RunUndisturbed();
        ResumeAllocationCounting();
        const int destroyed = DestroyBayesianEngine(&m_engine);
        const bool fired = AllocationFailureFired();
        DisarmAllocationFailure();
        const long leaked = tarnwick::testing::LiveBlocks() - blocksBefore;
        if (leaked != 0 && m_problems.size() == problemsBefore) {
            Report("the run", "leaves " + std::to_string(leaked) + " blocks allocated");
        }
        if (destroyed != 0) {
            Report("destroying", "returned " + std::to_string(destroyed));
        }
        return fired;
    }

  private:
    // Counting runs only inside the library's calls; the test's own allocations never fail.
    // Memory that ran out during a call is back for the calls after it.
    static int Armed(const std::function<int()>& call) {
        ResumeAllocationCounting();
        const int status = call();
        PauseAllocationCounting();
        if (AllocationFailureFired()) {
            tarnwick::testing::StopFailing();
        }
        return status;
    }

    void Create() {
        const int status = Armed([&] { return CreateBayesianEngine(&m_engine); });
        if (status != 0 || m_engine == nullptr) {
            if (status != 0 && status != -1) {
                Report("creating", "returned " + std::to_string(status));
            }
            if (!AllocationFailureFired()) {
                Report("creating", "failed without an allocation failure");
            }
            m_engine = nullptr;
            if (CreateBayesianEngine(&m_engine) != 0 || m_engine == nullptr) {
                Report("creating", "fails again once allocations succeed");
            }
        }
    }

    // One call under injection, then its check. A failed call is repeated at once, as a host
    // would, and must then succeed.
    void Step(const char* name, const std::function<int()>& work,
              const std::function<std::string()>& check) {
        const bool firedBefore = AllocationFailureFired();
        const int status = Armed(work);
        const bool firedHere = AllocationFailureFired() && !firedBefore;
        if (status == 0) {
            const std::string differs = check();
            if (!differs.empty()) {
                Report(name, "returned 0 but its " + differs + " differs");
            }
        } else if (status != -1) {
            Report(name, "returned " + std::to_string(status));
        } else if (!firedHere) {
            Report(name, "failed without an allocation failure");
        } else if (work() != 0 || !check().empty()) {
            Report(name, "does not succeed when repeated");
        }
    }

    void AnalyseEach() {
        const std::vector<Ranking>& expected = m_scenario.Expected().initialised;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const char* results = tarnwick::testing::AnalysedStrings()[i];
            Step(
                "analysing",
                [&] {
                    m_count = static_cast<int>(sizeof m_letters);
                    return Analyze(m_engine, results, m_letters, m_values, &m_count);
                },
                [&] { return Received() == expected[i] ? "" : std::string("ranking"); });
        }
    }

    // Once allocations succeed again, the same engine does every step right.
    void RunUndisturbed() {
        const std::pair<int, std::string> steps[] = {
            {m_scenario.InitializeFromText(m_engine), m_scenario.CheckInitialised(m_engine)},
            {m_scenario.InitializeFromFile(m_engine), m_scenario.CheckInitialised(m_engine)},
            {m_scenario.TrainEngine(m_engine), m_scenario.CheckTrained(m_engine)},
            {m_scenario.Evaluate(m_engine), m_scenario.CheckEvaluated()},
        };
        for (const auto& step : steps) {
            if (step.first != 0 || !step.second.empty()) {
                Report("the undisturbed scenario after it",
                       "gets " + std::to_string(step.first) + " " + step.second);
            }
        }
    }

    Ranking Received() const {
        Ranking ranking;
        ranking.status = 0;
        ranking.letters.assign(m_letters, static_cast<std::size_t>(m_count));
        ranking.values.assign(m_values, m_values + m_count);
        return ranking;
    }

    void Report(const std::string& step, const std::string& what) {
        if (m_problems.size() < kProblemsReported) {
            m_problems.push_back((m_lasting ? "allocations from " : "allocation ") +
                                 std::to_string(m_failAt) + " failing: " + step + " " + what);
        }
    }

    const Scenario& m_scenario;
    long m_failAt;
    bool m_lasting;
    std::vector<std::string>& m_problems;
    void* m_engine = nullptr;
    char m_letters[16];
    double m_values[16];
    int m_count = 0;
};

// One allocation fails and the next succeeds; or memory runs out, and every allocation from
// that one on fails until the call returns.
class AllocationFailureTest : public ::testing::TestWithParam<bool> {};

TEST_P(AllocationFailureTest, EveryAllocationOfTheScenarioMayFail) {
    const bool lasting = GetParam();
    TempDir folder;
    ScenarioFiles files;
    files.trained = folder.Path("trained.net");
    files.result = folder.Path("result.txt");
    tarnwick::testing::ScenarioOutcome expected;
    {
        Silence silence;
        void* engine = nullptr;
        ASSERT_EQ(0, CreateBayesianEngine(&engine));
        expected = Scenario::RunOnce(engine, files);
        DestroyBayesianEngine(&engine);
    }
    ASSERT_FALSE(expected.initialised.empty());
    ASSERT_FALSE(expected.trained.empty());
    ASSERT_FALSE(expected.result.empty());
    const Scenario scenario(files, expected);

    std::vector<std::string> problems;
    long failAt = 1;
    {
        Silence silence;
        while (FailingRun(scenario, failAt, lasting, problems).Run()) {
            ++failAt;
        }
    }
    const long injected = failAt - 1;
    for (const std::string& problem : problems) {
        ADD_FAILURE() << problem;
    }
    EXPECT_GT(injected, 100) << "the scenario cannot have needed so few allocations";
    std::cout << (lasting ? "Runs out of memory: " : "Allocation failures injected: ") << injected
              << " ("
              << (tarnwick::testing::CountsCAllocations() ? "operator new and malloc"
                                                          : "operator new only")
              << ")\n";
    ::testing::Test::RecordProperty("AllocationFailuresInjected", std::to_string(injected));
}

INSTANTIATE_TEST_SUITE_P(Modes, AllocationFailureTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "MemoryRunsOut" : "OneAllocationFails";
                         });

}  // namespace
