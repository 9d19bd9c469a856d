// tarnwick kind: the likeliest kinds of single values, through the kinds library.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <limits>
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

// A line's key and value: with --keyed the value is the last field, so a key may hold tabs
// of its own. False, with the message, for a keyed line without a tab.
bool SplitKeyed(const KindOptions& options, const std::string& text, std::string& key,
                std::string& value) {
    if (!options.keyed) {
        value = text;
        return true;
    }
    const std::size_t tab = text.rfind('\t');
    if (tab == std::string::npos) {
        std::cout.flush();
        std::cerr << "tarnwick: stopped at a line without a tab between key and value: " << text
                  << '\n';
        return false;
    }
    key = text.substr(0, tab);
    value = text.substr(tab + 1);
    return true;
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
        std::string value;
        if (!SplitKeyed(m_options, text, key, value)) {
            return false;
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

// A weight as the text shows it: exact zero as 0, others signed with three decimals.
std::string WeightText(double weight) {
    if (weight == 0) {
        return "0";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.3f", weight);
    return text;
}

// The against of an explanation of each value's winner against its runner-up.
constexpr int kRunnerUp = TARNWICK_NO_KIND - 1;

std::string Fixed(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", number);
    return text;
}

// Why each value got its kind: its test results, and each test's weight for the winning kind
// against the runner-up (or against the kind asked for), largest first.
class Explanation {
  public:
    Explanation(const KindOptions& options, KindsModel& model, int entries, int against)
        : m_options(options),
          m_model(model),
          m_against(against),
          m_kinds(static_cast<std::size_t>(entries)),
          m_confidences(static_cast<std::size_t>(entries)) {}

    // False when the run must stop, as Classification::Take.
    bool Take(const std::string& text) {
        std::string key;
        std::string value;
        if (!SplitKeyed(m_options, text, key, value)) {
            return false;
        }
        if (!Weigh(value)) {
            return false;
        }
        std::cout << (m_options.format == "json" ? JsonLine(key, value) : TextBlock(key, value));
        m_first = false;
        return !StandardOutputFailed();
    }

  private:
    bool Weigh(const std::string& value) {
        int written = static_cast<int>(m_kinds.size());
        const char* results = nullptr;
        int tests = 0;
        if (TarnwickKindsClassify(m_model.Handle(), value.data(), value.size(), m_kinds.data(),
                                  m_confidences.data(), &written) != 0 ||
            TarnwickKindsResults(m_model.Handle(), value.data(), value.size(), &results) != 0 ||
            TarnwickKindsTestCount(m_model.Handle(), &tests) != 0) {
            return false;
        }
        m_results = results;
        // The likeliest kind other than the one asked for; without one, the runner-up.
        int place = 0;
        if (m_against != kRunnerUp) {
            place = m_kinds[0] == m_against ? 1 : 0;
        }
        m_kind = m_kinds[static_cast<std::size_t>(place)];
        m_kindConfidence = m_confidences[static_cast<std::size_t>(place)];
        int other = 1;
        if (m_against != kRunnerUp) {
            other = static_cast<int>(
                std::find(m_kinds.begin(), m_kinds.begin() + written, m_against) - m_kinds.begin());
        }
        m_other = m_kinds[static_cast<std::size_t>(other)];
        m_otherConfidence = m_confidences[static_cast<std::size_t>(other)];
        m_weights.resize(static_cast<std::size_t>(tests));
        int weighed = tests;
        if (TarnwickKindsExplain(m_model.Handle(), value.data(), value.size(), m_kind, m_other,
                                 m_weights.data(), &weighed) != 0) {
            return false;
        }
        m_weights.resize(static_cast<std::size_t>(weighed));
        m_names.clear();
        for (const TarnwickKindsWeight& weight : m_weights) {
            const char* name = nullptr;
            if (TarnwickKindsTest(m_model.Handle(), weight.test, &name) != 0) {
                return false;
            }
            m_names.emplace_back(name);
        }
        return true;
    }

    std::string KindText(int kind) const {
        return kind == TARNWICK_NO_KIND ? "- (no kind)" : m_model.Id(kind);
    }

    std::string RulesText(int rules) const {
        switch (rules) {
            case 1:
                return "rules out " + KindText(m_kind);
            case 2:
                return "rules out " + KindText(m_other);
            case 3:
                return "rules out both";
            default:
                return {};
        }
    }

    std::string TextBlock(const std::string& key, const std::string& value) const {
        std::string text = m_first ? "" : "\n";
        if (m_options.keyed) {
            text += "Key: " + key + '\n';
        }
        text += "Value: " + value + '\n';
        text += "Test results: " + m_results + '\n';
        text += "Kind: " + KindText(m_kind) + " (confidence " + Fixed(m_kindConfidence) +
                ") against " + KindText(m_other) + " (" + Fixed(m_otherConfidence) + ")\n";
        if (m_weights.empty()) {
            return text + "An empty value has no tests to weigh.\n";
        }
        std::size_t width = std::string("weight").size();
        for (const TarnwickKindsWeight& weight : m_weights) {
            width = std::max(width, WeightText(weight.weight).size());
        }
        std::size_t nameWidth = std::string("test").size();
        for (const std::string& name : m_names) {
            nameWidth = std::max(nameWidth, Utf8Width(name));
        }
        text += '\n' + std::string(width - 6, ' ') + "weight  state  test" + '\n';
        for (std::size_t i = 0; i < m_weights.size(); ++i) {
            const std::string weight = WeightText(m_weights[i].weight);
            const std::string rules = RulesText(m_weights[i].rules);
            std::string line = std::string(width - weight.size(), ' ') + weight + "  " +
                               m_weights[i].state + "      " + m_names[i];
            if (!rules.empty()) {
                line += std::string(nameWidth - Utf8Width(m_names[i]), ' ') + "  " + rules;
            }
            text += line + '\n';
        }
        return text;
    }

    static std::size_t Utf8Width(const std::string& text) {
        std::size_t characters = 0;
        for (unsigned char c : text) {
            characters += (c & 0xC0) != 0x80 ? 1 : 0;
        }
        return characters;
    }

    std::string JsonKind(int kind) const {
        return kind == TARNWICK_NO_KIND ? "null" : JsonExactString(m_model.Id(kind));
    }

    std::string JsonLine(const std::string& key, const std::string& value) const {
        std::string line =
            "{\"key\":" + (m_options.keyed ? JsonExactString(key) : "null") +
            ",\"value\":" + JsonExactString(value) + ",\"results\":" + JsonString(m_results) +
            ",\"kind\":" + JsonKind(m_kind) + ",\"confidence\":" + JsonNumber(m_kindConfidence) +
            ",\"against\":" + JsonKind(m_other) +
            ",\"against_confidence\":" + JsonNumber(m_otherConfidence) + ",\"tests\":[";
        for (std::size_t i = 0; i < m_weights.size(); ++i) {
            const TarnwickKindsWeight& weight = m_weights[i];
            std::string ruled;
            if ((weight.rules & 1) != 0) {
                ruled = JsonKind(m_kind);
            }
            if ((weight.rules & 2) != 0) {
                ruled += (ruled.empty() ? "" : ",") + JsonKind(m_other);
            }
            line += (i == 0 ? "{" : ",{") + std::string("\"test\":") + std::to_string(weight.test) +
                    ",\"name\":" + JsonString(m_names[i]) +
                    ",\"state\":" + JsonString(std::string(1, weight.state)) +
                    ",\"weight\":" + JsonNumber(weight.weight) + ",\"rules_out\":[" + ruled + "]}";
        }
        return line + "]}\n";
    }

    const KindOptions& m_options;
    KindsModel& m_model;
    int m_against;
    std::vector<int> m_kinds;
    std::vector<double> m_confidences;
    std::string m_results;
    int m_kind = TARNWICK_NO_KIND;
    int m_other = TARNWICK_NO_KIND;
    double m_kindConfidence = 0;
    double m_otherConfidence = 0;
    std::vector<TarnwickKindsWeight> m_weights;
    std::vector<std::string> m_names;
    bool m_first = true;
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
    Classification classification(options, model, count + 1);
    Explanation explanation(options, model, count + 1, against);
    const std::function<bool(const std::string&)> take = [&](const std::string& value) {
        return options.explain ? explanation.Take(value) : classification.Take(value);
    };
    if (!options.explain) {
        classification.PrintHeader();
    }
    bool going = !StandardOutputFailed();
    for (const std::string& value : options.values) {
        if (!going) {
            break;
        }
        going = take(value);
    }
    if (going && options.values.empty()) {
        LineReader input(kStandardStream, "VALUES");
        std::string line;
        going = input.Open();
        while (going && input.Next(line)) {
            going = take(line);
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
    return [options, &command](const Positionals&) {
        options->formatGiven = command.count("--format") > 0;
        return RunKind(*options);
    };
}

}  // namespace tarnwick_tool
