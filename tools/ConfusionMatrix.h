// Tally of test cases by expected and top-ranked hypothesis state, and the figures drawn
// from it: accuracy, Cohen's kappa, per-state precision, recall and F1, and their averages.
#ifndef TARNWICK_TOOLS_CONFUSIONMATRIX_H
#define TARNWICK_TOOLS_CONFUSIONMATRIX_H

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ResultFile.h"

namespace tarnwick_tool {

// A figure is absent where it has nothing to divide by (a state never classified as has no
// precision); the averages count an absent figure as 0, as scikit-learn does.
struct Figures {
    std::optional<double> precision;
    std::optional<double> recall;
    std::optional<double> f1;
    long support = 0;  // cases expected in the row
};

class ConfusionMatrix {
  public:
    // Makes the state a row and a column even if no case names it.
    void AddState(const std::string& state);

    // A correct case is counted in the row of the state it chose; a wrong one in the row of
    // its first expected letter, so that the diagonal holds exactly the correct verdicts.
    // Every state of the case's ranking, and each expected letter, becomes a row.
    void AddCase(const TestCase& testCase);

    const std::set<std::string>& States() const { return m_states; }
    long Cases() const { return m_cases; }
    long Correct() const { return m_correct; }
    long Count(const std::string& expected, const std::string& chosen) const;

    std::optional<double> Accuracy() const;
    std::optional<double> Kappa() const;
    Figures FiguresOf(const std::string& state) const;
    // Over the states that some case expected or chose, as scikit-learn takes its labels
    // from the data: states that no case names stay out of the averages.
    Figures MacroAverage() const;
    Figures WeightedAverage() const;

  private:
    long RowTotal(const std::string& state) const;
    long ColumnTotal(const std::string& state) const;
    std::vector<std::string> StatesInUse() const;

    std::set<std::string> m_states;
    std::map<std::pair<std::string, std::string>, long> m_counts;
    long m_cases = 0;
    long m_correct = 0;
};

}  // namespace tarnwick_tool

#endif
