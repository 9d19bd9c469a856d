/*
 * Turns a confusion matrix into a summary, as aligned text or as JSON. WriteSummary chooses the
 * form: PrintSummary writes the counts, the figures per state and the matrix one after another,
 * while SummaryJsonMembers joins the same figures into one string. Both ask the matrix for each
 * figure and go through its states in the order States() gives. Without cases the text is a single
 * sentence, but the JSON still has all its members.
 */
#include "Report.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "Json.h"

namespace tarnwick_tool {

namespace {

const std::string kMacroAverage = "Macro average";
const std::string kWeightedAverage = "Weighted average";
// The length of "Precision", the longest heading of the three figures; the tables add 2 for the
// gap between columns.
constexpr std::size_t kFigureWidth = 9;

// A figure that does not exist shows as "-", which keeps it apart from a real 0.0000.
std::string Fixed(const std::optional<double>& figure) {
    if (!figure) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", *figure);
    return text;
}

void PrintCounts(const ConfusionMatrix& matrix, std::ostream& out) {
    const long wrong = matrix.Cases() - matrix.Correct();
    // The total has at least as many digits as either count, so its length aligns both: among 1000
    // cases, 950 is printed with one blank before it.
    const std::size_t width = std::to_string(matrix.Cases()).size();
    const auto line = [&](const std::string& label, long count) {
        out << PadRight(label, 30) << PadLeft(std::to_string(count), width) << "  "
            << PadLeft(Percent(count, matrix.Cases()), 8) << '\n';
    };
    line("Correctly classified cases", matrix.Correct());
    line("Incorrectly classified cases", wrong);
    out << PadRight("Cohen's kappa", 30) << Fixed(matrix.Kappa()) << '\n';
    out << PadRight("Total cases", 30) << matrix.Cases() << '\n';
}

void PrintFigures(const ConfusionMatrix& matrix, std::ostream& out) {
    // Starting from the longer of the two average labels makes room for both, even when the names
    // of the states are short.
    std::size_t width = kWeightedAverage.size();
    for (const std::string& state : matrix.States()) {
        width = std::max(width, state.size());
    }
    // 7 is the length of the heading "Support"; a total with more digits widens the column.
    const std::size_t supportWidth =
        std::max<std::size_t>(7, std::to_string(matrix.Cases()).size());
    out << PadRight("State", width) << PadLeft("Precision", kFigureWidth + 2)
        << PadLeft("Recall", kFigureWidth + 2) << PadLeft("F1", kFigureWidth + 2)
        << PadLeft("Support", supportWidth + 2) << '\n';
    const auto line = [&](const std::string& label, const Figures& figures) {
        out << PadRight(label, width) << PadLeft(Fixed(figures.precision), kFigureWidth + 2)
            << PadLeft(Fixed(figures.recall), kFigureWidth + 2)
            << PadLeft(Fixed(figures.f1), kFigureWidth + 2)
            << PadLeft(std::to_string(figures.support), supportWidth + 2) << '\n';
    };
    for (const std::string& state : matrix.States()) {
        line(state, matrix.FiguresOf(state));
    }
    line(kMacroAverage, matrix.MacroAverage());
    line(kWeightedAverage, matrix.WeightedAverage());
}

// One width serves the row labels and all columns: the longest state name or the digits of the
// total, which no single count exceeds. States "yes" and "no" with 120 cases give a width of 3.
void PrintMatrix(const ConfusionMatrix& matrix, std::ostream& out) {
    std::size_t width = std::to_string(matrix.Cases()).size();
    for (const std::string& state : matrix.States()) {
        width = std::max(width, state.size());
    }
    out << "Confusion matrix (rows: expected, columns: classified as):\n";
    // The empty corner above the row labels, which moves the headings over their columns.
    out << PadLeft("", width);
    for (const std::string& chosen : matrix.States()) {
        out << ' ' << PadLeft(chosen, width);
    }
    out << '\n';
    for (const std::string& expected : matrix.States()) {
        out << PadLeft(expected, width);
        for (const std::string& chosen : matrix.States()) {
            out << ' ' << PadLeft(std::to_string(matrix.Count(expected, chosen)), width);
        }
        out << '\n';
    }
}

// Without braces, so that a caller can put the state's name before these members in the same
// object.
std::string FiguresJson(const Figures& figures) {
    return "\"precision\":" + JsonNumber(figures.precision) +
           ",\"recall\":" + JsonNumber(figures.recall) + ",\"f1\":" + JsonNumber(figures.f1) +
           ",\"support\":" + std::to_string(figures.support);
}

// The position in labels is the index of both rows and columns. States a and b, with counts 3 and
// 1 for expected a and 0 and 4 for expected b, give the rows [[3,1],[0,4]].
std::string MatrixJson(const ConfusionMatrix& matrix) {
    std::string labels;
    std::string rows;
    for (const std::string& expected : matrix.States()) {
        labels += (labels.empty() ? "" : ",") + JsonString(expected);
        std::string row;
        for (const std::string& chosen : matrix.States()) {
            row += (row.empty() ? "" : ",") + std::to_string(matrix.Count(expected, chosen));
        }
        // Text gathered so far means an earlier row exists, so the comma goes before each row but
        // the first and none is left at the end.
        rows += (rows.empty() ? "[" : ",[") + row + "]";
    }
    return "{\"labels\":[" + labels + "],\"rows\":[" + rows + "]}";
}

}  // namespace

std::string PadLeft(const std::string& text, std::size_t width) {
    // The comparison comes first because the sizes are unsigned: for a text longer than width the
    // subtraction would wrap to a huge count. Such a text comes back whole, not cut.
    return std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
}

std::string PadRight(const std::string& text, std::size_t width) {
    return text + std::string(width > text.size() ? width - text.size() : 0, ' ');
}

std::string Percent(long part, long whole) {
    if (whole == 0) {
        return "-";
    }
    char text[32];
    // 1 of 3 gives "33.33 %". The factor 100.0 and the casts keep the division from being done in
    // whole numbers.
    std::snprintf(text, sizeof text, "%.2f %%",
                  100.0 * static_cast<double>(part) / static_cast<double>(whole));
    return text;
}

void PrintSummary(const ConfusionMatrix& matrix, std::ostream& out) {
    if (matrix.Cases() == 0) {
        out << "No test cases.\n";
        return;
    }
    PrintCounts(matrix, out);
    out << '\n';
    PrintFigures(matrix, out);
    out << '\n';
    PrintMatrix(matrix, out);
}

void WriteSummary(const ConfusionMatrix& matrix, bool json, const std::string& membersBefore,
                  std::ostream& out) {
    if (json) {
        // Nothing is put between the two parts, so membersBefore must end with a comma unless it
        // is empty. The text form leaves it out.
        out << '{' << membersBefore << SummaryJsonMembers(matrix) << "}\n";
    } else {
        PrintSummary(matrix, out);
    }
}

std::string SummaryJsonMembers(const ConfusionMatrix& matrix) {
    std::string states;
    for (const std::string& state : matrix.States()) {
        states += (states.empty() ? "{\"state\":" : ",{\"state\":") + JsonString(state) + "," +
                  FiguresJson(matrix.FiguresOf(state)) + "}";
    }
    return "\"cases\":" + std::to_string(matrix.Cases()) +
           ",\"correct\":" + std::to_string(matrix.Correct()) +
           ",\"incorrect\":" + std::to_string(matrix.Cases() - matrix.Correct()) +
           ",\"accuracy\":" + JsonNumber(matrix.Accuracy()) +
           ",\"kappa\":" + JsonNumber(matrix.Kappa()) + ",\"states\":[" + states + "]" +
           ",\"macro_average\":{" + FiguresJson(matrix.MacroAverage()) + "}" +
           ",\"weighted_average\":{" + FiguresJson(matrix.WeightedAverage()) + "}" +
           ",\"confusion_matrix\":" + MatrixJson(matrix);
}

}  // namespace tarnwick_tool
