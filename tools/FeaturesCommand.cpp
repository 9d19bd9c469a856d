// The tests of a trained network ranked by how well they separate the hypothesis states, from
// the DP and CP sections that training appends to the trained file.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FileArguments.h"
#include "FileChecks.h"
#include "Json.h"
#include "Report.h"

namespace tarnwick_tool {

namespace {

// The state of one run of the command, filled while the command line is parsed and read by
// RunFeatures afterwards.
struct FeaturesOptions {
    CommonOptions common;
    std::string networkFile;
    std::string format = "text";
};

// These are compared with whole lines, so a heading with anything before or after it opens no
// section. A CR at the line end does no harm, as LineReader has dropped it.
const std::string kDpHeading = "#\tDP values:";
const std::string kCpHeading = "#\tCP values:";
const std::string kUnderline = "#\t-----------";

// Both figures stay text so that the table prints them digit for digit; Figure turns them into
// numbers for sorting and for JSON.
struct TestFigures {
    std::string tag;
    std::string label;
    std::string dp;  // as the trained file writes it
    std::string cp;
};

// One figure line of a section: "#\t" value "\t" tag "\t" label.
bool ParseFigureLine(const std::string& line, std::string& value, std::string& tag,
                     std::string& label) {
    if (line.compare(0, 2, "#\t") != 0) {
        return false;
    }
    const std::size_t first = line.find('\t', 2);
    // The guard matters because npos + 1 wraps to 0 and would start the search again at the front
    // of the line.
    const std::size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) {
        return false;
    }
    // For "#\t12\tA1\tFever" the tabs are at 4 and 7, which gives the value "12", the tag "A1" and
    // the label "Fever". The label runs to the end of the line and may hold further tabs.
    value = line.substr(2, first - 2);
    char* end = nullptr;
    std::strtod(value.c_str(), &end);
    // strtod leaves end at the first character it cannot use, so "12x" is refused. An empty value
    // would leave end on the terminator and look fully read, hence the separate test.
    if (value.empty() || *end != '\0') {
        return false;
    }
    tag = line.substr(first + 1, second - first - 1);
    label = line.substr(second + 1);
    return !tag.empty();
}

// Whether the CP section has a value for every test of the DP section: a file cut inside
// them must not pass for a trained one.
bool Whole(const std::vector<TestFigures>& dp, const std::map<std::string, std::string>& cp) {
    for (const TestFigures& test : dp) {
        if (cp.count(test.tag) == 0) {
            return false;
        }
    }
    return true;
}

// The figures of the last DP and CP sections of the file: a trained file trained again
// carries the sections of the earlier run in its copy of the definition.
bool ReadSections(const std::string& argument, std::vector<TestFigures>& tests) {
    LineReader reader(argument, "NETWORK");
    if (!reader.Open()) {
        return false;
    }
    // The section being read decides what a line means. dp and cp gather the current pair of
    // sections; lastDp and lastCp hold the latest pair that was read to its end.
    enum class Section { None, Dp, Cp } section = Section::None;
    std::vector<TestFigures> dp;
    std::map<std::string, std::string> cp;
    std::vector<TestFigures> lastDp;
    std::map<std::string, std::string> lastCp;
    std::string line;
    while (reader.Next(line)) {
        std::string value;
        std::string tag;
        std::string label;
        if (line == kDpHeading) {
            section = Section::Dp;
            dp.clear();
            cp.clear();
        } else if (line == kCpHeading && section != Section::None) {
            section = Section::Cp;
        } else if (line == kUnderline && section != Section::None) {
        } else if (section != Section::None && ParseFigureLine(line, value, tag, label)) {
            // The DP section sets the list of tests and their order. CP values go into a map by
            // tag, so the two sections need not list the tests in the same order.
            if (section == Section::Dp) {
                dp.push_back({tag, label, value, "-"});
            } else {
                cp[tag] = value;
            }
        } else if (section == Section::Cp) {
            // The first line that is no figure, even a bare "#", ends the CP section and makes the
            // pair the latest complete one.
            section = Section::None;
            lastDp = dp;
            lastCp = cp;
        } else if (line != "#") {
            // A bare "#" leaves a DP section open, so it may stand between the DP figures and the
            // CP heading. Any other foreign line drops the section, and the pair kept before stays
            // in force.
            section = Section::None;
        }
    }
    // Next returns false both at the end and on a failure, so the figures count only once a
    // failure is ruled out. The reader has already written its message.
    if (reader.Failed()) {
        return false;
    }
    // When the CP figures are the last lines of the file, no later line closes the section, so the
    // pair is taken over here.
    if (section == Section::Cp) {
        lastDp = dp;
        lastCp = cp;
    }
    // A last line without a line end may have lost part of its label and still parse as a figure
    // line. A cut exactly between two CP lines shows only in Whole: with DP values for A1 and A2
    // and a CP value for A1 alone, A2 is missing.
    const bool cut = section == Section::Dp || (section == Section::Cp && !reader.LineEnded());
    if (cut || !Whole(lastDp, lastCp)) {
        std::cerr << "tarnwick: " << ArgumentName("NETWORK", argument)
                  << " is incomplete: its DP and CP values stop short (a trained file cut "
                     "off?)\n";
        return false;
    }
    // Whole accepts an empty list, so a file without these sections gets this message and not the
    // one about a cut file.
    if (lastDp.empty()) {
        std::cerr << "tarnwick: no DP and CP values in " << ArgumentName("NETWORK", argument)
                  << ": training writes them into the trained network file\n";
        return false;
    }
    for (TestFigures& test : lastDp) {
        const auto found = lastCp.find(test.tag);
        if (found != lastCp.end()) {
            test.cp = found->second;
        }
    }
    // The caller's list is changed only on success.
    tests = lastDp;
    return true;
}

double Figure(const std::string& text) {
    return text == "-" ? -1.0 : std::strtod(text.c_str(), nullptr);
}

void PrintTable(const std::vector<TestFigures>& tests, std::ostream& out) {
    // The width of the heading "Test"; longer tags widen the column.
    std::size_t tagWidth = 4;
    for (const TestFigures& test : tests) {
        tagWidth = std::max(tagWidth, test.tag.size());
    }
    // The two spaces between columns plus figures padded to three places put "DP" and "CP" flush
    // right over their values.
    out << "Rank  " << PadRight("Test", tagWidth) << "   DP   CP  Label\n";
    for (std::size_t i = 0; i < tests.size(); ++i) {
        out << PadLeft(std::to_string(i + 1), 4) << "  " << PadRight(tests[i].tag, tagWidth) << "  "
            << PadLeft(tests[i].dp, 3) << "  " << PadLeft(tests[i].cp, 3) << "  " << tests[i].label
            << '\n';
    }
}

void PrintJson(const std::vector<TestFigures>& tests, std::ostream& out) {
    out << "{\"tests\":[";
    for (std::size_t i = 0; i < tests.size(); ++i) {
        const std::string cp = tests[i].cp == "-" ? "null" : JsonNumber(Figure(tests[i].cp));
        // The rank is the place in the sorted list, so tests with equal figures still get
        // different ranks. From the second test on, the comma comes before the brace.
        out << (i == 0 ? "{" : ",{") << "\"rank\":" << i + 1
            << ",\"test\":" << JsonString(tests[i].tag)
            << ",\"label\":" << JsonString(tests[i].label)
            << ",\"dp\":" << JsonNumber(Figure(tests[i].dp)) << ",\"cp\":" << cp << '}';
    }
    out << "]}\n";
}

int RunFeatures(const FeaturesOptions& options) {
    // Nothing is printed until the arguments are checked and the whole input is read, so a failure
    // there leaves standard output empty.
    if (!CheckFiles({{"NETWORK", options.networkFile}})) {
        return kExitLibraryFailure;
    }
    std::vector<TestFigures> tests;
    if (!ReadSections(options.networkFile, tests)) {
        return kExitLibraryFailure;
    }
    // By DP value, then CP value, both largest first; equal tests keep the file's order.
    std::stable_sort(tests.begin(), tests.end(), [](const TestFigures& a, const TestFigures& b) {
        // The figures are compared as numbers: as text, "9" would rank above "10". Values written
        // differently but equal, such as "1" and "1.0", tie and go on to the CP value.
        if (Figure(a.dp) != Figure(b.dp)) {
            return Figure(a.dp) > Figure(b.dp);
        }
        return Figure(a.cp) > Figure(b.cp);
    });
    if (options.format == "json") {
        PrintJson(tests, std::cout);
    } else {
        PrintTable(tests, std::cout);
    }
    return FinishStandardOutput() ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace

CommandRun SetUpFeatures(CLI::App& command) {
    // The parser keeps references to these fields and fills them after this function has returned.
    // The returned function holds a copy of the shared pointer, which keeps them alive until the
    // run.
    auto options = std::make_shared<FeaturesOptions>();
    command.description(
        "Rank the tests of the trained network file NETWORK by how well they separate the "
        "hypothesis states: its DP values, then its CP values, largest first.");
    command
        .add_option("NETWORK", options->networkFile, "Trained network file (- for standard input)")
        ->required();
    AddFormat(command, options->format, "text (the default) or json", {"text", "json"});
    AddCommonOptions(command, options->common);
    return [options](const Positionals&) { return RunFeatures(*options); };
}

}  // namespace tarnwick_tool
