// tarnwick columns: the kind of each column of a CSV file, with its figures, through the
// kinds library's CSV profile.
#include <memory>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Json.h"
#include "CommandLine.h"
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
    command->add_option("--sample", options.sample, "Profile only the first N rows")
        ->type_name("N")
        ->check(RowCountCheck());
    AddKindsOptions(command, options.kindsFolder);
    command->footer(
        "TSV and CSV have a header row; TSV writes \\, tab and line ends in fields as \\\\, \\t, "
        "\\n and \\r. JSON Lines gives one object per column; a byte that is not UTF-8 is "
        "written as the escape \\udc00 plus the byte. A kind of - (null in JSON) is no kind. "
        "What the reading met (ragged rows, invalid UTF-8, over-long fields, fields beyond the "
        "4,096th of a row, capped distinct counts) follows the table, or goes to standard error "
        "with the other formats.");
}

int RunColumns(const ColumnsOptions& options) {
    KindsModel model;
    Profile profile;
    if (!model.Open(options.kindsFolder) || !profile.Read(model, options)) {
        return kExitLibraryFailure;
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
