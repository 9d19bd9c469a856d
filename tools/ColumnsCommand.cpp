// tarnwick columns: the kind of each column of a CSV file, with its figures, through the
// kinds library's CSV profile.
#include <climits>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "ColumnExplanation.h"
#include "ColumnsNotes.h"
#include "ColumnsProfile.h"
#include "ColumnsReport.h"
#include "ColumnsSchema.h"
#include "ColumnsStatistics.h"
#include "ColumnsText.h"
#include "CommandLine.h"
#include "Commands.h"
#include "KindsCommands.h"
#include "KindsModel.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {

namespace {

// An empty result tells CLI11 that the text is accepted; other text becomes the error message. The
// parsed character is dropped, as only the verdict matters here.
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
    // The name and limits are captured by copy because the validator is used during parsing, after
    // this function has returned.
    return CLI::Validator(
        [=](std::string& text) -> std::string {
            std::size_t end = 0;
            unsigned long long value = 0;
            try {
                value = std::stoull(text, &end);
            } catch (const std::exception&) {
                // std::stoull throws for text without a number, such as an empty string, and for
                // one too large. An end of 0 marks both as refused, and the test below then stops
                // before it reads text[0].
                end = 0;
            }
            // "12x" is refused because reading stops at 2 of 3 characters. Signs need their own
            // test since std::stoull takes them: "-1" would wrap round to ULLONG_MAX and pass a
            // check that has no upper limit.
            if (end == 0 || end != text.size() || text[0] == '-' || text[0] == '+' ||
                value < lowest || value > highest) {
                // For --memory 0 this reads "MB must be a whole number from 1 to 1048576, not 0";
                // for --sample 0 it reads "N must be a whole number of at least 1, not 0".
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

// The upper limit is 1048576 MiB, which is 1 TiB.
CLI::Validator MemoryCheck() {
    return CountCheck("MB", 1, 1ULL << 20);
}

// Serves --sample and --threads, both of which refuse 0; leaving the option out is the way to ask
// for the default.
CLI::Validator RowCountCheck() {
    return CountCheck("N", 1, ULLONG_MAX);
}

}  // namespace

// Binds the options to the fields of the given ColumnsOptions by reference, so that object must
// still exist when the command line is parsed. The checks refuse bad values at parsing, before
// RunColumns starts.
void ConfigureColumns(CLI::App* command, ColumnsOptions& options) {
    command->description(
        "Name the kind of values each column of the CSV file FILE holds (or no kind), with the "
        "share of values that agree, a confidence, the value counts, the two runners-up and "
        "three example values.");
    command->add_option("FILE", options.file, "CSV file (- for standard input)")->required();
    // RunColumns depends on this list: it tests for the other formats by name and treats what is
    // left as html. A format added here needs a branch there.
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
    // RowCountCheck would not do here, as it refuses 0, a sensible number of lines to skip.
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
    // The 65,536 in the help text is the same bound as kKeptDistinct in ColumnExplanation.cpp;
    // keep the two in step.
    command
        ->add_option("--memory", options.memory,
                     "Keep the reading and the columns' distinct values within MB MiB (the "
                     "default: 64) whatever the width; a column whose distinct values need "
                     "more than its share gets estimated figures, as past 65,536 distinct values")
        ->type_name("MB")
        ->check(MemoryCheck());
    // The callback records that the option was given at all. An empty COLUMN can be meant, for a
    // column with an empty header, so testing options.explain for emptiness would not tell it from
    // a missing option.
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
    // There is no separate flag for this option: RunColumns takes an empty options.check to mean
    // that no check was asked for.
    command
        ->add_option("--check", options.check,
                     "Check the columns against the Table Schema in file SCHEMA: name each "
                     "column whose kind, presence or constraint no longer holds, with status 1")
        ->type_name("SCHEMA");
    AddKindsOptions(command, options.kindsFolder);
    // The "up to 10 values" repeats kDisagreeing in ColumnExplanation.cpp and must change with it.
    // Backslashes are doubled for C++, so the four in the source print as two.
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

namespace {

// The notes after what was written, and standard output flushed.
int Finish(const std::vector<std::string>& notes, bool table) {
    // The notes are written before standard output is finished, so that a failure to write them
    // there also shows in the exit status.
    WriteNotes(notes, table);
    const LibraryConsole console(ConsoleChoice{});
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

// JSON, TSV or CSV lines, each column's written as it is read and then let go.
int WriteColumnLines(const KindsModel& model, Profile& profile, const std::string& format) {
    const bool json = format == "json";
    if (!json) {
        // Written before the first column is read, so a file without columns still gives a header
        // line. If the reading fails later, what was written stays and the exit status reports the
        // failure.
        std::cout << ColumnsDelimitedHeader(format == "csv");
    }
    const bool read = profile.EachRow([&](const ColumnRow& row) {
        std::cout << (json ? ColumnJsonLine(model, row)
                           : ColumnDelimitedLine(model, row, format == "csv"));
        return true;
    });
    // The notes are gathered only after EachRow has returned, since they tell what the whole
    // reading met.
    return read ? Finish(ProfileNotes(profile), false) : kExitLibraryFailure;
}

// The tables take each column's row as it is read, cut to what they show.
int WriteColumnTables(const KindsModel& model, Profile& profile) {
    // Nothing is printed until each column has been added, so a failed reading leaves no partial
    // table, unlike the line formats.
    ColumnTables tables(model);
    if (!profile.EachRow([&](const ColumnRow& row) {
            tables.Add(row);
            return true;
        })) {
        return kExitLibraryFailure;
    }
    std::cout << tables.Text();
    return Finish(ProfileNotes(profile), true);
}

}  // namespace

// Settles usage errors first, then reads the schema, opens the model and reads the profile, each
// step only if the one before succeeded. Plain reports take the columns one at a time, while
// --explain, --schema and --check first have all the rows read.
int RunColumns(const ColumnsOptions& options) {
    if (options.explaining && options.format != "table" && options.format != "json") {
        return UsageError("--explain writes a table, or JSON with --format json",
                          "tarnwick columns");
    }
    // Counts how many of the three were asked for: --explain together with --schema gives 2 and is
    // refused, while 0 means the plain report.
    const int choices =
        (options.explaining ? 1 : 0) + (options.schema ? 1 : 0) + (options.check.empty() ? 0 : 1);
    if (choices > 1) {
        return UsageError("--explain, --schema and --check exclude each other", "tarnwick columns");
    }
    std::string schema;
    // Read before the CSV file, so that an unreadable schema ends the command without the wait for
    // profiling.
    if (!options.check.empty() && !ReadSchema(options.check, schema)) {
        return kExitLibraryFailure;
    }
    // Declared before the profile, so it is destroyed after it; the profile is read with this
    // model.
    KindsModel model;
    Profile profile;
    // The || keeps Read from running with a model that failed to open.
    if (!model.Open(options.kindsFolder) || !profile.Read(model, options)) {
        return kExitLibraryFailure;
    }
    const bool lines =
        options.format == "json" || options.format == "tsv" || options.format == "csv";
    if (!options.explaining && !options.schema && options.check.empty()) {
        if (lines) {
            return WriteColumnLines(model, profile, options.format);
        }
        if (options.format == "table") {
            return WriteColumnTables(model, profile);
        }
        // Only html gets here, as the other accepted formats have returned above. Its notes go the
        // way of the line formats, not under a table.
        return ReportPage(model, profile, options, std::cout) ? Finish(ProfileNotes(profile), false)
                                                              : kExitLibraryFailure;
    }
    // RunExplanation looks its column up in profile.Rows(), so the rows have to be read in full
    // before it runs.
    if (!profile.ReadRows()) {
        return kExitLibraryFailure;
    }
    if (options.explaining) {
        return RunExplanation(model, profile, options);
    }
    return options.schema ? WriteSchema(profile) : CheckSchema(profile, options, schema);
}

CommandRun SetUpColumns(CLI::App& command) {
    // Shared because the options must outlive this function: the parser writes into them through
    // the references bound below, and the returned closure reads them when the command runs. The
    // closure's copy of the pointer keeps them alive.
    auto options = std::make_shared<ColumnsOptions>();
    ConfigureColumns(&command, *options);
    // --progress and --quiet are the options every command takes, set up without a variable.
    return [options, &command](const Positionals&) {
        // The counts are known only after parsing, so they are taken inside the closure and not
        // during set-up. The command is captured by reference and must still exist when the
        // closure is called.
        options->progress = command.count("--progress") > 0;
        options->quiet = command.count("--quiet") > 0;
        return RunColumns(*options);
    };
}

}  // namespace tarnwick_tool
