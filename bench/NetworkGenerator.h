// A reproducible source of networks and of the files drawn from them: the same shape and seed
// give the same texts on every machine, so figures measured at different commits compare.
#ifndef TARNWICK_BENCH_NETWORKGENERATOR_H
#define TARNWICK_BENCH_NETWORKGENERATOR_H

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace tarnwick::bench {

class NetworkGenerator {
  public:
    // Up to 26 hypothesis states are the letters A to Z; more (at most 1000) are named S1, S2
    // and so on. statesPerTest at most 36.
    NetworkGenerator(int hypothesisStates, int tests, int statesPerTest, std::uint64_t seed);

    // The hypothesis and test lines followed by every prior and conditional probability.
    std::string Definition() const;
    // The hypothesis and test lines only, as training takes them.
    std::string Declarations() const;

    // The name of hypothesis state i.
    std::string HypothesisState(std::size_t state) const;

    // One test-result string drawn from the network, about a fifth of its results "-";
    // hypothesis receives the first letter of the state it was drawn under.
    std::string DrawResults(char& hypothesis);
    // count different test-result strings, in the order drawn.
    std::vector<std::string> DrawDistinctResults(std::size_t count);
    // A sample or test file of lines tests lines: ";TESTS", the letter, the results. Only
    // networks of single-letter states give one sample per line.
    void WriteTestsFile(const std::string& path, long lines);

  private:
    double Uniform();
    std::size_t Pick(const std::vector<double>& probabilities);
    std::vector<double> RandomDistribution(int size);

    int m_tests;
    int m_statesPerTest;
    std::mt19937_64 m_random;
    std::vector<double> m_priors;
    // m_conditionals[test][hypothesis state] is the distribution over the test's states.
    std::vector<std::vector<std::vector<double>>> m_conditionals;
};

}  // namespace tarnwick::bench

#endif
