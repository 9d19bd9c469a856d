#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Engine.h"
#include "FileArguments.h"
#include "Json.h"

namespace tarnwick_tool {

namespace {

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
        : m_format(options.format), m_top(options.top), m_out(out) {}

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
    std::ostream& m_out;
    std::string m_line;
};

class Analysis {
  public:
    Analysis(const AnalyzeOptions& options, Engine& engine)
        : m_options(options), m_engine(engine), m_printer(options, std::cout) {}

    // False when the run must stop: a string was refused without --skip-errors, or standard
    // output cannot be written.
    bool Take(const std::string& text) {
        Input input;
        input.keyed = m_options.keyed;
        input.results = text;
        if (m_options.keyed) {
            // The test-result string is the last field, so a key may hold tabs of its own.
            const std::size_t tab = text.rfind('\t');
            if (tab == std::string::npos) {
                return Refused("a line without a tab between key and test-result string: " + text);
            }
            input.key = text.substr(0, tab);
            input.results = text.substr(tab + 1);
        }
        if (!m_engine.Analyze(input.results, m_ranking)) {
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
    RankingPrinter m_printer;
    std::vector<RankedState> m_ranking;
    bool m_anyRefused = false;
};

bool IsBlank(const std::string& line) {
    return line.find_first_not_of(" \t\r\f\v") == std::string::npos;
}

}  // namespace

int RunAnalyze(const AnalyzeOptions& options) {
    LibraryConsole console(ConsoleFor(options.common, options.format == "json" ? 2 : 1));
    Engine engine(console);
    const std::string networkPath = InputPath(options.networkFile);
    if (!engine.IsValid() || !engine.InitializeThruFile(networkPath)) {
        return kExitLibraryFailure;
    }
    engine.SetStateCapacity(StateCapacityFor(networkPath));

    Analysis analysis(options, engine);
    bool going = true;
    for (const std::string& results : options.results) {
        if (!(going = analysis.Take(results))) {
            break;
        }
    }
    if (options.results.empty()) {
        LineReader input(kStandardStream);
        std::string line;
        going = input.Open();
        while (going && input.Next(line)) {
            if (!IsBlank(line)) {
                going = analysis.Take(line);
            }
        }
        going = going && !input.Failed();
    }
    const bool written = FinishStandardOutput(console);
    return written && going && !analysis.AnyRefused() ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace tarnwick_tool
