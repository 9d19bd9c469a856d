// tarnwick columns: the kind of each column of a CSV file, with its figures, through the
// kinds library's CSV profile.
#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Json.h"
#include "KindsCommands.h"
#include "KindsModel.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {

namespace {

// How wide the table lets a header and each example be, in characters.
constexpr std::size_t kHeaderWidth = 24;
constexpr std::size_t kExampleWidth = 24;

// The delimiter as the command line spells it: one character, or \t or tab for a tab.
bool ParseDelimiter(const std::string& text, char& delimiter) {
    if (text == "\\t" || text == "tab") {
        delimiter = '\t';
        return true;
    }
    if (text.size() != 1 || text[0] == '"' || text[0] == '\r' || text[0] == '\n') {
        return false;
    }
    delimiter = text[0];
    return true;
}

CLI::Validator DelimiterCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            char delimiter = 0;
            if (ParseDelimiter(text, delimiter)) {
                return {};
            }
            return "the delimiter must be one character other than a quote or a line end (\\t "
                   "or tab for a tab), not " +
                   text;
        },
        "");
}

CLI::Validator RowCountCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::size_t end = 0;
            unsigned long long value = 0;
            try {
                value = std::stoull(text, &end);
            } catch (const std::exception&) {
                end = 0;
            }
            if (end == 0 || end != text.size() || text[0] == '-' || text[0] == '+' || value < 1) {
                return "N must be a whole number of at least 1, not " + text;
            }
            return {};
        },
        "");
}

// A column of the profile with everything the outputs show of it.
struct ColumnRow {
    int index = 0;
    std::string header;
    TarnwickColumnSummary summary{};
    std::vector<std::string> examples;
};

class Profile {
  public:
    ~Profile() { TarnwickProfileDestroy(&m_profile); }

    // False when the library failed and wrote its message.
    bool Read(KindsModel& model, const ColumnsOptions& options) {
        TarnwickCsvOptions csv{};
        if (!options.delimiter.empty()) {
            ParseDelimiter(options.delimiter, csv.delimiter);
        }
        csv.noHeader = options.noHeader ? 1 : 0;
        csv.valuesOnly = options.valuesOnly ? 1 : 0;
        csv.sampleRows = options.sample;
        int columns = 0;
        if (TarnwickProfileCsv(model.Handle(), options.file.c_str(), &csv, &m_profile) != 0 ||
            TarnwickProfileFigures(m_profile, &m_figures, &columns) != 0) {
            return false;
        }
        for (int i = 0; i < columns; ++i) {
            if (!ReadColumn(i)) {
                return false;
            }
        }
        return true;
    }

    const std::vector<ColumnRow>& Rows() const { return m_rows; }
    const TarnwickCsvFigures& Figures() const { return m_figures; }

    // The accumulator of column i, which the profile owns; null when the library failed.
    TarnwickColumn* Column(int i) {
        const char* header = nullptr;
        std::size_t headerLength = 0;
        TarnwickColumn* column = nullptr;
        return TarnwickProfileColumn(m_profile, i, &header, &headerLength, &column) == 0 ? column
                                                                                         : nullptr;
    }

  private:
    bool ReadColumn(int i) {
        ColumnRow row;
        row.index = i;
        const char* header = nullptr;
        std::size_t headerLength = 0;
        TarnwickColumn* column = nullptr;
        if (TarnwickProfileColumn(m_profile, i, &header, &headerLength, &column) != 0 ||
            TarnwickColumnFigures(column, &row.summary) != 0) {
            return false;
        }
        row.header.assign(header, headerLength);
        for (int example = 0; example < row.summary.examples; ++example) {
            const char* value = nullptr;
            std::size_t length = 0;
            if (TarnwickColumnExample(column, example, &value, &length) != 0) {
                return false;
            }
            row.examples.emplace_back(value, length);
        }
        m_rows.push_back(std::move(row));
        return true;
    }

    TarnwickProfile* m_profile = nullptr;
    TarnwickCsvFigures m_figures{};
    std::vector<ColumnRow> m_rows;
};

// A runner-up that names no kind and has no share is no runner-up at all; one that names no
// kind with a share is the background of no kind.
bool HasAlternative(const TarnwickColumnSummary& summary, int i) {
    return summary.alternatives[i] != TARNWICK_NO_KIND || summary.alternativeShares[i] > 0;
}

std::string KindText(const KindsModel& model, int kind) {
    return kind == TARNWICK_NO_KIND ? "-" : model.Id(kind);
}

std::string Fixed(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", number);
    return text;
}

// The character at the start of text as a table shows it on one line: line ends and tabs as
// \n, \r and \t, other control characters and bytes that are not UTF-8 as \xNN. Sets the
// number of bytes of text it stands for.
std::string ShownCharacter(std::string_view text, std::size_t& bytes) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    bytes = c >= 0x80 ? Utf8Length(text) : 1;
    if (bytes > 1) {
        return std::string(text.substr(0, bytes));
    }
    bytes = 1;
    switch (c) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (c < 0x20 || c >= 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        return escape;
    }
    return std::string(1, static_cast<char>(c));
}

// The characters of valid UTF-8 text.
std::size_t Width(const std::string& text);

// Text as a table shows it: on one line, cut to width characters with "..." at the cut.
std::string Displayed(std::string_view text, std::size_t width) {
    std::vector<std::string> shown;
    std::size_t characters = 0;
    for (std::size_t i = 0, bytes = 0; i < text.size() && characters <= width; i += bytes) {
        shown.push_back(ShownCharacter(text.substr(i), bytes));
        characters += Width(shown.back());
    }
    std::string displayed;
    if (characters <= width) {
        for (const std::string& piece : shown) {
            displayed += piece;
        }
        return displayed;
    }
    for (std::size_t i = 0, kept = 0; kept + Width(shown[i]) <= width - 3; ++i) {
        displayed += shown[i];
        kept += Width(shown[i]);
    }
    return displayed + "...";
}

std::size_t Width(const std::string& text) {
    std::size_t characters = 0;
    for (unsigned char c : text) {
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return characters;
}

class Table {
  public:
    explicit Table(std::vector<bool> rightAligned) : m_right(std::move(rightAligned)) {}

    void Add(std::vector<std::string> cells) { m_cells.push_back(std::move(cells)); }

    // Columns two spaces apart, numbers to the right, nothing after the last cell.
    std::string Text() const {
        std::vector<std::size_t> widths(m_right.size(), 0);
        for (const auto& cells : m_cells) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                widths[i] = std::max(widths[i], Width(cells[i]));
            }
        }
        std::string text;
        for (const auto& cells : m_cells) {
            std::string line;
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const std::string padding(widths[i] - Width(cells[i]), ' ');
                line += i == 0 ? "" : "  ";
                line += m_right[i] ? padding + cells[i] : cells[i] + padding;
            }
            line.erase(line.find_last_not_of(' ') + 1);
            text += line + '\n';
        }
        return text;
    }

  private:
    std::vector<bool> m_right;
    std::vector<std::vector<std::string>> m_cells;
};

std::string TableText(const KindsModel& model, const std::vector<ColumnRow>& rows) {
    Table table({true, false, false, true, true, true, true, true, false, false});
    table.Add({"#", "column", "kind", "share", "confidence", "values", "empty", "distinct",
               "runners-up", "examples"});
    for (const ColumnRow& row : rows) {
        const TarnwickColumnSummary& summary = row.summary;
        std::string runnersUp;
        for (int i = 0; i < 2; ++i) {
            if (HasAlternative(summary, i)) {
                runnersUp += (runnersUp.empty() ? "" : ", ") +
                             KindText(model, summary.alternatives[i]) + ' ' +
                             Fixed(summary.alternativeShares[i]);
            }
        }
        std::string examples;
        for (const std::string& example : row.examples) {
            examples += (examples.empty() ? "" : " | ") + Displayed(example, kExampleWidth);
        }
        table.Add({std::to_string(row.index), Displayed(row.header, kHeaderWidth),
                   KindText(model, summary.kind), Fixed(summary.share), Fixed(summary.confidence),
                   std::to_string(summary.values), std::to_string(summary.empty),
                   std::to_string(summary.distinct) + (summary.distinctCapped ? "+" : ""),
                   runnersUp, examples});
    }
    return table.Text();
}

std::string DelimitedText(const KindsModel& model, const std::vector<ColumnRow>& rows, bool csv) {
    DelimitedRow line(csv);
    for (const char* name :
         {"index", "column", "kind", "name", "share", "confidence", "values", "empty", "distinct",
          "distinct_capped", "alternative_1", "alternative_1_share", "alternative_2",
          "alternative_2_share", "example_1", "example_2", "example_3"}) {
        line.Add(name);
    }
    std::string text = line.Take();
    for (const ColumnRow& row : rows) {
        const TarnwickColumnSummary& summary = row.summary;
        line.Add(std::to_string(row.index))
            .Add(row.header)
            .Add(KindText(model, summary.kind))
            .Add(model.Name(summary.kind))
            .Add(ExactNumber(summary.share))
            .Add(ExactNumber(summary.confidence))
            .Add(std::to_string(summary.values))
            .Add(std::to_string(summary.empty))
            .Add(std::to_string(summary.distinct))
            .Add(summary.distinctCapped ? "true" : "false");
        for (int i = 0; i < 2; ++i) {
            const bool shown = HasAlternative(summary, i);
            line.Add(shown ? KindText(model, summary.alternatives[i]) : "")
                .Add(shown ? ExactNumber(summary.alternativeShares[i]) : "");
        }
        for (std::size_t i = 0; i < 3; ++i) {
            line.Add(i < row.examples.size() ? row.examples[i] : "");
        }
        text += line.Take();
    }
    return text;
}

std::string JsonKind(const KindsModel& model, int kind) {
    return kind == TARNWICK_NO_KIND ? "null" : JsonExactString(model.Id(kind));
}

std::string JsonText(const KindsModel& model, const std::vector<ColumnRow>& rows) {
    std::string text;
    for (const ColumnRow& row : rows) {
        const TarnwickColumnSummary& summary = row.summary;
        text += "{\"index\":" + std::to_string(row.index) +
                ",\"column\":" + JsonExactString(row.header) +
                ",\"kind\":" + JsonKind(model, summary.kind) + ",\"name\":" +
                (summary.kind == TARNWICK_NO_KIND ? "null"
                                                  : JsonExactString(model.Name(summary.kind))) +
                ",\"share\":" + JsonNumber(summary.share) +
                ",\"confidence\":" + JsonNumber(summary.confidence) +
                ",\"values\":" + std::to_string(summary.values) +
                ",\"empty\":" + std::to_string(summary.empty) +
                ",\"distinct\":" + std::to_string(summary.distinct) +
                ",\"distinct_capped\":" + (summary.distinctCapped ? "true" : "false") +
                ",\"alternatives\":[";
        for (int i = 0, shown = 0; i < 2; ++i) {
            if (HasAlternative(summary, i)) {
                text += (shown++ == 0 ? "" : ",");
                text += "{\"kind\":" + JsonKind(model, summary.alternatives[i]) +
                        ",\"share\":" + JsonNumber(summary.alternativeShares[i]) + '}';
            }
        }
        text += "],\"examples\":[";
        for (std::size_t i = 0; i < row.examples.size(); ++i) {
            text += (i == 0 ? "" : ",") + JsonExactString(row.examples[i]);
        }
        text += "]}\n";
    }
    return text;
}

std::string Counted(std::uint64_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// What the reading met beyond plain rows, as one sentence; empty when it met nothing.
std::string ReadingNote(const TarnwickCsvFigures& figures, const std::vector<ColumnRow>& rows) {
    std::vector<std::string> met;
    if (figures.raggedRows > 0) {
        met.push_back(Counted(figures.raggedRows, "ragged row", "ragged rows") +
                      " (missing fields count as empty, extra fields make columns of their own)");
    }
    if (figures.invalidUtf8 > 0) {
        met.push_back(Counted(figures.invalidUtf8, "field", "fields") +
                      " of invalid UTF-8 (profiled as bytes)");
    }
    if (figures.longFields > 0) {
        met.push_back(Counted(figures.longFields, "field", "fields") +
                      " over 64 KiB (profiled by the first 64 KiB)");
    }
    if (figures.droppedFields > 0) {
        met.push_back(Counted(figures.droppedFields, "field", "fields") +
                      " beyond the 4,096th of a row (left out)");
    }
    std::vector<std::string> capped;
    for (const ColumnRow& row : rows) {
        if (row.summary.distinctCapped) {
            capped.push_back(std::to_string(row.index));
        }
    }
    if (!capped.empty()) {
        std::string list;
        for (const std::string& index : capped) {
            list += (list.empty() ? "" : ", ") + index;
        }
        met.push_back(capped.size() == 1 ? "more distinct values than are kept in column " + list +
                                               " (its distinct count is a lower bound)"
                                         : "more distinct values than are kept in columns " + list +
                                               " (their distinct counts are lower bounds)");
    }
    if (met.empty()) {
        return {};
    }
    std::string note = "the reading of " + Counted(figures.rows, "row", "rows") + " met ";
    for (std::size_t i = 0; i < met.size(); ++i) {
        note += (i == 0 ? "" : "; ") + met[i];
    }
    return note;
}

// The most values --explain lists as disagreeing with their column's kind.
constexpr std::size_t kDisagreeing = 10;
// The most distinct values a column keeps (TarnwickColumnDistinct's bound).
constexpr std::uint64_t kKeptDistinct = 65536;

// A distinct value of the column, classified.
struct DistinctValue {
    std::string value;
    std::uint64_t count = 0;
    int kind = TARNWICK_NO_KIND;  // its likeliest kind
    double kindConfidence = 0;
    double columnConfidence = 0;  // its confidence in the column's kind
};

// What the values of one kind add up to in a column.
struct KindTally {
    int kind = TARNWICK_NO_KIND;
    std::uint64_t distinct = 0;
    std::uint64_t values = 0;
};

// Why a column got its kind: the kinds of its distinct values, and those that disagree most.
struct ColumnExplanation {
    std::vector<int> named;                  // the kinds its header names
    std::vector<KindTally> kinds;            // most values first
    std::vector<DistinctValue> disagreeing;  // lowest confidence in the column's kind first
};

// The column that --explain names: its header text, else its 0-based index; -1 when none.
int FindColumn(const std::vector<ColumnRow>& rows, const std::string& named) {
    for (const ColumnRow& row : rows) {
        if (row.header == named) {
            return row.index;
        }
    }
    if (!named.empty() && named.find_first_not_of("0123456789") == std::string::npos &&
        named.size() < 10 && std::stoul(named) < rows.size()) {
        return static_cast<int>(std::stoul(named));
    }
    return -1;
}

bool Explain(KindsModel& model, TarnwickColumn* column, const TarnwickColumnSummary& summary,
             ColumnExplanation& explanation) {
    int count = 0;
    if (TarnwickKindsCount(model.Handle(), &count) != 0) {
        return false;
    }
    std::vector<int> kinds(static_cast<std::size_t>(count) + 1);
    std::vector<double> confidences(kinds.size());
    int named = static_cast<int>(kinds.size());
    if (TarnwickColumnNamedKinds(column, kinds.data(), &named) != 0) {
        return false;
    }
    explanation.named.assign(kinds.begin(), kinds.begin() + named);
    std::vector<DistinctValue> values;
    const std::uint64_t kept = std::min(summary.distinct, kKeptDistinct);
    for (std::uint64_t i = 0; i < kept; ++i) {
        const char* text = nullptr;
        std::size_t length = 0;
        DistinctValue value;
        int written = static_cast<int>(kinds.size());
        if (TarnwickColumnDistinct(column, i, &text, &length, &value.count) != 0 ||
            TarnwickColumnClassify(column, text, length, kinds.data(), confidences.data(),
                                   &written) != 0) {
            return false;
        }
        value.value.assign(text, length);
        value.kind = kinds[0];
        value.kindConfidence = confidences[0];
        for (int k = 0; k < written; ++k) {
            if (kinds[static_cast<std::size_t>(k)] == summary.kind) {
                value.columnConfidence = confidences[static_cast<std::size_t>(k)];
            }
        }
        auto tally = std::find_if(explanation.kinds.begin(), explanation.kinds.end(),
                                  [&](const KindTally& t) { return t.kind == value.kind; });
        if (tally == explanation.kinds.end()) {
            explanation.kinds.push_back({value.kind, 0, 0});
            tally = explanation.kinds.end() - 1;
        }
        ++tally->distinct;
        tally->values += value.count;
        values.push_back(std::move(value));
    }
    std::stable_sort(explanation.kinds.begin(), explanation.kinds.end(),
                     [](const KindTally& a, const KindTally& b) { return a.values > b.values; });
    std::stable_sort(values.begin(), values.end(),
                     [](const DistinctValue& a, const DistinctValue& b) {
                         return a.columnConfidence < b.columnConfidence;
                     });
    for (DistinctValue& value : values) {
        if (explanation.disagreeing.size() < kDisagreeing && value.kind != summary.kind) {
            explanation.disagreeing.push_back(std::move(value));
        }
    }
    return true;
}

double ShareOf(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// A kind in a sentence: its id, or "no kind".
std::string KindWords(const KindsModel& model, int kind) {
    return kind == TARNWICK_NO_KIND ? "no kind" : model.Id(kind);
}

std::string ExplanationTable(const KindsModel& model, const ColumnRow& row, const std::string& file,
                             const ColumnExplanation& explanation) {
    const TarnwickColumnSummary& summary = row.summary;
    // A column of no kind has the share and confidence of the kind that fell short.
    const std::string figures =
        (summary.kind == TARNWICK_NO_KIND ? "no kind; the likeliest kind's share "
                                          : model.Id(summary.kind) + ", share ") +
        Fixed(summary.share) + ", confidence " + Fixed(summary.confidence);
    std::string text =
        "Column " + std::to_string(row.index) + " '" + Displayed(row.header, kHeaderWidth) +
        "' of " + (file == "-" ? std::string("standard input") : "FILE '" + file + "'") + ": " +
        figures + "; " + std::to_string(summary.values) + " values, " +
        std::to_string(summary.empty) + " empty, " + std::to_string(summary.distinct) +
        (summary.distinctCapped ? "+" : "") + " distinct\n";
    if (!explanation.named.empty()) {
        std::string ids;
        for (int named : explanation.named) {
            ids += (ids.empty() ? "" : ", ") + model.Id(named);
        }
        text += "Its header names " + ids +
                ": each value is taken to be 100 times likelier of those kinds its checks and "
                "lists allow\n";
    }
    text += std::string("\nThe kinds of its distinct values") +
            (explanation.named.empty() ? "" : " (weighed by the header)") + "\n";
    Table kinds({false, true, true, true});
    kinds.Add({"kind", "distinct", "values", "share"});
    for (const KindTally& tally : explanation.kinds) {
        kinds.Add({KindText(model, tally.kind), std::to_string(tally.distinct),
                   std::to_string(tally.values), Fixed(ShareOf(tally.values, summary.values))});
    }
    text += kinds.Text() + '\n';
    const std::string kind = KindWords(model, summary.kind);
    if (explanation.disagreeing.empty()) {
        return text + "No value's likeliest kind is other than " + kind + ".\n";
    }
    text += "The values that disagree most with " + kind + "\n";
    Table values({false, true, true, false, true});
    values.Add({"value", "count", "confidence in " + kind, "likeliest kind", "its confidence"});
    for (const DistinctValue& value : explanation.disagreeing) {
        values.Add({Displayed(value.value, kExampleWidth), std::to_string(value.count),
                    Fixed(value.columnConfidence), KindText(model, value.kind),
                    Fixed(value.kindConfidence)});
    }
    return text + values.Text();
}

std::string ExplanationJson(const KindsModel& model, const ColumnRow& row,
                            const ColumnExplanation& explanation) {
    const TarnwickColumnSummary& summary = row.summary;
    std::string text =
        "{\"index\":" + std::to_string(row.index) + ",\"column\":" + JsonExactString(row.header) +
        ",\"kind\":" + JsonKind(model, summary.kind) + ",\"share\":" + JsonNumber(summary.share) +
        ",\"confidence\":" + JsonNumber(summary.confidence) +
        ",\"values\":" + std::to_string(summary.values) +
        ",\"empty\":" + std::to_string(summary.empty) +
        ",\"distinct\":" + std::to_string(summary.distinct) +
        ",\"distinct_capped\":" + (summary.distinctCapped ? "true" : "false") + ",\"named\":[";
    for (std::size_t i = 0; i < explanation.named.size(); ++i) {
        text += (i == 0 ? "" : ",") + JsonKind(model, explanation.named[i]);
    }
    text += "],\"kinds\":[";
    for (std::size_t i = 0; i < explanation.kinds.size(); ++i) {
        const KindTally& tally = explanation.kinds[i];
        text += (i == 0 ? "{" : ",{") + std::string("\"kind\":") + JsonKind(model, tally.kind) +
                ",\"distinct\":" + std::to_string(tally.distinct) +
                ",\"values\":" + std::to_string(tally.values) +
                ",\"share\":" + JsonNumber(ShareOf(tally.values, summary.values)) + "}";
    }
    text += "],\"disagreeing\":[";
    for (std::size_t i = 0; i < explanation.disagreeing.size(); ++i) {
        const DistinctValue& value = explanation.disagreeing[i];
        text += (i == 0 ? "{" : ",{") + std::string("\"value\":") + JsonExactString(value.value) +
                ",\"count\":" + std::to_string(value.count) +
                ",\"confidence\":" + JsonNumber(value.columnConfidence) +
                ",\"likeliest\":" + JsonKind(model, value.kind) +
                ",\"likeliest_confidence\":" + JsonNumber(value.kindConfidence) + "}";
    }
    return text + "]}\n";
}

int RunExplanation(KindsModel& model, Profile& profile, const ColumnsOptions& options) {
    const int index = FindColumn(profile.Rows(), options.explain);
    if (index < 0) {
        std::string columns;
        for (const ColumnRow& row : profile.Rows()) {
            columns += (columns.empty() ? "" : ", ") + row.header;
        }
        std::cerr << "tarnwick: no column " << options.explain
                  << " (by header or 0-based index) in "
                  << (options.file == "-" ? std::string("standard input")
                                          : "FILE '" + options.file + "'")
                  << (columns.empty() ? ", which has no columns" : "; its columns: " + columns)
                  << '\n';
        return kExitLibraryFailure;
    }
    const ColumnRow& row = profile.Rows()[static_cast<std::size_t>(index)];
    TarnwickColumn* column = profile.Column(index);
    ColumnExplanation explanation;
    if (column == nullptr || !Explain(model, column, row.summary, explanation)) {
        return kExitLibraryFailure;
    }
    std::cout << (options.format == "json"
                      ? ExplanationJson(model, row, explanation)
                      : ExplanationTable(model, row, options.file, explanation));
    const LibraryConsole console(ConsoleChoice{});
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace

void ConfigureColumns(CLI::App* command, ColumnsOptions& options) {
    command->description(
        "Name the kind of values each column of the CSV file FILE holds (or no kind), with the "
        "share of values that agree, a confidence, the value counts, the two runners-up and "
        "three example values.");
    command->add_option("FILE", options.file, "CSV file (- for standard input)")->required();
    command
        ->add_option("--format", options.format,
                     "table (the default), tsv, csv or json (JSON Lines)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"table", "tsv", "csv", "json"}));
    command
        ->add_option("--delimiter", options.delimiter,
                     "Field delimiter (\\t or tab for a tab); sniffed from the first lines "
                     "when not given")
        ->type_name("C")
        ->check(DelimiterCheck());
    command->add_flag("--no-header", options.noHeader,
                      "The first row is data; columns are named by their index");
    command->add_flag("--values-only", options.valuesOnly,
                      "Judge each column by its values alone: a header that names kinds "
                      "(date, country, email, ...) makes them likelier otherwise");
    command->add_option("--sample", options.sample, "Profile only the first N rows")
        ->type_name("N")
        ->check(RowCountCheck());
    command
        ->add_option("--explain", options.explain,
                     "Explain the kind of one column (its header text, or its 0-based index): "
                     "the kinds of its distinct values with their counts, and the values that "
                     "disagree most with the column's kind")
        ->type_name("COLUMN");
    AddKindsOptions(command, options.kindsFolder);
    command->footer(
        "With --explain, the column's kind and figures, the kinds of its distinct values "
        "(each value's likeliest kind, with the number of distinct values and of values), "
        "then up to 10 values whose likeliest kind is another, lowest confidence in the "
        "column's kind first; --format json gives it as one object. TSV and CSV have a header row; "
        "TSV writes \\, tab and line ends in fields as \\\\, \\t, "
        "\\n and \\r. JSON Lines gives one object per column; a byte that is not UTF-8 is "
        "written as the escape \\udc00 plus the byte. A kind of - (null in JSON) is no kind. "
        "What the reading met (ragged rows, invalid UTF-8, over-long fields, fields beyond the "
        "4,096th of a row, capped distinct counts) follows the table, or goes to standard error "
        "with the other formats.");
}

int RunColumns(const ColumnsOptions& options) {
    if (!options.explain.empty() && options.format != "table" && options.format != "json") {
        return UsageError("--explain writes a table, or JSON with --format json",
                          "tarnwick columns");
    }
    KindsModel model;
    Profile profile;
    if (!model.Open(options.kindsFolder) || !profile.Read(model, options)) {
        return kExitLibraryFailure;
    }
    if (!options.explain.empty()) {
        return RunExplanation(model, profile, options);
    }
    const std::string note = ReadingNote(profile.Figures(), profile.Rows());
    if (options.format == "table") {
        std::cout << TableText(model, profile.Rows());
        if (!note.empty()) {
            std::cout << "Note: " << note << ".\n";
        }
    } else {
        std::cout << (options.format == "json"
                          ? JsonText(model, profile.Rows())
                          : DelimitedText(model, profile.Rows(), options.format == "csv"));
        if (!note.empty()) {
            std::cout.flush();
            std::cerr << "tarnwick: note: " << note << '\n';
        }
    }
    const LibraryConsole console(ConsoleChoice{});
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

CommandRun SetUpColumns(CLI::App& command) {
    auto options = std::make_shared<ColumnsOptions>();
    ConfigureColumns(&command, *options);
    return [options](const Positionals&) { return RunColumns(*options); };
}

}  // namespace tarnwick_tool
