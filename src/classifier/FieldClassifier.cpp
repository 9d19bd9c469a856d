#include "classifier/FieldClassifier.h"

#include <algorithm>
#include <string_view>

#include "Bulwark/Console.h"
#include "Bulwark/InputFile.h"
#include "Bulwark/OutputFile.h"
#include "network/EvenWidth.h"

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

// The verdict line of the result file after a tests line, appended to text: ";OK" or
// ";ERROR" and a tab, then every ranked state's name, ":", its confidence (0 below 0.001) with
// four significant digits in the shortest general notation, as printf's "%.4g" writes them,
// and two blanks.
void AppendVerdictLine(std::string& text, bool right,
                       const Vector<FieldClassifier::RankedState>& ranking) {
    const std::string_view verdict = right ? ";OK\t" : ";ERROR\t";
    std::size_t room = verdict.size() + 1;
    for (std::int32_t s = 0; s < ranking.Size(); ++s) {
        room += ranking.At(s).name.size() + 3 + kConfidenceRoom;
    }
    const std::size_t start = text.size();
    text.resize(start + room);
    char* out = &text[start];
    out = std::copy(verdict.begin(), verdict.end(), out);
    for (std::int32_t s = 0; s < ranking.Size(); ++s) {
        const FieldClassifier::RankedState& entry = ranking.At(s);
        out = std::copy(entry.name.begin(), entry.name.end(), out);
        *out++ = ':';
        out = WriteConfidence(out, entry.confidence < 0.001 ? 0.0 : entry.confidence);
        *out++ = ' ';
        *out++ = ' ';
    }
    *out++ = '\n';
    text.resize(static_cast<std::size_t>(out - text.data()));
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
    if (!Network().HasHypothesis()) {
        TRAP("Network has not been initialized yet");
    }
}

AutoPtr<DubiousDataLists> FieldClassifier::Analyze(const String& text) {
    const Vector<RankedState>& ranking = Rank(text.Std());
    AutoPtr<DubiousDataLists> table(CheckedNew(new (std::nothrow) DubiousDataLists()));
    table->m_deleteItems = true;
    for (std::int32_t i = 0; i < ranking.Size(); ++i) {
        AddDubiousData(*table, String(ranking.At(i).name), ranking.At(i).confidence);
    }
    return table;
}

namespace {

// Two levels, or two counts, compared and counted lane by lane.
using LevelPair = double __attribute__((vector_size(2 * sizeof(double))));
using CountPair = std::int64_t __attribute__((vector_size(2 * sizeof(std::int64_t))));

// For each of up to kWidth levels, the number of levels greater than it, counted without a
// branch; true when no two levels got the same count, so that the counts are the places.
template <std::size_t kWidth>
bool PlaceByGreater(const std::vector<double>& levels, std::int32_t* order) {
    constexpr std::size_t kPairs = kWidth / 2;
    // Levels are never below 0.0, so the padding is greater than none of them.
    LevelPair padded[kPairs];
    for (std::size_t k = 0; k < kWidth; ++k) {
        padded[k / 2][k % 2] = k < levels.size() ? levels[k] : -1.0;
    }
    CountPair greater[kPairs] = {};
    for (std::size_t other = 0; other < levels.size(); ++other) {
        const LevelPair level = LevelPair{} + levels[other];
        // A true comparison is -1 in its lane.
        for (std::size_t pair = 0; pair < kPairs; ++pair) {
            greater[pair] -= level > padded[pair];
        }
    }
    std::uint32_t placed = 0;
    for (std::size_t state = 0; state < levels.size(); ++state) {
        const std::uint32_t place = static_cast<std::uint32_t>(greater[state / 2][state % 2]);
        placed |= std::uint32_t{1} << place;
        order[place] = static_cast<std::int32_t>(state);
    }
    return placed == (std::uint32_t{1} << levels.size()) - 1;
}

}  // namespace

// The states by decreasing confidence, equal confidences in state order, as SortDescending
// orders them: up to kMostWidth states without equal levels by counting the greater levels, which
// takes no unpredictable branch; otherwise by sorting on (confidence, state).
void FieldClassifier::OrderByConfidence(const std::vector<double>& levels) {
    const std::size_t count = levels.size();
    m_order.resize(count);
    // Two states: the one comparison the sort would make.
    if (count == 2) {
        const bool secondFirst = levels[1] > levels[0];
        m_order[0] = secondFirst ? 1 : 0;
        m_order[1] = secondFirst ? 0 : 1;
        return;
    }
    bool placed = false;
    if (count <= kMostWidth) {
        WithEvenWidth(
            count, [&](auto width) { placed = PlaceByGreater<width()>(levels, m_order.data()); });
    }
    if (placed) {
        return;
    }
    for (std::size_t state = 0; state < count; ++state) {
        m_order[state] = static_cast<std::int32_t>(state);
    }
    std::sort(m_order.begin(), m_order.end(), [&levels](std::int32_t a, std::int32_t b) {
        return levels[a] > levels[b] || (levels[a] == levels[b] && a < b);
    });
}

const Vector<FieldClassifier::RankedState>& FieldClassifier::Rank(std::string_view text) {
    CheckInitialized();
    RemoveDots(text, m_analysisResults);
    Inference& inference = GetInference();
    const std::vector<double>& levels = inference.GetConfidenceLevels(m_analysisResults);
    OrderByConfidence(levels);
    // The entries are overwritten in place: the ranking keeps its size from one analysis of
    // a network to the next.
    const std::int32_t count = static_cast<std::int32_t>(m_order.size());
    while (m_ranking.Size() > count) {
        m_ranking.RemoveAt(m_ranking.Size() - 1);
    }
    while (m_ranking.Size() < count) {
        m_ranking.Add(RankedState{});
    }
    for (std::int32_t i = 0; i < count; ++i) {
        RankedState& entry = m_ranking.At(i);
        entry.name = inference.StateName(m_order[i]);
        entry.confidence = levels[m_order[i]];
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
    // The result file's text is gathered here and handed over in large pieces; what was
    // gathered reaches the file also when a line fails, before the failure is reported.
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    std::string pending;
    std::string_view line;
    bool more = true;
    try {
        while (more) {
            if (pending.size() >= kPiece) {
                result.Write(pending);
                pending.clear();
            }
            more = tests.ReadLine(line);
            pending += line;
            pending += '\n';
            progress.ShowNext();
            if (!IsTestsLine(line)) {
                continue;
            }
            std::string_view fields[3];
            CheckFieldCount(line, SplitTestsLine(line, fields));
            const Vector<RankedState>& ranking = Rank(fields[2]);
            const bool right = fields[1].find(ranking.At(0).name) != std::string_view::npos;
            ++(right ? correct : wrong);
            AppendVerdictLine(pending, right, ranking);
        }
    } catch (...) {
        result.Write(pending);
        throw;
    }
    result.Write(pending);
    const std::string accuracy = AccuracyText(correct, wrong);
    result.Write("\n\n;" + accuracy + "\n");
    WriteOut("\n\n" + accuracy + "\n");
    FlushOut();
    tests.Close();
    CloseWritten(result, resultFile.Std());
}

}  // namespace tarnwick
