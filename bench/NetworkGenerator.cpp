/*
 * Builds a random naive Bayes network from a seed, prints it as text and draws samples from it.
 * The constructor takes numbers from the seeded engine first for the priors, then for the
 * conditionals of each test; Declarations and Definition only print that shape and those tables.
 * Sampling goes through DrawResults, which picks a hypothesis state and then a result for each
 * test given that state. It advances the same engine, so what a call gives depends on the seed,
 * the shape and the draws made before it.
 */
#include "NetworkGenerator.h"

#include <cstdio>
#include <set>
#include <stdexcept>

namespace tarnwick::bench {

namespace {

constexpr char kTestStates[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr double kUnobserved = 0.2;

constexpr int kLetterStates = 26;
constexpr int kMostStates = 1000;

std::string Tag(int test) {
    return "T" + std::to_string(test + 1);
}

// Six decimals, as a person writes them: each distribution still sums to one well within
// the loader's tolerance.
std::string ProbabilityLine(const std::string& key, double value) {
    // Only the tail passes through the fixed buffer, so the key may have any length: "H=A" with
    // 0.25 gives "P(H=A) = 0.250000".
    char text[64];
    std::snprintf(text, sizeof text, ") = %.6f\n", value);
    return "P(" + key + text;
}

}  // namespace

NetworkGenerator::NetworkGenerator(int hypothesisStates, int tests, int statesPerTest,
                                   std::uint64_t seed)
    : m_tests(tests), m_statesPerTest(statesPerTest), m_random(seed) {
    // The limit of 36 is the number of characters in kTestStates, which the state numbers index.
    if (hypothesisStates < 1 || hypothesisStates > kMostStates || tests < 1 || statesPerTest < 1 ||
        statesPerTest > 36) {
        throw std::invalid_argument("network shape out of range");
    }
    m_priors = RandomDistribution(hypothesisStates);
    m_conditionals.resize(tests);
    // The order of these draws is part of the result: changing it gives another network for the
    // same seed.
    for (auto& test : m_conditionals) {
        for (int h = 0; h < hypothesisStates; ++h) {
            test.push_back(RandomDistribution(statesPerTest));
        }
    }
}

// Whole weights from 1 to 1000, so that no probability prints as zero.
std::vector<double> NetworkGenerator::RandomDistribution(int size) {
    std::vector<double> weights;
    double sum = 0.0;
    for (int i = 0; i < size; ++i) {
        // The smallest possible share, a weight of 1 beside 999 weights of 1000, is 1/999001 and
        // still prints as 0.000001.
        weights.push_back(1.0 + static_cast<double>(m_random() % 1000));
        sum += weights.back();
    }
    for (double& weight : weights) {
        weight /= sum;
    }
    return weights;
}

// The 53 high bits of the engine, which the standard fixes, unlike its distributions.
double NetworkGenerator::Uniform() {
    // 53 bits fit a double exactly, so the result is at least 0 and strictly below 1.
    return static_cast<double>(m_random() >> 11) * 0x1.0p-53;
}

// Walks the cumulative sum: with 0.5, 0.3, 0.2 and a draw of 0.6, rest falls to 0.1, then to -0.2,
// and index 1 is returned. The last index takes whatever remains, rounding included.
std::size_t NetworkGenerator::Pick(const std::vector<double>& probabilities) {
    double rest = Uniform();
    for (std::size_t i = 0; i + 1 < probabilities.size(); ++i) {
        rest -= probabilities[i];
        if (rest < 0.0) {
            return i;
        }
    }
    return probabilities.size() - 1;
}

std::string NetworkGenerator::HypothesisState(std::size_t state) const {
    // The size of the network decides, not the state: with 27 states the first is already S1.
    if (m_priors.size() <= static_cast<std::size_t>(kLetterStates)) {
        return std::string(1, static_cast<char>('A' + state));
    }
    return "S" + std::to_string(state + 1);
}

std::string NetworkGenerator::Declarations() const {
    std::string text = "# Generated network\nH = \"Kind\" ";
    for (std::size_t h = 0; h < m_priors.size(); ++h) {
        text += (h == 0 ? "" : ", ") + HypothesisState(h);
    }
    text += "\n";
    for (int t = 0; t < m_tests; ++t) {
        text += Tag(t) + " = \"Test " + std::to_string(t + 1) + "\" ";
        for (int s = 0; s < m_statesPerTest; ++s) {
            text += (s == 0 ? "" : ", ") + std::string(1, kTestStates[s]);
        }
        text += "\n";
    }
    return text;
}

std::string NetworkGenerator::Definition() const {
    std::string text = Declarations();
    for (std::size_t h = 0; h < m_priors.size(); ++h) {
        text += ProbabilityLine("H=" + HypothesisState(h), m_priors[h]);
    }
    for (int t = 0; t < m_tests; ++t) {
        for (std::size_t h = 0; h < m_priors.size(); ++h) {
            for (int s = 0; s < m_statesPerTest; ++s) {
                const std::string key = Tag(t) + "=" + kTestStates[s] + "|H=" + HypothesisState(h);
                text += ProbabilityLine(key, m_conditionals[t][h][s]);
            }
        }
    }
    return text;
}

std::string NetworkGenerator::DrawResults(char& hypothesis) {
    const std::size_t state = Pick(m_priors);
    // Beyond 26 states this is 'S' for every state.
    hypothesis = HypothesisState(state)[0];
    std::string results(m_tests, '-');
    for (int t = 0; t < m_tests; ++t) {
        // Drawn even when the result stays '-', so each call uses 1 + 2 * m_tests numbers, 61 for
        // 30 tests.
        const std::size_t drawn = Pick(m_conditionals[t][state]);
        if (Uniform() >= kUnobserved) {
            results[t] = kTestStates[drawn];
        }
    }
    return results;
}

// May return fewer than count: one test of three states has only four strings, '-' included.
std::vector<std::string> NetworkGenerator::DrawDistinctResults(std::size_t count) {
    std::vector<std::string> drawn;
    std::set<std::string> seen;
    char hypothesis;
    // A network too small to have count different strings would never finish.
    for (std::size_t attempts = 0; drawn.size() < count && attempts < 100 * count; ++attempts) {
        std::string results = DrawResults(hypothesis);
        if (seen.insert(results).second) {
            drawn.push_back(std::move(results));
        }
    }
    return drawn;
}

void NetworkGenerator::WriteTestsFile(const std::string& path, long lines) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        throw std::runtime_error("cannot create " + path);
    }
    std::string line;
    char hypothesis;
    for (long i = 0; i < lines; ++i) {
        const std::string results = DrawResults(hypothesis);
        line = ";TESTS\t";
        line += hypothesis;
        line += '\t';
        line += results;
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), file);
    }
    if (std::fclose(file) != 0) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace tarnwick::bench
