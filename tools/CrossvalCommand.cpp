// Stratified k-fold cross-validation through the library: the sample lists (the tests lines
// of the sample file) are dealt into folds, each fold is evaluated by a network trained on
// all the others, and the verdicts of every fold are summed up.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "ConfusionMatrix.h"
#include "Engine.h"
#include "FileArguments.h"
#include "FileChecks.h"
#include "Hints.h"
#include "Json.h"
#include "Report.h"
#include "ResultFile.h"
#include "TrainingSummary.h"

namespace tarnwick_tool {

namespace {

// The initial values stand when an option is not given. The help texts in SetUpCrossval repeat the
// 10 and the 1 and must change with them.
struct CrossvalOptions {
    CommonOptions common;
    std::string definitionFile;
    std::string sampleFile;
    int folds = 10;
    unsigned long long seed = 1;
    std::string format = "text";
};

struct SampleList {
    long lineNumber;      // in the sample file, from 1
    std::string line;     // trimmed, as training reads it
    std::string letters;  // the stratum: the expected hypothesis letters
};

// DealFolds fills the lists; the two counts stay 0 until RunFold has read the fold's result.
struct Fold {
    std::vector<std::size_t> lists;  // indexes into the sample lists, in file order
    long cases = 0;
    long correct = 0;
};

std::string Trimmed(const std::string& line) {
    const char* space = " \t\r\n\f\v";
    const std::size_t first = line.find_first_not_of(space);
    // A blank line has no first character to keep, and substr would throw for npos. In " ab\r" the
    // first kept index is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    if (first == std::string::npos) {
        return std::string();
    }
    return line.substr(first, line.find_last_not_of(space) - first + 1);
}

// The tests lines of the sample file, as training would count them; false, with a message,
// when the file cannot be read or a tests line is not made of three fields.
bool ReadSampleLists(const std::string& argument, std::vector<SampleList>& lists) {
    LineReader reader(argument, "SAMPLES");
    if (!reader.Open()) {
        return false;
    }
    std::string line;
    while (reader.Next(line)) {
        const std::string trimmed = Trimmed(line);
        if (trimmed.compare(0, kTestsLineStart.size(), kTestsLineStart) != 0) {
            continue;
        }
        const std::vector<std::string> fields = TabFields(trimmed);
        if (fields.size() != 3) {
            std::cerr << "tarnwick: wrong format in line " << reader.LineNumber() << " of "
                      << ArgumentName("SAMPLES", argument) << ": " << trimmed << '\n';
            return false;
        }
        // The letters are kept as written, so "AB" and "BA" make two strata. The line number is
        // kept for FoldsJson.
        lists.push_back({reader.LineNumber(), trimmed, fields[1]});
    }
    // The loop can also end because reading broke off, which Failed tells apart from the end of
    // the file. A file without tests lines is a success here; RunCrossval turns it away by its
    // count.
    return !reader.Failed();
}

// A number below bound from the generator, the same on every platform (the standard's
// distributions are not).
std::uint64_t Below(std::mt19937_64& random, std::uint64_t bound) {
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // Values from limit up are drawn again, so that each remainder is equally likely. For a bound
    // of 10, most ends in 5, so limit is most - 5 and the values below it fall into whole groups
    // of ten. The bound must not be 0.
    const std::uint64_t limit = most - most % bound;
    for (;;) {
        const std::uint64_t value = random();
        if (value < limit) {
            return value % bound;
        }
    }
}

// Shuffles each stratum (the sample lists of one set of letters, strata in sorted order) with
// the seed and deals its lists round the folds, carrying on where the last stratum stopped, so
// that every fold holds each stratum's share and the folds differ in size by one at most.
std::vector<Fold> DealFolds(const std::vector<SampleList>& lists, int folds,
                            unsigned long long seed) {
    std::map<std::string, std::vector<std::size_t>> strata;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        strata[lists[i].letters].push_back(i);
    }
    // One generator serves all strata in turn, so a seed gives the same folds only while the
    // strata and their members come in the same order. The sorted map and the file order of the
    // indexes see to that.
    std::mt19937_64 random(seed);
    std::vector<Fold> dealt(static_cast<std::size_t>(folds));
    std::size_t next = 0;
    for (auto& stratum : strata) {
        std::vector<std::size_t>& members = stratum.second;
        // Works from the back: each pass swaps the last open place with a random one among the
        // first i, itself included. A stratum of one list takes no draw.
        for (std::size_t i = members.size(); i > 1; --i) {
            std::swap(members[i - 1], members[Below(random, i)]);
        }
        for (std::size_t member : members) {
            // The counter is not reset between strata. With three folds, a stratum of four lists
            // goes to folds 1, 2, 3 and 1, and a following stratum of two goes to folds 2 and 3,
            // so that each fold holds two.
            dealt[next++ % dealt.size()].lists.push_back(member);
        }
    }
    for (Fold& fold : dealt) {
        // The shuffle decides only which fold a list lands in. Sorting brings back the file order
        // for the fold's test file and for the line numbers in the JSON.
        std::sort(fold.lists.begin(), fold.lists.end());
    }
    return dealt;
}

// stat follows symbolic links, so a link to a regular file counts as one; a path that cannot be
// looked up gives false.
bool IsRegularFile(const std::string& path) {
    struct stat file {};
    return stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode);
}

// Training reads the definition once per fold: one that cannot be read again (standard
// input, a pipe) is copied into the folder first.
bool DefinitionPath(const std::string& argument, TemporaryFolder& folder, std::string& path) {
    if (argument != kStandardStream && IsRegularFile(argument)) {
        path = argument;
        return true;
    }
    LineReader reader(argument, "DEFINITION");
    if (!reader.Open()) {
        return false;
    }
    std::string text;
    std::string line;
    while (reader.Next(line)) {
        text += line;
        text += '\n';
    }
    // The path is set even when reading or writing fails, so it may be used only after a true
    // result.
    path = folder.PathOf("definition");
    return !reader.Failed() && WriteWholeFile(path, text);
}

// Runs the folds one after another on a single engine and gathers their verdicts in one matrix. It
// keeps references to the lists, the folder and the engine, which must all outlive it.
class CrossValidation {
  public:
    // With summaries, the library's output of each fold is summed up in one line each.
    CrossValidation(const std::vector<SampleList>& lists, TemporaryFolder& folder, Engine& engine,
                    std::ostream* summaries)
        : m_lists(lists), m_folder(folder), m_engine(engine), m_summaries(summaries) {}

    // Splits the lists into those the fold holds and all the rest, trains on the rest and tests on
    // the fold. With ten lists in five folds, each network is trained on eight lists and tested on
    // two. The fold must be the element of folds at index, since index alone names the files and
    // the messages.
    bool RunFold(std::size_t index, Fold& fold, const std::vector<Fold>& folds,
                 const std::string& definition) {
        const std::string name = "fold" + std::to_string(index + 1);
        std::vector<bool> held(m_lists.size(), false);
        std::string tests;
        for (std::size_t list : fold.lists) {
            held[list] = true;
            tests += m_lists[list].line + '\n';
        }
        std::string samples;
        for (std::size_t list = 0; list < m_lists.size(); ++list) {
            if (!held[list]) {
                samples += m_lists[list].line + '\n';
            }
        }
        const std::string sampleFile = m_folder.PathOf(name + ".samples");
        const std::string testFile = m_folder.PathOf(name + ".tests");
        const std::string resultFile = m_folder.PathOf(name + ".result");
        std::vector<TestCase> cases;
        std::string output;
        std::string* captured = m_summaries == nullptr ? nullptr : &output;
        // The chain stops at the first step that fails, because the later ones need what the
        // earlier ones made. AnalyzeFile uses the engine as Train left it, with no loading in
        // between, so the two calls must stay in this order.
        const bool done =
            WriteWholeFile(sampleFile, samples) && WriteWholeFile(testFile, tests) &&
            m_engine.Train(definition, sampleFile, m_folder.PathOf(name + ".trained"), captured) &&
            m_engine.AnalyzeFile(testFile, resultFile, captured) &&
            ReadResultFile(resultFile, "the result of fold " + std::to_string(index + 1), cases);
        // The library's other lines are passed on even when the fold failed, ahead of the message
        // that it stopped. The training line and the zero counts are taken only from a finished
        // fold.
        if (m_summaries != nullptr) {
            TrainingSummary summary;
            SumUp(output, summary);
            *m_summaries << summary.otherLines;
            if (done) {
                *m_summaries << "Fold " << index + 1 << " of " << folds.size() << ": trained on "
                             << Describe(summary) << ".\n";
                m_zeroCounts += summary.zeroCounts;
            }
        }
        if (!done) {
            std::cerr << "tarnwick: cross-validation stopped in fold " << index + 1 << " of "
                      << folds.size() << '\n';
            return false;
        }
        // A failed fold has returned by now, so the matrix and the fold's counts take in whole
        // folds only.
        for (const TestCase& testCase : cases) {
            m_total.AddCase(testCase);
            ++fold.cases;
            fold.correct += testCase.correct ? 1 : 0;
        }
        return true;
    }

    const ConfusionMatrix& Total() const { return m_total; }
    long ZeroCounts() const { return m_zeroCounts; }

  private:
    const std::vector<SampleList>& m_lists;
    TemporaryFolder& m_folder;
    Engine& m_engine;
    std::ostream* m_summaries;
    ConfusionMatrix m_total;
    long m_zeroCounts = 0;
};

void PrintFolds(const CrossvalOptions& options, const std::vector<Fold>& folds, std::ostream& out) {
    out << "Stratified " << folds.size() << "-fold cross-validation of " << options.sampleFile
        << ", seed " << options.seed << "\n\n";
    out << "Fold  Cases  Correct  Accuracy\n";
    for (std::size_t i = 0; i < folds.size(); ++i) {
        char line[96];
        // The widths 4, 5, 7 and 8 are the lengths of the column titles above, so the titles and
        // this format must change together.
        std::snprintf(line, sizeof line, "%4zu  %5ld  %7ld  %8s\n", i + 1, folds[i].cases,
                      folds[i].correct, Percent(folds[i].correct, folds[i].cases).c_str());
        out << line;
    }
}

std::string FoldsJson(const std::vector<Fold>& folds, const std::vector<SampleList>& lists) {
    std::string json;
    for (std::size_t i = 0; i < folds.size(); ++i) {
        std::string lines;
        for (std::size_t list : folds[i].lists) {
            lines += (lines.empty() ? "" : ",") + std::to_string(lists[list].lineNumber);
        }
        // A fold without cases gets 0, since 0/0 would be NaN, for which JSON has no number.
        const double accuracy = folds[i].cases == 0 ? 0.0
                                                    : static_cast<double>(folds[i].correct) /
                                                          static_cast<double>(folds[i].cases);
        json += (i == 0 ? "{" : ",{") + std::string("\"fold\":") + std::to_string(i + 1) +
                ",\"lines\":[" + lines + "],\"cases\":" + std::to_string(folds[i].cases) +
                ",\"correct\":" + std::to_string(folds[i].correct) +
                ",\"accuracy\":" + JsonNumber(accuracy) + "}";
    }
    return json;
}

int RunCrossval(const CrossvalOptions& options) {
    // A status of 0 or more is the exit status to end with; a negative one means that the command
    // goes on.
    if (const int status = CheckStandardInput(
            {{"DEFINITION", options.definitionFile}, {"SAMPLES", options.sampleFile}},
            "tarnwick crossval");
        status >= 0) {
        return status;
    }
    if (!CheckFiles({{"DEFINITION", options.definitionFile}, {"SAMPLES", options.sampleFile}})) {
        return kExitLibraryFailure;
    }
    std::vector<SampleList> lists;
    if (!ReadSampleLists(options.sampleFile, lists)) {
        return kExitLibraryFailure;
    }
    // With fewer lists than folds, at least one fold would be dealt nothing to test.
    if (lists.size() < static_cast<std::size_t>(options.folds)) {
        std::cerr << "tarnwick: " << options.folds << " folds need at least " << options.folds
                  << " sample lists (tests lines), and "
                  << ArgumentName("SAMPLES", options.sampleFile) << " has " << lists.size() << '\n';
        return kExitLibraryFailure;
    }
    TemporaryFolder folder;
    std::string definition;
    if (!folder.Create() || !DefinitionPath(options.definitionFile, folder, definition)) {
        return kExitLibraryFailure;
    }
    const bool json = options.format == "json";
    // For JSON the library's output goes to descriptor 2, and the fold summaries go to standard
    // error as well, so that standard output carries the JSON alone.
    LibraryConsole console(ConsoleFor(options.common, json ? 2 : 1));
    Engine engine(console);
    if (!engine.IsValid()) {
        return kExitLibraryFailure;
    }
    std::ostream& summaries = json ? std::cerr : std::cout;
    // With --verbose or --quiet no summaries are wanted; the null stream passed below then makes
    // RunFold leave the library's output uncaptured.
    const bool summed = !options.common.verbose && !options.common.quiet;
    std::vector<Fold> folds = DealFolds(lists, options.folds, options.seed);
    CrossValidation validation(lists, folder, engine, summed ? &summaries : nullptr);
    for (std::size_t i = 0; i < folds.size(); ++i) {
        if (!validation.RunFold(i, folds[i], folds, definition)) {
            // Every fold trains from the same definition, so the hint about that file is given
            // only for the first one.
            if (i == 0) {
                HintAfterLoading("DEFINITION", options.definitionFile, "definition");
            }
            return kExitLibraryFailure;
        }
    }
    if (summed) {
        summaries << (validation.ZeroCounts() > 0 ? "(--verbose lists the zero counts.)\n" : "")
                  << (json ? "" : "\n");
    }
    if (!json) {
        PrintFolds(options, folds, std::cout);
        std::cout << '\n';
    }
    // The extra JSON members end in a comma so that others can follow them. The seed is among them
    // because it is needed to deal the same folds again.
    WriteSummary(validation.Total(), json,
                 json ? "\"folds\":[" + FoldsJson(folds, lists) +
                            "],\"seed\":" + std::to_string(options.seed) + ","
                      : "",
                 std::cout);
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace

CommandRun SetUpCrossval(CLI::App& command) {
    // CLI11 writes into these fields while parsing, after this function has returned. The returned
    // lambda holds a share of them and so keeps them alive until the command runs.
    auto options = std::make_shared<CrossvalOptions>();
    command.description(
        "Stratified k-fold cross-validation: deal the tests lines of SAMPLES into folds, train "
        "on all folds but one and evaluate that one, for each fold; show the accuracy of each "
        "fold and the summary over all of them.");
    AddRequiredFiles(command, {{"DEFINITION", &options->definitionFile, "Network definition file"},
                               {"SAMPLES", &options->sampleFile, "Sample file of ;TESTS lines"}});
    // Two is the least number given to the check: a single fold would hold back every list and
    // leave none to train on.
    command.add_option("--folds", options->folds, "Number of folds (default 10)")
        ->type_name("K")
        ->check(WholeNumber(2, "K"));
    command.add_option("--seed", options->seed, "Seed of the shuffle (default 1)")
        ->type_name("N")
        ->check(UnsignedNumber("N"));
    AddTextOrJson(command, options->format);
    command.footer("DEFINITION or SAMPLES may be -: standard input.");
    AddCommonOptions(command, options->common, true);
    return [options](const Positionals&) { return RunCrossval(*options); };
}

}  // namespace tarnwick_tool
