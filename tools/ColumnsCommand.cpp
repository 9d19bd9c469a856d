// tarnwick columns: the kind of each column of a CSV file, with its figures, through the
// kinds library's CSV profile.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ColumnExplanation.h"
#include "ColumnsProfile.h"
#include "ColumnsReport.h"
#include "ColumnsStatistics.h"
#include "CommandLine.h"
#include "Commands.h"
#include "Json.h"
#include "KindsCommands.h"
#include "KindsModel.h"
#include "KindsText.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {

namespace {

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

// A whole number of decimal digits from lowest to highest (no sign, no blanks); name is what
// the message calls it, "of at least lowest" when there is no highest.
CLI::Validator CountCheck(const std::string& name, unsigned long long lowest,
                          unsigned long long highest) {
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            std::size_t end = 0;
            unsigned long long value = 0;
            try {
                value = std::stoull(text, &end);
            } catch (const std::exception&) {
                end = 0;
            }
            if (end == 0 || end != text.size() || text[0] == '-' || text[0] == '+' ||
                value < lowest || value > highest) {
                return name + " must be a whole number " +
                       (highest == ULLONG_MAX
                            ? "of at least " + std::to_string(lowest)
                            : "from " + std::to_string(lowest) + " to " + std::to_string(highest)) +
                       ", not " + text;
            }
            return {};
        },
        "");
}

CLI::Validator MemoryCheck() {
    return CountCheck("MB", 1, 1ULL << 20);
}

CLI::Validator RowCountCheck() {
    return CountCheck("N", 1, ULLONG_MAX);
}

// A runner-up that names no kind and has no share is no runner-up at all; one that names no
// kind with a share is the background of no kind.
bool HasAlternative(const TarnwickColumnSummary& summary, int i) {
    return summary.alternatives[i] != TARNWICK_NO_KIND || summary.alternativeShares[i] > 0;
}

// Why a column has no kind: the kind it was weighed for, how likely, and what counted against
// it ("city 0.212: categories, distinct values"); empty for a column of a kind.
std::string WhyNoKind(const KindsModel& model, const ColumnRow& row) {
    if (row.summary.kind != TARNWICK_NO_KIND || row.closest == TARNWICK_NO_KIND) {
        return {};
    }
    std::string why = KindText(model, row.closest) + ' ' + Fixed(row.closestProbability);
    const std::vector<std::string> against = AgainstWords(row.against);
    for (std::size_t i = 0; i < against.size(); ++i) {
        why += (i == 0 ? ": " : ", ") + against[i];
    }
    return why;
}

std::string TableText(const KindsModel& model, const std::vector<ColumnRow>& rows) {
    Table table({true, false, false, true, true, true, true, true, false, false, false});
    table.Add({"#", "column", "kind", "share", "confidence", "values", "empty", "distinct",
               "runners-up", "examples", "why"});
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
                   runnersUp, examples, WhyNoKind(model, row)});
    }
    return table.Text();
}

std::string DelimitedText(const KindsModel& model, const std::vector<ColumnRow>& rows, bool csv) {
    DelimitedRow line(csv);
    for (const char* name : {"index",
                             "column",
                             "kind",
                             "name",
                             "share",
                             "confidence",
                             "values",
                             "empty",
                             "distinct",
                             "distinct_capped",
                             "alternative_1",
                             "alternative_1_share",
                             "alternative_2",
                             "alternative_2_share",
                             "example_1",
                             "example_2",
                             "example_3",
                             "closest",
                             "closest_probability",
                             "against"}) {
        line.Add(name);
    }
    for (const char* name : StatisticsFieldNames()) {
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
        std::string against;
        for (const std::string& word : AgainstWords(row.against)) {
            against += (against.empty() ? "" : ";") + word;
        }
        line.Add(KindText(model, row.closest))
            .Add(ExactNumber(row.closestProbability))
            .Add(against);
        AddStatisticsFields(line, row.statistics);
        text += line.Take();
    }
    return text;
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
        text += "],\"closest\":" + JsonKind(model, row.closest) +
                ",\"closest_probability\":" + JsonNumber(row.closestProbability) + ",\"against\":[";
        const std::vector<std::string> against = AgainstWords(row.against);
        for (std::size_t i = 0; i < against.size(); ++i) {
            text += (i == 0 ? "" : ",") + JsonExactString(against[i]);
        }
        text += ']' + StatisticsJson(row.statistics) + "}\n";
    }
    return text;
}

std::string Counted(std::uint64_t count, const std::string& one, const std::string& many) {
    return std::to_string(count) + ' ' + (count == 1 ? one : many);
}

// How a delimiter is given on the command line.
std::string DelimiterWord(char delimiter) {
    return delimiter == '\t' ? std::string("tab") : "'" + std::string(1, delimiter) + "'";
}

// What the reading met beyond plain rows, as one sentence; empty when it met nothing.
std::string ReadingNote(const TarnwickCsvFigures& figures, const TarnwickCsvInput& input,
                        std::uint64_t cutRecords, const std::vector<ColumnRow>& rows) {
    std::vector<std::string> met;
    if (input.commentLines > 0) {
        met.push_back(Counted(input.commentLines, "comment line", "comment lines") +
                      " (#) before the header (skipped)");
    }
    if (input.unterminatedLine > 0) {
        met.push_back("a quote opened at line " + std::to_string(input.unterminatedLine) +
                      " that never closes (the rest of the file from its row on is left out)");
    }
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
    if (cutRecords > 0) {
        met.push_back(Counted(cutRecords, "record", "records") +
                      " longer than an eighth of --memory (the fields after it left out, as "
                      "missing)");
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

// A delimiter given that left one column where another splits the rows.
std::string DelimiterNote(const TarnwickCsvFigures& figures, const TarnwickCsvInput& input) {
    if (input.suggestedDelimiter == 0) {
        return {};
    }
    return "--delimiter " + DelimiterWord(figures.delimiter) + " leaves one column; --delimiter " +
           DelimiterWord(input.suggestedDelimiter) + " would give " +
           std::to_string(input.suggestedColumns);
}

void WriteNotes(const std::vector<std::string>& notes, bool table) {
    for (const std::string& note : notes) {
        if (note.empty()) {
            continue;
        }
        if (table) {
            std::cout << "Note: " << note << ".\n";
        } else {
            std::cout.flush();
            std::cerr << "tarnwick: note: " << note << '\n';
        }
    }
}

bool ReadSchema(const std::string& path, std::string& schema) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) {
        text << in.rdbuf();
    }
    if (!in || in.bad()) {
        std::cerr << "tarnwick: Cannot read the schema " << path << '\n';
        return false;
    }
    schema = text.str();
    return true;
}

int WriteSchema(Profile& profile) {
    std::string schema;
    if (!profile.Schema(schema)) {
        return kExitLibraryFailure;
    }
    std::cout << schema;
    const LibraryConsole console(ConsoleChoice{});
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

// What no longer holds, one line each on standard output, and status 1; a line that all holds
// and status 0 otherwise.
int CheckSchema(Profile& profile, const ColumnsOptions& options, const std::string& schema) {
    std::vector<std::string> failures;
    if (!profile.Check(schema, failures)) {
        return kExitLibraryFailure;
    }
    for (const std::string& failure : failures) {
        std::cout << failure << '\n';
    }
    if (failures.empty()) {
        std::cout << "The " << profile.Rows().size() << " columns of " << options.file
                  << " hold the schema " << options.check << ".\n";
    }
    const LibraryConsole console(ConsoleChoice{});
    if (!FinishStandardOutput(console)) {
        return kExitLibraryFailure;
    }
    return failures.empty() ? kExitSuccess : kExitLibraryFailure;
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
                     "table (the default), tsv, csv, json (JSON Lines) or html (a page to "
                     "look at: one card per column)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"table", "tsv", "csv", "json", "html"}));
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
        ->add_option("--encoding", options.encoding,
                     "The text's encoding (latin1, CP1252, UTF-16LE, ... as iconv names them); "
                     "UTF-8 when not given, or UTF-16 or UTF-32 where a byte order mark says so")
        ->type_name("NAME");
    command
        ->add_option("--skip-rows", options.skipRows,
                     "Drop the first N lines before the header (a title, a blank line)")
        ->type_name("N")
        ->check(UnsignedNumber("N"));
    command->add_flag("--keep-comments", options.keepComments,
                      "Read lines beginning with # before the header as rows; they are skipped "
                      "otherwise, with a note");
    command
        ->add_option("--threads", options.threads,
                     "Profile on N threads (the default: as many as the cores); any N gives "
                     "the same output")
        ->type_name("N")
        ->check(RowCountCheck());
    command
        ->add_option("--memory", options.memory,
                     "Keep the reading and the columns' distinct values within MB MiB (the "
                     "default: 64) whatever the width; a column whose distinct values need "
                     "more than its share gets estimated figures, as past 65,536 distinct values")
        ->type_name("MB")
        ->check(MemoryCheck());
    command
        ->add_option("--explain", options.explain,
                     "Explain the kind of one column (its header text, or its 0-based index): "
                     "the kinds of its distinct values with their counts, and the values that "
                     "disagree most with the column's kind")
        ->type_name("COLUMN")
        ->each([&options](const std::string&) { options.explaining = true; });
    command->add_flag("--schema", options.schema,
                      "Write the columns as a Table Schema (JSON: each field's name, type, format "
                      "and constraints from its kind and values, its kind in tarnwick:kind)");
    command
        ->add_option("--check", options.check,
                     "Check the columns against the Table Schema in file SCHEMA: name each "
                     "column whose kind, presence or constraint no longer holds, with status 1")
        ->type_name("SCHEMA");
    AddKindsOptions(command, options.kindsFolder);
    command->footer(
        "With --explain, the column's kind and figures, the kinds of its distinct values "
        "(each value's likeliest kind, with the number of distinct values and of values), "
        "then up to 10 values whose likeliest kind is another, lowest confidence in the "
        "column's kind first; --format json gives it as one object. TSV and CSV have a header row; "
        "TSV writes \\, tab and line ends in fields as \\\\, \\t, "
        "\\n and \\r. JSON Lines gives one object per column; a byte that is not UTF-8 is "
        "written as the escape \\udc00 plus the byte. A kind of - (null in JSON) is no kind. "
        "What the reading met (comment lines, an unterminated quote, ragged rows, invalid "
        "UTF-8, over-long fields, fields beyond the 4,096th of a row, records cut to the memory, "
        "capped distinct counts, "
        "a delimiter that leaves one column) follows the table, or goes to standard error "
        "with the other formats. A file or standard input compressed with gzip, bzip2, xz or "
        "zstd is decompressed; a file of another format (a workbook, an archive, Parquet, "
        "JSON, a program, a PDF document, an image) is refused with status 1. Where standard "
        "error is a terminal, or with --progress, it shows the reading: the bytes read of the "
        "file's size, the rows and the time left; Ctrl-C stops the reading there. --quiet "
        "shows nothing.");
}

int RunColumns(const ColumnsOptions& options) {
    if (options.explaining && options.format != "table" && options.format != "json") {
        return UsageError("--explain writes a table, or JSON with --format json",
                          "tarnwick columns");
    }
    const int choices =
        (options.explaining ? 1 : 0) + (options.schema ? 1 : 0) + (options.check.empty() ? 0 : 1);
    if (choices > 1) {
        return UsageError("--explain, --schema and --check exclude each other", "tarnwick columns");
    }
    std::string schema;
    if (!options.check.empty() && !ReadSchema(options.check, schema)) {
        return kExitLibraryFailure;
    }
    KindsModel model;
    Profile profile;
    if (!model.Open(options.kindsFolder) || !profile.Read(model, options)) {
        return kExitLibraryFailure;
    }
    if (options.explaining) {
        return RunExplanation(model, profile, options);
    }
    if (options.schema || !options.check.empty()) {
        return options.schema ? WriteSchema(profile) : CheckSchema(profile, options, schema);
    }
    const std::vector<std::string> notes = {
        ReadingNote(profile.Figures(), profile.Input(), profile.CutRecords(), profile.Rows()),
        DelimiterNote(profile.Figures(), profile.Input())};
    if (options.format == "html") {
        std::string page;
        if (!ReportPage(model, profile, options, notes, page)) {
            return kExitLibraryFailure;
        }
        std::cout << page;
    } else if (options.format == "table") {
        std::cout << TableText(model, profile.Rows()) << '\n'
                  << StatisticsTableText(profile.Rows());
    } else {
        std::cout << (options.format == "json"
                          ? JsonText(model, profile.Rows())
                          : DelimitedText(model, profile.Rows(), options.format == "csv"));
    }
    WriteNotes(notes, options.format == "table");
    const LibraryConsole console(ConsoleChoice{});
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

CommandRun SetUpColumns(CLI::App& command) {
    auto options = std::make_shared<ColumnsOptions>();
    ConfigureColumns(&command, *options);
    // --progress and --quiet are the options every command takes, set up without a variable.
    return [options, &command](const Positionals&) {
        options->progress = command.count("--progress") > 0;
        options->quiet = command.count("--quiet") > 0;
        return RunColumns(*options);
    };
}

}  // namespace tarnwick_tool
