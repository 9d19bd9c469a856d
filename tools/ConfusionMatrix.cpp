#include "ConfusionMatrix.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

namespace tarnwick_tool {

namespace {

std::string Padded(const std::string& text, std::size_t width) {
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

// A share in percent with two decimals, as the library writes its accuracy; "-" when
// there is nothing to divide by.
std::string Percent(long part, long whole) {
    if (whole == 0) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f %%", 100.0 * part / whole);
    return text;
}

}  // namespace

void ConfusionMatrix::AddState(const std::string& state) {
    m_states.insert(state);
}

void ConfusionMatrix::AddCase(const std::string& expected, const std::string& topRanked,
                              bool correct) {
    const std::string row = correct || expected.empty() ? topRanked : expected.substr(0, 1);
    // A state named only among the expected letters is a row of its own.
    for (char letter : expected) {
        AddState(std::string(1, letter));
    }
    AddState(row);
    AddState(topRanked);
    ++m_counts[{row, topRanked}];
    ++m_cases;
}

long ConfusionMatrix::Count(const std::string& expected, const std::string& chosen) const {
    const auto found = m_counts.find({expected, chosen});
    return found == m_counts.end() ? 0 : found->second;
}

long ConfusionMatrix::RowTotal(const std::string& state) const {
    long total = 0;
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

void ConfusionMatrix::Print(std::ostream& out) const {
    if (m_cases == 0) {
        out << "No test cases.\n";
        return;
    }
    PrintMatrix(out);
    out << '\n';
    PrintRates(out);
}

void ConfusionMatrix::PrintMatrix(std::ostream& out) const {
    std::size_t width = std::to_string(m_cases).size();
    for (const std::string& state : m_states) {
        width = std::max(width, state.size());
    }
    out << "Confusion matrix (rows: expected, columns: top-ranked):\n";
    out << Padded("", width);
    for (const std::string& chosen : m_states) {
        out << ' ' << Padded(chosen, width);
    }
    out << '\n';
    for (const std::string& expected : m_states) {
        out << Padded(expected, width);
        for (const std::string& chosen : m_states) {
            out << ' ' << Padded(std::to_string(Count(expected, chosen)), width);
        }
        out << '\n';
    }
}

void ConfusionMatrix::PrintRates(std::ostream& out) const {
    const std::string stateHeading = "State";
    std::size_t width = stateHeading.size();
    for (const std::string& state : m_states) {
        width = std::max(width, state.size());
    }
    out << stateHeading << Padded("", width - stateHeading.size())
        << "  Precision     Recall  Cases\n";
    for (const std::string& state : m_states) {
        const long correct = Count(state, state);
        out << state << Padded("", width - state.size()) << "  "
            << Padded(Percent(correct, ColumnTotal(state)), 9) << "  "
            << Padded(Percent(correct, RowTotal(state)), 9) << "  "
            << Padded(std::to_string(RowTotal(state)), 5) << '\n';
    }
}

}  // namespace tarnwick_tool
