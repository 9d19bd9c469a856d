#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "Engine.h"
#include "FileArguments.h"
#include "FileChecks.h"
#include "Hints.h"
#include "Json.h"

namespace tarnwick_tool {

namespace {

struct AnalyzeOptions {
    CommonOptions common;
    std::string networkFile;
    std::vector<std::string> results;  // "-" before "--", or none: standard input's lines
    int top = 0;                       // 0: show every state
    bool keyed = false;                // each string is KEY<TAB>RESULTS
    std::string format = "tsv";        // tsv, csv or json (JSON Lines)
    bool skipErrors = false;
    bool header = false;
    bool noHeader = false;
};

// Used when the network file's size cannot be known (a pipe, a device).
constexpr std::size_t kFallbackStateCapacity = 65536;

// Every hypothesis state after the first needs a comma in the definition text, so the file's
// size and one more bound the number of states.
std::size_t StateCapacityFor(const std::string& networkFile) {
    std::error_code error;
    const auto size = std::filesystem::file_size(networkFile, error);
    if (error) {
        return kFallbackStateCapacity;
    }
    return static_cast<std::size_t>(size) + 1;
}

// One string to analyse, with the key it travels with under --keyed.
struct Input {
    bool keyed = false;
    std::string key;
    std::string results;
};

std::string ConfidenceText(double confidence) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", confidence);
    return text;
}

// A state named by the empty text has no letter: its field stays empty.
std::string LetterText(char letter) {
    return letter == '\0' ? std::string() : std::string(1, letter);
}

// A CSV field, quoted when it holds a comma, a quote or a line end.
std::string CsvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

class RankingPrinter {
  public:
    RankingPrinter(const AnalyzeOptions& options, std::ostream& out)
        : m_format(options.format),
          m_top(options.top),
          m_header(options.format == "csv" ? !options.noHeader : options.header),
          m_out(out) {}

    void Print(const Input& input, const std::vector<RankedState>& ranking) {
        std::size_t shown = ranking.size();
        if (m_top > 0 && static_cast<std::size_t>(m_top) < shown) {
            shown = static_cast<std::size_t>(m_top);
        }
        if (m_format == "json") {
            PrintJson(input, ranking, shown);
            return;
        }
        // One line is built in a buffer kept between strings and written at once.
        const bool csv = m_format == "csv";
        const auto field = [&](const std::string& text, bool first) {
            if (!first) {
                m_line += csv ? ',' : '\t';
            }
            m_line += csv ? CsvField(text) : text;
        };
        m_line.clear();
        if (m_header) {
            // The columns of the first line, which has as many states as every other.
            m_header = false;
            if (input.keyed) {
                field("key", true);
            }
            field("results", !input.keyed);
            for (std::size_t i = 1; i <= shown; ++i) {
                field("state" + std::to_string(i), false);
                field("confidence" + std::to_string(i), false);
            }
            m_line += '\n';
        }
        if (input.keyed) {
            field(input.key, true);
        }
        field(input.results, !input.keyed);
        for (std::size_t i = 0; i < shown; ++i) {
            field(LetterText(ranking[i].letter), false);
            field(ConfidenceText(ranking[i].confidence), false);
        }
        m_line += '\n';
        m_out << m_line;
    }

  private:
    void PrintJson(const Input& input, const std::vector<RankedState>& ranking, std::size_t shown) {
        m_out << "{\"key\":" << (input.keyed ? JsonString(input.key) : "null")
              << ",\"results\":" << JsonString(input.results) << ",\"ranking\":[";
        for (std::size_t i = 0; i < shown; ++i) {
            m_out << (i == 0 ? "" : ",")
                  << "{\"state\":" << JsonString(LetterText(ranking[i].letter))
                  << ",\"confidence\":" << JsonNumber(ranking[i].confidence) << '}';
        }
        m_out << "]}\n";
    }

    const std::string& m_format;
    int m_top;
    bool m_header;
    std::ostream& m_out;
    std::string m_line;
};

// The key of a keyed string as the output format can carry it; the reason when it cannot.
std::string KeyProblem(const std::string& format, const std::string& key) {
    if (format == "json" && !IsUtf8(key)) {
        // Read as Latin-1 it could not be told from another key.
        return "the key is not valid UTF-8, which JSON output cannot carry";
    }
    if (format == "tsv" && key.find_first_of("\t\r\n") != std::string::npos) {
        return "the key holds a tab, CR or LF, which TSV output cannot carry (--format csv or "
               "json can)";
    }
    return std::string();
}

class Analysis {
  public:
    Analysis(const AnalyzeOptions& options, Engine& engine)
        : m_options(options), m_engine(engine), m_printer(options, std::cout) {}

    // False when the run must stop: a string was refused without --skip-errors, or standard
    // output cannot be written. The string's place is its line number in standard input, or
    // with argument the number of its RESULTS argument, put into words only for a message.
    bool Take(const std::string& text, long place, bool argument) {
        const auto where = [&] {
            return argument ? "RESULTS argument " + std::to_string(place)
                            : "line " + std::to_string(place) + " of standard input";
        };
        Input input;
        input.keyed = m_options.keyed;
        input.results = text;
        if (text.find('\0') != std::string::npos) {
            return Refused(where() + ": it holds a NUL byte");
        }
        if (m_options.keyed) {
            // The test-result string is the last field, so a key may hold tabs of its own.
            const std::size_t tab = text.rfind('\t');
            if (tab == std::string::npos) {
                return Refused("a line without a tab between key and test-result string: " + text);
            }
            input.key = text.substr(0, tab);
            input.results = text.substr(tab + 1);
            const std::string problem = KeyProblem(m_options.format, input.key);
            if (!problem.empty()) {
                return Refused(where() + ": " + problem);
            }
        }
        if (!m_engine.Analyze(input.results, m_ranking)) {
            // The network file is read for a hint only once the library has refused a string.
            if (!m_network) {
                m_network = OutlineOf(m_options.networkFile);
            }
            const std::string hint = HintForAnalysis(*m_network, input.results);
            if (!hint.empty() && m_hinted.insert(hint).second) {
                std::cerr << "tarnwick: " << hint << '\n';
            }
            std::string what = "the test-result string: " + input.results;
            if (input.keyed) {
                what += " (key: " + input.key + ")";
            }
            return Refused(what);
        }
        m_printer.Print(input, m_ranking);
        return !StandardOutputFailed();
    }

    bool AnyRefused() const { return m_anyRefused; }

  private:
    bool Refused(const std::string& what) {
        m_anyRefused = true;
        std::cout.flush();
        std::cerr << "tarnwick: " << (m_options.skipErrors ? "skipped " : "stopped at ") << what
                  << '\n';
        return m_options.skipErrors && !StandardOutputFailed();
    }

    const AnalyzeOptions& m_options;
    Engine& m_engine;
    std::optional<NetworkOutline> m_network;
    RankingPrinter m_printer;
    std::vector<RankedState> m_ranking;
    std::set<std::string> m_hinted;
    bool m_anyRefused = false;
};

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

// Every line of standard input, blank ones skipped; false when the run must stop.
bool TakeStandardInput(Analysis& analysis) {
    LineReader input(kStandardStream, "RESULTS");
    std::string line;
    bool going = input.Open();
    while (going && input.Next(line)) {
        if (!IsBlank(line)) {
            going = analysis.Take(line, input.LineNumber(), false);
        }
    }
    return going && !input.Failed();
}

// Whether the i-th RESULTS word stands for standard input: a "-" that did not follow "--".
bool ReadsStandardInput(const AnalyzeOptions& options, const Positionals& positionals,
                        std::size_t i) {
    return options.results[i] == kStandardStream && !positionals.AfterMark(i + 1);
}

int RunAnalyze(const AnalyzeOptions& options, const Positionals& positionals) {
    bool anyStandardInput = options.results.empty();
    for (std::size_t i = 0; i < options.results.size(); ++i) {
        anyStandardInput = anyStandardInput || ReadsStandardInput(options, positionals, i);
    }
    if (options.networkFile == kStandardStream && anyStandardInput) {
        return UsageError(
            options.results.empty()
                ? "NETWORK is - (standard input), so the test-result strings must be arguments"
                : "NETWORK and RESULTS cannot both be - (standard input)",
            "tarnwick analyze");
    }
    std::vector<FileArgument> inputs = {{"NETWORK", options.networkFile}};
    if (anyStandardInput) {
        inputs.push_back({"RESULTS", kStandardStream});
    }
    if (!CheckFiles(inputs)) {
        return kExitLibraryFailure;
    }
    LibraryConsole console(ConsoleFor(options.common, options.format == "json" ? 2 : 1));
    Engine engine(console);
    const std::string networkPath = InputPath(options.networkFile);
    if (!engine.IsValid()) {
        return kExitLibraryFailure;
    }
    if (!engine.InitializeThruFile(networkPath)) {
        HintAfterLoading("NETWORK", options.networkFile, "network");
        return kExitLibraryFailure;
    }
    engine.SetStateCapacity(StateCapacityFor(networkPath));

    Analysis analysis(options, engine);
    bool going = true;
    for (std::size_t i = 0; going && i < options.results.size(); ++i) {
        going = ReadsStandardInput(options, positionals, i)
                    ? TakeStandardInput(analysis)
                    : analysis.Take(options.results[i], static_cast<long>(i + 1), true);
    }
    if (options.results.empty()) {
        going = TakeStandardInput(analysis);
    }
    const bool written = FinishStandardOutput(console);
    return written && going && !analysis.AnyRefused() ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace

CommandRun SetUpAnalyze(CLI::App& command) {
    auto options = std::make_shared<AnalyzeOptions>();
    command.description(
        "Rank the hypothesis states for each test-result string given, or for each line of "
        "standard input when none is given or one is - (blank lines are skipped).");
    command.footer(
        "Prints one line per string: the string, then each state's letter and its confidence, "
        "most confident first, all separated by tabs (with --keyed, the key comes first). When "
        "a test-result string begins with - (its first test not observed), put -- before the "
        "first test-result string; after --, a lone - is a string too. NETWORK may be - "
        "(standard input) when the strings are given as arguments.");
    command.add_option("NETWORK", options->networkFile, "Network definition or trained file")
        ->required();
    command.add_option("RESULTS", options->results, "Test-result strings (- for standard input)");
    command.add_option("--top", options->top, "Show only the N most confident states")
        ->type_name("N")
        ->check(WholeNumber(1, "N"));
    command.add_flag("--keyed", options->keyed,
                     "Each string is KEY<TAB>RESULTS; the key is printed first");
    AddFormat(command, options->format, "tsv (the default), csv or json (JSON Lines)",
              {"tsv", "csv", "json"});
    CLI::Option* header =
        command.add_flag("--header", options->header, "Start TSV output with a line of names");
    command
        .add_flag("--no-header", options->noHeader,
                  "Leave out the line of names that starts CSV output")
        ->excludes(header);
    command.add_flag("--skip-errors", options->skipErrors,
                     "Report a refused string on standard error and go on (status 1 at the "
                     "end)");
    AddCommonOptions(command, options->common);
    return [options](const Positionals& positionals) { return RunAnalyze(*options, positionals); };
}

}  // namespace tarnwick_tool
