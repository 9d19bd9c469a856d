// tarnwick kind: the likeliest kinds of single values, through the kinds library.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FileArguments.h"
#include "Json.h"
#include "KindsCommands.h"
#include "KindsModel.h"
#include "LibraryConsole.h"
#include "ValueExplanation.h"

namespace tarnwick_tool {

namespace {

// Ranks one value per call of Take and prints it as a row or a JSON line. The two result buffers
// are sized once and overwritten by each call, so a line must be built before the next value is
// classified.
class Classification {
  public:
    // entries counts the model's kinds and no kind as one more. With --top 3 and 11 entries, 3 are
    // shown; with --top 50, all 11. m_shown must stay declared before the two vectors, because
    // members are initialized in the order of declaration and both take their size from it.
    Classification(const KindOptions& options, KindsModel& model, int entries)
        : m_options(options),
          m_model(model),
          m_shown(std::min(options.top, entries)),
          m_kinds(static_cast<std::size_t>(m_shown)),
          m_confidences(static_cast<std::size_t>(m_shown)) {}

    // JSON Lines needs no header, as each object names its own fields. The columns follow the
    // order in which DelimitedLine adds them: the key if keyed, the value, then pairs of kind and
    // confidence.
    void PrintHeader() {
        if (m_options.format == "json") {
            return;
        }
        DelimitedRow row(m_options.format == "csv");
        if (m_options.keyed) {
            row.Add("key");
        }
        row.Add("value");
        for (int i = 1; i <= m_shown; ++i) {
            row.Add("kind_" + std::to_string(i)).Add("confidence_" + std::to_string(i));
        }
        std::cout << row.Take();
    }

    // False when the run must stop: a keyed line without a key, a failed call or a failed
    // write to standard output.
    bool Take(const std::string& text) {
        std::string key;
        std::string value;
        if (!SplitKeyed(m_options, text, key, value)) {
            return false;
        }
        // Goes in as the room in both buffers; after the call it is the number of entries the line
        // is built from.
        int written = m_shown;
        if (TarnwickKindsClassify(m_model.Handle(), value.data(), value.size(), m_kinds.data(),
                                  m_confidences.data(), &written) != 0) {
            return false;
        }
        std::cout << (m_options.format == "json" ? JsonLine(key, value, written)
                                                 : DelimitedLine(key, value, written));
        // Checked after each value, so that a long input stops soon after its output can no longer
        // be written.
        return !StandardOutputFailed();
    }

  private:
    std::string DelimitedLine(const std::string& key, const std::string& value, int written) {
        DelimitedRow row(m_options.format == "csv");
        if (m_options.keyed) {
            row.Add(key);
        }
        row.Add(value);
        for (int i = 0; i < written; ++i) {
            // The test for no kind must come before the look-up of the id, so that the column
            // holds the same - that --against accepts.
            row.Add(m_kinds[i] == TARNWICK_NO_KIND ? "-" : m_model.Id(m_kinds[i]))
                .Add(ExactNumber(m_confidences[i]));
        }
        return row.Take();
    }

    std::string JsonLine(const std::string& key, const std::string& value, int written) {
        // The key field is present even without --keyed, as null, so that the objects have the
        // same shape in both modes. A value DE gives {"key":null,"value":"DE","ranking":[...]}.
        std::string line = "{\"key\":" + (m_options.keyed ? JsonExactString(key) : "null") +
                           ",\"value\":" + JsonExactString(value) + ",\"ranking\":[";
        for (int i = 0; i < written; ++i) {
            // The inner conditional is a std::string because one of its branches is, and that is
            // what allows + after the literal before it.
            line += (i == 0 ? "{\"kind\":" : ",{\"kind\":") +
                    (m_kinds[i] == TARNWICK_NO_KIND ? "null"
                                                    : JsonExactString(m_model.Id(m_kinds[i]))) +
                    ",\"confidence\":" + JsonNumber(m_confidences[i]) + '}';
        }
        return line + "]}\n";
    }

    // Options and model are held by reference, so both must outlive this object; in RunKind they
    // do.
    const KindOptions& m_options;
    KindsModel& m_model;
    int m_shown;
    std::vector<int> m_kinds;
    std::vector<double> m_confidences;
};

}  // namespace

// The options are bound by reference and filled when the command line is parsed, so the object
// passed here must still exist then.
void ConfigureKind(CLI::App* command, KindOptions& options) {
    command->description(
        "Rank the likeliest kinds of each value given, or of each line of standard input when "
        "none is given.");
    command->add_option("VALUES", options.values, "Values");
    command->add_option("--top", options.top, "Show the N likeliest kinds (default 3)")
        ->type_name("N")
        ->check(WholeNumber(1, "N"));
    command->add_flag("--keyed", options.keyed,
                      "Each value is KEY<TAB>VALUE; the key is printed first");
    command->add_option("--format", options.format, "tsv (the default), csv or json (JSON Lines)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"tsv", "csv", "json"}));
    command->add_flag("--explain", options.explain,
                      "Explain each value's kind: its test results, and each test's weight "
                      "for the kind against the runner-up, largest first");
    command
        ->add_option("--against", options.against,
                     "With --explain, weigh the likeliest kind other than ID against ID "
                     "(- or none: no kind)")
        ->type_name("ID");
    AddKindsOptions(command, options.kindsFolder);
    command->footer(
        "With --explain, each value gets its test results, its kind and the other kind with "
        "their confidences, then every test with its name, the value's state and its weight: "
        "the natural log of the ratio of the two kinds' probabilities of that state (positive "
        "for the kind), largest first; a test that rules a kind out says so. --format json "
        "gives one object per value. Otherwise, it prints a header row, then one row per value: "
        "the value, then each kind's id and its "
        "confidence, likeliest first; - (null in JSON) is no kind. An empty line is an empty "
        "value, which has no kind. TSV writes \\, tab and line ends as \\\\, \\t, \\n and \\r; "
        "JSON writes a byte that is not UTF-8 as the escape \\udc00 plus the byte. When a value "
        "begins with -, put -- before the first value.");
}

// The kind --against names: TARNWICK_NO_KIND for - or none, kRunnerUp without it; false,
// after a usage error, when the model has no such kind.
bool AgainstKind(const KindOptions& options, const KindsModel& model, int& against) {
    against = kRunnerUp;
    if (options.against.empty()) {
        return true;
    }
    if (options.against == "-" || options.against == "none") {
        against = TARNWICK_NO_KIND;
        return true;
    }
    // Both spellings of no kind were settled above, so TARNWICK_NO_KIND from this call can only
    // mean that the id was not found. A nonzero return is a failed call instead, and gets no usage
    // error here.
    if (TarnwickKindsFind(model.Handle(), options.against.c_str(), &against) != 0) {
        return false;
    }
    if (against == TARNWICK_NO_KIND) {
        UsageError("--against: the model has no kind " + options.against, "tarnwick kind",
                   "- or none is no kind");
        return false;
    }
    return true;
}

int RunKind(const KindOptions& options) {
    if (!options.explain && !options.against.empty()) {
        return UsageError("--against goes with --explain", "tarnwick kind");
    }
    // formatGiven tells a tsv that was asked for from the default one: --explain alone passes,
    // while --explain --format tsv is refused. These checks come before the model is opened, so a
    // wrong command line costs no loading.
    if (options.explain && options.formatGiven && options.format != "json") {
        return UsageError("--explain writes text, or JSON Lines with --format json",
                          "tarnwick kind");
    }
    KindsModel model;
    int count = 0;
    if (!model.Open(options.kindsFolder) || TarnwickKindsCount(model.Handle(), &count) != 0) {
        return kExitLibraryFailure;
    }
    int against = kRunnerUp;
    if (options.explain && !AgainstKind(options, model, against)) {
        return options.against.empty() ? kExitLibraryFailure : kExitUsage;
    }
    // No kind can be ranked too, hence one entry more than the model has kinds. Both objects are
    // made, but take sends every value to just one of them, as --explain decides.
    Classification classification(options, model, count + 1);
    Explanation explanation(options, model, count + 1, against);
    const std::function<bool(const std::string&)> take = [&](const std::string& value) {
        return options.explain ? explanation.Take(value) : classification.Take(value);
    };
    // Printed before any value is read, so an empty input still gives a header row.
    if (!options.explain) {
        classification.PrintHeader();
    }
    // The header may already have failed to be written; then no value is taken.
    bool going = !StandardOutputFailed();
    for (const std::string& value : options.values) {
        if (!going) {
            break;
        }
        going = take(value);
    }
    // Standard input is read only when the command line gave no value. Next returns false at the
    // end of the input, and Failed then tells whether a read error was the cause, so that a
    // cut-off input does not count as success.
    if (going && options.values.empty()) {
        LineReader input(kStandardStream, "VALUES");
        std::string line;
        going = input.Open();
        while (going && input.Next(line)) {
            going = take(line);
        }
        going = going && !input.Failed();
    }
    // Standard output is finished even after a value failed, and the run succeeds only if both
    // went well.
    const LibraryConsole console(ConsoleChoice{});
    const bool written = FinishStandardOutput(console);
    return written && going ? kExitSuccess : kExitLibraryFailure;
}

// The returned function shares ownership of the options, which keeps them alive from the set-up
// through parsing to the run. It holds command by reference, so the command must still exist when
// it is called. Whether --format was given is asked there and not here, because nothing has been
// parsed yet at this point.
CommandRun SetUpKind(CLI::App& command) {
    auto options = std::make_shared<KindOptions>();
    ConfigureKind(&command, *options);
    return [options, &command](const Positionals&) {
        options->formatGiven = command.count("--format") > 0;
        return RunKind(*options);
    };
}

}  // namespace tarnwick_tool
