// The kinds network's probabilities as a table of logarithms, taken from the network that the
// library's own loader read from the trained file: each test state gives one row of log
// probabilities over the hypothesis states, and a value's scores are the sum of its rows. The
// same naive Bayes product as the library's inference, computed in the log domain in one pass,
// which a model asked for millions of values needs.
#ifndef TARNWICK_KINDS_SCORER_H
#define TARNWICK_KINDS_SCORER_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/model/ClassifyState.h"
#include "kinds/model/Extractor.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick::kinds {

class Scorer {
  public:
    // network: loaded and checked, its tests those of the extractor in their order. Throws
    // KindsError when it lacks a prior or the probability of some test state.
    Scorer(const NaiveBayesNet& network, const std::vector<Extractor::Test>& tests);

    std::size_t States() const { return m_logPrior.size(); }
    // The log probability of a test's state under hypothesis state h, or 0 when the state
    // is "-" (not observed).
    double LogProbability(std::size_t test, char state, std::size_t h) const;
    // The confidence of every hypothesis state for the state's test-result string (normalised
    // to sum to one) into its confidences, with the states not in its allowed states (the
    // states that may be the value's, in the network's order) left at 0, and states whose
    // confidence is below 1e-17 of the likeliest's taken as 0.
    void Confidences(ClassifyState& state) const;

  private:
    std::vector<double> m_logPrior;
    // m_rows[(m_firstRow[test] + stateIndex) * States() + h]
    std::vector<double> m_rows;
    std::vector<std::size_t> m_firstRow;
    std::vector<std::array<signed char, 256>> m_stateIndex;
    void PrepareDeltas(const std::vector<Extractor::Test>& tests);

    // The prior and every test's commonest state summed; per test state its row less the
    // common one's, then per test the row that takes the common one out (not observed).
    std::vector<double> m_base;
    // The commonest state's character per test: a value in it adds nothing to the base.
    std::string m_commonResult;
    std::vector<double> m_deltas;
};

}  // namespace tarnwick::kinds

#endif
