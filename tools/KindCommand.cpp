// tarnwick kind: the likeliest kinds of single values, through the kinds library.
#include <memory>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "Commands.h"
#include "FileArguments.h"
#include "Json.h"
#include "CommandLine.h"
#include "KindsCommands.h"
#include "KindsModel.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {

namespace {

CLI::Validator TopCheck() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::size_t end = 0;
            long value = 0;
            try {
                value = std::stol(text, &end);
            } catch (const std::exception&) {
                end = 0;
            }
            if (end == 0 || end != text.size() || value < 1 ||
                value > std::numeric_limits<int>::max()) {
                return "N must be a whole number of at least 1, not " + text;
            }
            return {};
        },
        "");
}

class Classification {
  public:
    Classification(const KindOptions& options, KindsModel& model, int entries)
        : m_options(options),
          m_model(model),
          m_shown(std::min(options.top, entries)),
          m_kinds(static_cast<std::size_t>(m_shown)),
          m_confidences(static_cast<std::size_t>(m_shown)) {}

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
        std::string value = text;
        if (m_options.keyed) {
            // The value is the last field, so a key may hold tabs of its own.
            const std::size_t tab = text.rfind('\t');
            if (tab == std::string::npos) {
                std::cout.flush();
                std::cerr << "tarnwick: stopped at a line without a tab between key and value: "
                          << text << '\n';
                return false;
            }
            key = text.substr(0, tab);
            value = text.substr(tab + 1);
        }
        int written = m_shown;
        if (TarnwickKindsClassify(m_model.Handle(), value.data(), value.size(), m_kinds.data(),
                                  m_confidences.data(), &written) != 0) {
            return false;
        }
        std::cout << (m_options.format == "json" ? JsonLine(key, value, written)
                                                 : DelimitedLine(key, value, written));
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
            row.Add(m_kinds[i] == TARNWICK_NO_KIND ? "-" : m_model.Id(m_kinds[i]))
                .Add(ExactNumber(m_confidences[i]));
        }
        return row.Take();
    }

    std::string JsonLine(const std::string& key, const std::string& value, int written) {
        std::string line = "{\"key\":" + (m_options.keyed ? JsonExactString(key) : "null") +
                           ",\"value\":" + JsonExactString(value) + ",\"ranking\":[";
        for (int i = 0; i < written; ++i) {
            line += (i == 0 ? "{\"kind\":" : ",{\"kind\":") +
                    (m_kinds[i] == TARNWICK_NO_KIND ? "null"
                                                    : JsonExactString(m_model.Id(m_kinds[i]))) +
                    ",\"confidence\":" + JsonNumber(m_confidences[i]) + '}';
        }
        return line + "]}\n";
    }

    const KindOptions& m_options;
    KindsModel& m_model;
    int m_shown;
    std::vector<int> m_kinds;
    std::vector<double> m_confidences;
};

}  // namespace

void ConfigureKind(CLI::App* command, KindOptions& options) {
    command->description(
        "Rank the likeliest kinds of each value given, or of each line of standard input when "
        "none is given.");
    command->add_option("VALUES", options.values, "Values");
    command->add_option("--top", options.top, "Show the N likeliest kinds (default 3)")
        ->type_name("N")
        ->check(TopCheck());
    command->add_flag("--keyed", options.keyed,
                      "Each value is KEY<TAB>VALUE; the key is printed first");
    command->add_option("--format", options.format, "tsv (the default), csv or json (JSON Lines)")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"tsv", "csv", "json"}));
    AddKindsOptions(command, options.kindsFolder);
    command->footer(
        "Prints a header row, then one row per value: the value, then each kind's id and its "
        "confidence, likeliest first; - (null in JSON) is no kind. An empty line is an empty "
        "value, which has no kind. TSV writes \\, tab and line ends as \\\\, \\t, \\n and \\r; "
        "JSON writes a byte that is not UTF-8 as the escape \\udc00 plus the byte. When a value "
        "begins with -, put -- before the first value.");
}

int RunKind(const KindOptions& options) {
    KindsModel model;
    int count = 0;
    if (!model.Open(options.kindsFolder) || TarnwickKindsCount(model.Handle(), &count) != 0) {
        return kExitLibraryFailure;
    }
    Classification classification(options, model, count + 1);
    classification.PrintHeader();
    bool going = !StandardOutputFailed();
    for (const std::string& value : options.values) {
        if (!going) {
            break;
        }
        going = classification.Take(value);
    }
    if (going && options.values.empty()) {
        LineReader input(kStandardStream, "VALUES");
        std::string line;
        going = input.Open();
        while (going && input.Next(line)) {
            going = classification.Take(line);
        }
        going = going && !input.Failed();
    }
    const LibraryConsole console(ConsoleChoice{});
    const bool written = FinishStandardOutput(console);
    return written && going ? kExitSuccess : kExitLibraryFailure;
}

CommandRun SetUpKind(CLI::App& command) {
    auto options = std::make_shared<KindOptions>();
    ConfigureKind(&command, *options);
    return [options](const Positionals&) { return RunKind(*options); };
}

}  // namespace tarnwick_tool
