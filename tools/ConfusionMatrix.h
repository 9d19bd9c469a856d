// Tally of test cases by expected and top-ranked hypothesis state, with per-state precision
// and recall.
#ifndef TARNWICK_TOOLS_CONFUSIONMATRIX_H
#define TARNWICK_TOOLS_CONFUSIONMATRIX_H

#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tarnwick_tool {

class ConfusionMatrix {
  public:
    // Makes the state a row and a column even if no case names it.
    void AddState(const std::string& state);

    // One case: expected holds the letters of every state that counts as correct, correct is
    // the library's verdict. A correct case is counted in the row of the state it chose; a
    // wrong one in the row of its first expected letter, so that the diagonal holds exactly
    // the correct verdicts.
    void AddCase(const std::string& expected, const std::string& topRanked, bool correct);

    void Print(std::ostream& out) const;

  private:
    long Count(const std::string& expected, const std::string& chosen) const;
    long RowTotal(const std::string& state) const;
    long ColumnTotal(const std::string& state) const;
    void PrintMatrix(std::ostream& out) const;
    void PrintRates(std::ostream& out) const;

    std::set<std::string> m_states;
    std::map<std::pair<std::string, std::string>, long> m_counts;
    long m_cases = 0;
};

}  // namespace tarnwick_tool

#endif
