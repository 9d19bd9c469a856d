#include "classifier/FieldClassifier.h"

#include <charconv>
#include <string_view>

#include "Bulwark/Console.h"
#include "Bulwark/TextFile.h"

namespace tarnwick {

namespace {

constexpr std::string_view kTestsLinePrefix = ";TESTS\t";

// Splits at tabs with empty fields dropped, as GetTokens does; stops once more than
// `limit` fields are found, since callers only tell fewer and more from exactly so many.
int SplitFields(std::string_view line, std::string_view* fields, int limit) {
    int count = 0;
    std::size_t begin = 0;
    while (begin <= line.size() && count <= limit) {
        std::size_t end = line.find('\t', begin);
        if (end == std::string_view::npos) {
            end = line.size();
        }
        if (end > begin) {
            if (count < limit) {
                fields[count] = line.substr(begin, end - begin);
            }
            ++count;
        }
        begin = end + 1;
    }
    return count;
}

// SplitFields of a tests line with its limit of three fields; the line starts with ";TESTS" and
// a tab, which is its first field.
int SplitTestsLine(std::string_view line, std::string_view* fields) {
    fields[0] = line.substr(0, kTestsLinePrefix.size() - 1);
    return 1 + SplitFields(line.substr(kTestsLinePrefix.size()), fields + 1, 2);
}

void RemoveDots(std::string_view text, std::string& into) {
    into.clear();
    std::size_t begin = 0;
    for (std::size_t dot = text.find('.'); dot != std::string_view::npos;
         dot = text.find('.', begin)) {
        into.append(text.data() + begin, dot - begin);
        begin = dot + 1;
    }
    into.append(text.data() + begin, text.size() - begin);
}

bool IsTestsLine(std::string_view line) {
    return line.substr(0, kTestsLinePrefix.size()) == kTestsLinePrefix;
}

// A tests line with fewer than three fields fails the bounds check of its split fields.
void CheckFieldCount(std::string_view line, int count) {
    if (count < 3) {
        AutoPtr<Vector<String>> fields(String(line).GetTokens("\t", true));
        fields->At(1);
        fields->At(2);
    }
}

// The verdict line of the result file after a tests line: ";OK" or ";ERROR" and a tab, then
// every ranked state's name, ":", its confidence (0 below 0.001) with four significant digits
// in the shortest general notation, as printf's "%.4g" writes them, and two blanks.
void WriteVerdictLine(std::string& text, bool right,
                      const Vector<FieldClassifier::RankedState>& ranking) {
    text.assign(right ? ";OK\t" : ";ERROR\t");
    for (std::int32_t s = 0; s < ranking.Size(); ++s) {
        const FieldClassifier::RankedState& entry = ranking.At(s);
        char number[40];
        number[0] = ':';
        const std::to_chars_result written = std::to_chars(
            number + 1, number + sizeof number - 2,
            entry.confidence < 0.001 ? 0.0 : entry.confidence, std::chars_format::general, 4);
        written.ptr[0] = ' ';
        written.ptr[1] = ' ';
        text += entry.name;
        text.append(number, written.ptr + 2);
    }
    text += '\n';
}

std::string AccuracyText(int correct, int wrong) {
    if (correct + wrong == 0) {
        return "Accuracy: n/a (no test cases)\n";
    }
    return FormatNumber("Accuracy: %.2f %%\n", 100.0 * correct / (correct + wrong));
}

}  // namespace

String FieldClassifier::GetTypeName() const {
    return "FieldClassifier";
}

void FieldClassifier::ProcessSampleLine(const String& line, int& listsDone) {
    const std::string_view text = line.Std();
    if (!IsTestsLine(text)) {
        return;
    }
    std::string_view fields[3];
    if (SplitTestsLine(text, fields) != 3) {
        TRAP("Wrong format in line:\n", line);
    }
    RemoveDots(fields[2], m_results);
    for (const char hypothesis : fields[1]) {
        CountSample(std::string_view(&hypothesis, 1), m_results);
    }
    listsDone = 1;
}

void FieldClassifier::CheckInitialized() {
    if (!Network().GetHypothesis().IsAlive()) {
        TRAP("Network has not been initialized yet");
    }
}

AutoPtr<DubiousDataLists> FieldClassifier::Analyze(const String& text) {
    CheckInitialized();
    const String results = text.RemoveChar('.');
    AutoPtr<DubiousDataLists> table(CheckedNew(new (std::nothrow) DubiousDataLists()));
    table->m_deleteItems = true;
    AutoPtr<Vector<String>> conditions = Network().GetHypothesisConditions();
    for (std::int32_t c = 0; c < conditions->Size(); ++c) {
        const double confidence = Network().GetConfidenceLevel(conditions->At(c), results);
        AddDubiousData(*table, conditions->At(c).RightOf("="), confidence);
    }
    SortDescending(table);
    return table;
}

const Vector<FieldClassifier::RankedState>& FieldClassifier::Rank(std::string_view text) {
    CheckInitialized();
    RemoveDots(text, m_analysisResults);
    Network().GetConfidenceLevels(m_analysisResults, m_levels);
    m_ranking.RemoveAll();
    m_unranked.clear();
    for (std::size_t c = 0; c < m_levels.size(); ++c) {
        m_unranked.push_back(static_cast<std::int32_t>(c));
    }
    // As SortDescending ranks: each step takes the first state left with the strictly
    // greatest confidence.
    while (!m_unranked.empty()) {
        std::size_t best = 0;
        for (std::size_t j = 1; j < m_unranked.size(); ++j) {
            if (m_levels[m_unranked[j]] > m_levels[m_unranked[best]]) {
                best = j;
            }
        }
        const std::int32_t condition = m_unranked[best];
        const std::string_view name = std::string_view(Network().ConditionAt(condition).Std());
        m_ranking.Add({name.substr(name.find('=') + 1), m_levels[condition]});
        m_unranked.erase(m_unranked.begin() + static_cast<std::ptrdiff_t>(best));
    }
    return m_ranking;
}

void FieldClassifier::AnalyzeFile(const String& testFile, const String& resultFile) {
    InputFile tests;
    if (!tests.Open(testFile.Std())) {
        TRAP(kCannotOpenFile, testFile);
    }
    // Opening the result file empties it: it must not be the test file.
    if (tests.IsSameFileAs(resultFile.Std())) {
        TRAP(kCannotOverwriteInput, resultFile);
    }
    OutputFile result;
    if (!result.Open(resultFile.Std())) {
        TRAP(kCannotOpenFile, resultFile);
    }
    int correct = 0;
    int wrong = 0;
    // 22 backspaces overwrite the previous display.
    ProgressDisplay progress(22, tests.CountLineFeeds());
    std::string_view line;
    std::string verdict;
    bool more = true;
    while (more) {
        more = tests.ReadLine(line);
        result.Write(line);
        result.Write("\n");
        progress.ShowNext();
        if (!IsTestsLine(line)) {
            continue;
        }
        std::string_view fields[3];
        CheckFieldCount(line, SplitTestsLine(line, fields));
        const Vector<RankedState>& ranking = Rank(fields[2]);
        const bool right = fields[1].find(ranking.At(0).name) != std::string_view::npos;
        ++(right ? correct : wrong);
        WriteVerdictLine(verdict, right, ranking);
        result.Write(verdict);
    }
    const std::string accuracy = AccuracyText(correct, wrong);
    result.Write("\n\n;" + accuracy + "\n");
    WriteOut("\n\n" + accuracy + "\n");
    FlushOut();
    tests.Close();
    CloseWritten(result, resultFile);
}

}  // namespace tarnwick
