/*
 * Keeps one count per test case under the pair of its row and its top-ranked state, and works the
 * figures out from those counts when asked. AddCase updates the state set, the pair counts and the
 * running totals together, and the figures hold only while these agree. Row and column totals walk
 * the state set, a state's figures divide by those totals, and both averages build on the figures
 * of the states in use.
 */
#include "ConfusionMatrix.h"

namespace tarnwick_tool {

namespace {

std::optional<double> Ratio(long part, long whole) {
    if (whole == 0) {
        return std::nullopt;
    }
    return static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

void ConfusionMatrix::AddState(const std::string& state) {
    m_states.insert(state);
}

void ConfusionMatrix::AddCase(const TestCase& testCase) {
    // The ranking must hold at least one state, as front() on an empty vector is undefined.
    const std::string& topRanked = testCase.ranking.front();
    // With "AB" expected, a correct B goes into row B, while a wrong C goes into row A.
    const std::string row =
        testCase.correct || testCase.expected.empty() ? topRanked : testCase.expected.substr(0, 1);
    for (const std::string& state : testCase.ranking) {
        AddState(state);
    }
    // A state named only among the expected letters is a row of its own.
    for (char letter : testCase.expected) {
        AddState(std::string(1, letter));
    }
    AddState(row);
    ++m_counts[{row, topRanked}];
    ++m_cases;
    if (testCase.correct) {
        ++m_correct;
    }
}

long ConfusionMatrix::Count(const std::string& expected, const std::string& chosen) const {
    const auto found = m_counts.find({expected, chosen});
    return found == m_counts.end() ? 0 : found->second;
}

long ConfusionMatrix::RowTotal(const std::string& state) const {
    long total = 0;
    // The sum runs over the known states, not the stored pairs, so a pair whose state is missing
    // from m_states would be left out. AddCase therefore enters both states of its pair.
    for (const std::string& chosen : m_states) {
        total += Count(state, chosen);
    }
    return total;
}

long ConfusionMatrix::ColumnTotal(const std::string& state) const {
    long total = 0;
    for (const std::string& expected : m_states) {
        total += Count(expected, state);
    }
    return total;
}

std::optional<double> ConfusionMatrix::Accuracy() const {
    return Ratio(m_correct, m_cases);
}

// Agreement beyond chance: (observed - chance) / (1 - chance), where the chance agreement is
// the sum over the states of row share times column share. Worked in whole counts, scaled by
// the number of cases squared, so that a kappa of one half comes out as exactly 0.5.
std::optional<double> ConfusionMatrix::Kappa() const {
    // For four cases with row totals 2 and 2, column totals 3 and 1 and three correct, chance is
    // 2*3 + 2*1 = 8, all is 16 and observed is 12, which gives (12 - 8) / (16 - 8) = 0.5.
    long long chance = 0;
    for (const std::string& state : m_states) {
        chance += static_cast<long long>(RowTotal(state)) * ColumnTotal(state);
    }
    const long long all = static_cast<long long>(m_cases) * m_cases;
    // Chance reaches all when every case lies in one row and one column, as 5*5 = 25 for five
    // cases; the division below would then be by zero.
    if (m_cases == 0 || chance >= all) {
        return std::nullopt;
    }
    const long long observed = static_cast<long long>(m_correct) * m_cases;
    return static_cast<double>(observed - chance) / static_cast<double>(all - chance);
}

Figures ConfusionMatrix::FiguresOf(const std::string& state) const {
    Figures figures;
    const long correct = Count(state, state);
    figures.support = RowTotal(state);
    figures.precision = Ratio(correct, ColumnTotal(state));
    figures.recall = Ratio(correct, figures.support);
    if (figures.precision && figures.recall) {
        const double sum = *figures.precision + *figures.recall;
        // Precision and recall can both be present and 0, which leaves nothing to divide by. With
        // 0.75 and 0.5 the result is 2 * 0.375 / 1.25 = 0.6.
        figures.f1 = sum == 0 ? 0.0 : 2 * *figures.precision * *figures.recall / sum;
    }
    return figures;
}

std::vector<std::string> ConfusionMatrix::StatesInUse() const {
    std::vector<std::string> states;
    for (const std::string& state : m_states) {
        if (RowTotal(state) > 0 || ColumnTotal(state) > 0) {
            states.push_back(state);
        }
    }
    return states;
}

Figures ConfusionMatrix::MacroAverage() const {
    const std::vector<std::string> states = StatesInUse();
    Figures average;
    average.support = m_cases;
    if (states.empty()) {
        return average;
    }
    double precision = 0;
    double recall = 0;
    double f1 = 0;
    for (const std::string& state : states) {
        const Figures figures = FiguresOf(state);
        precision += figures.precision.value_or(0);
        recall += figures.recall.value_or(0);
        f1 += figures.f1.value_or(0);
    }
    const double count = static_cast<double>(states.size());
    average.precision = precision / count;
    average.recall = recall / count;
    average.f1 = f1 / count;
    return average;
}

Figures ConfusionMatrix::WeightedAverage() const {
    Figures average;
    average.support = m_cases;
    if (m_cases == 0) {
        return average;
    }
    double precision = 0;
    double recall = 0;
    double f1 = 0;
    for (const std::string& state : StatesInUse()) {
        const Figures figures = FiguresOf(state);
        // A state that was chosen but never expected weighs nothing here, though it counts in full
        // in the macro average. The weights add up to the number of cases, hence the divisor
        // below.
        const double weight = static_cast<double>(figures.support);
        precision += weight * figures.precision.value_or(0);
        recall += weight * figures.recall.value_or(0);
        f1 += weight * figures.f1.value_or(0);
    }
    const double cases = static_cast<double>(m_cases);
    average.precision = precision / cases;
    average.recall = recall / cases;
    average.f1 = f1 / cases;
    return average;
}

}  // namespace tarnwick_tool
