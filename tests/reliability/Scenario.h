// The scenario the reliability suites drive through the real shared library: initialise from
// text and from a file, analyse, train, evaluate. Each step is run on its own and checked
// against the outcome of an undisturbed run, so that a call that returns 0 must also have
// done its whole work.
#ifndef TARNWICK_TESTS_RELIABILITY_SCENARIO_H
#define TARNWICK_TESTS_RELIABILITY_SCENARIO_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tarnwick/tarnwick.h"

namespace tarnwick::testing {

const std::string kScenario = TARNWICK_RELIABILITY "/scenario/";

// A trained file without its date line, which is the only part that differs between runs.
inline std::string WithoutDate(const std::string& trained) {
    std::istringstream lines(trained);
    std::string kept;
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("# Date of training: ", 0) != 0) {
            kept += line;
            kept += '\n';
        }
    }
    return kept;
}

// One ranking as it came back: letters and the exact bits of every confidence.
struct Ranking {
    int status = -1;
    std::string letters;
    std::vector<double> values;

    bool operator==(const Ranking& other) const {
        return status == other.status && letters == other.letters &&
               values.size() == other.values.size() &&
               std::memcmp(values.data(), other.values.data(), values.size() * sizeof(double)) == 0;
    }
    bool operator!=(const Ranking& other) const { return !(*this == other); }
};

inline Ranking Rank(void* engine, const char* results) {
    char letters[16];
    double values[16];
    int count = 16;
    Ranking ranking;
    ranking.status = Analyze(engine, results, letters, values, &count);
    if (ranking.status == 0) {
        ranking.letters.assign(letters, static_cast<std::size_t>(count));
        ranking.values.assign(values, values + count);
    }
    return ranking;
}

// The strings analysed against network.def and against the network trained from samples.txt.
inline const std::vector<const char*>& AnalysedStrings() {
    static const std::vector<const char*> strings = {"nm", "y.s", "yl", "-m", "--"};
    return strings;
}

inline std::vector<Ranking> RankAll(void* engine) {
    std::vector<Ranking> rankings;
    for (const char* results : AnalysedStrings()) {
        rankings.push_back(Rank(engine, results));
    }
    return rankings;
}

// Where one engine's run of the scenario reads and writes.
struct ScenarioFiles {
    std::string definition = kScenario + "definition.def";
    std::string samples = kScenario + "samples.txt";
    std::string tests = kScenario + "cases.tests";
    std::string trained;
    std::string result;
};

// What an undisturbed run gives.
struct ScenarioOutcome {
    std::vector<Ranking> initialised;
    std::vector<Ranking> initialisedFromFile;
    std::vector<Ranking> trainedRankings;
    std::string trained;
    std::string result;
};

// The steps of the scenario, each checkable on its own; a step allocates nothing but what the
// library does. Check* returns an empty text when the
// engine's state and files are as in the undisturbed run, else what differs.
class Scenario {
  public:
    Scenario(ScenarioFiles files, ScenarioOutcome expected)
        : m_files(std::move(files)), m_expected(std::move(expected)) {}

    static std::string NetworkText() { return TempDir::Read(kScenario + "network.def"); }

    int InitializeFromText(void* engine) const {
        return InitializeThruParam(engine, m_networkText.c_str());
    }
    int InitializeFromFile(void* engine) const {
        return InitializeThruFile(engine, m_networkFile.c_str());
    }
    int TrainEngine(void* engine) const {
        return Train(engine, m_files.definition.c_str(), m_files.samples.c_str(),
                     m_files.trained.c_str());
    }
    int Evaluate(void* engine) const {
        return AnalyzeFile(engine, m_files.tests.c_str(), m_files.result.c_str());
    }

    std::string CheckInitialised(void* engine) const {
        return RankAll(engine) == m_expected.initialised ? "" : "rankings after initialising";
    }
    std::string CheckTrained(void* engine) const {
        if (WithoutDate(TempDir::Read(m_files.trained)) != m_expected.trained) {
            return "trained file";
        }
        return RankAll(engine) == m_expected.trainedRankings ? "" : "rankings after training";
    }
    std::string CheckEvaluated() const {
        return TempDir::Read(m_files.result) == m_expected.result ? "" : "result file";
    }

    // The undisturbed run of one engine; empty outcome parts where a step failed.
    static ScenarioOutcome RunOnce(void* engine, const ScenarioFiles& files) {
        ScenarioOutcome outcome;
        Scenario scenario(files, ScenarioOutcome());
        if (scenario.InitializeFromText(engine) == 0) {
            outcome.initialised = RankAll(engine);
        }
        if (scenario.InitializeFromFile(engine) == 0) {
            outcome.initialisedFromFile = RankAll(engine);
        }
        if (scenario.TrainEngine(engine) == 0) {
            outcome.trained = WithoutDate(TempDir::Read(files.trained));
            outcome.trainedRankings = RankAll(engine);
        }
        if (scenario.Evaluate(engine) == 0) {
            outcome.result = TempDir::Read(files.result);
        }
        return outcome;
    }

    const ScenarioFiles& Files() const { return m_files; }
    const ScenarioOutcome& Expected() const { return m_expected; }

  private:
    ScenarioFiles m_files;
    ScenarioOutcome m_expected;
    std::string m_networkText = NetworkText();
    std::string m_networkFile = kScenario + "network.def";
};

// Sends both standard streams to nowhere while it lives: the scenario's progress and failure
// lines would otherwise drown the test's own report.
class Silence {
  public:
    Silence() {
        std::fflush(stdout);
        std::fflush(stderr);
        std::cout.flush();
        m_out = dup(1);
        m_err = dup(2);
        const int nowhere = open("/dev/null", O_WRONLY);
        dup2(nowhere, 1);
        dup2(nowhere, 2);
        close(nowhere);
    }
    Silence(const Silence&) = delete;
    Silence& operator=(const Silence&) = delete;
    ~Silence() {
        std::fflush(stdout);
        std::cout.flush();
        dup2(m_out, 1);
        dup2(m_err, 2);
        close(m_out);
        close(m_err);
    }

  private:
    int m_out;
    int m_err;
};

}  // namespace tarnwick::testing

#endif
