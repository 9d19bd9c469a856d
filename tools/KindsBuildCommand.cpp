// tarnwick kinds build: a model folder of the shipped kinds (or those of another model folder)
// and the user's own, trained through the library, with the held-out accuracy of each kind.
// The library builds the folder beside OUT and puts it in OUT's place only whole; what the
// tool shows afterwards is read from the new model, which stays when showing it fails.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FileArguments.h"
#include "FileChecks.h"
#include "Interruption.h"
#include "Json.h"
#include "KindsModel.h"
#include "Report.h"
#include "TrainingSummary.h"
#include "tarnwick/kinds.h"

namespace tarnwick_tool {

namespace {

struct KindsBuildOptions {
    // The options of every command, taken before "build" (by kinds) or after it.
    CommonOptions kindsCommon;
    CommonOptions buildCommon;
    std::string out;
    std::vector<std::string> lists;
    std::vector<std::string> values;
    std::vector<std::string> drops;
    std::vector<std::string> names;
    std::string base;
    std::string format = "text";
};

// ID=FILE or ID=TEXT with both sides given; a file is no standard input, which the library
// cannot read twice.
CLI::Validator PairCheck(const std::string& right, bool file) {
    return CLI::Validator(
        [right, file](std::string& text) -> std::string {
            const std::size_t equals = text.find('=');
            if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) {
                return "expected ID=" + right + ", not " + text;
            }
            if (file && text.substr(equals + 1) == kStandardStream) {
                return "the FILE of " + text.substr(0, equals) +
                       " must be a file, not standard input";
            }
            return {};
        },
        "");
}

std::string IdOf(const std::string& pair) {
    return pair.substr(0, pair.find('='));
}

std::string FileOf(const std::string& pair) {
    return pair.substr(pair.find('=') + 1);
}

std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(text.c_str());
    }
    return pointers;
}

bool CheckInputs(const KindsBuildOptions& options) {
    std::vector<FileArgument> inputs;
    for (const std::string& list : options.lists) {
        inputs.push_back({"FILE of --list " + IdOf(list), FileOf(list)});
    }
    for (const std::string& values : options.values) {
        inputs.push_back({"FILE of --values " + IdOf(values), FileOf(values)});
    }
    return CheckFiles(inputs);
}

// A kind's held-out accuracy as the build measured it, and where the kind came from.
struct KindAccuracy {
    int kind;
    std::string from;
    std::uint64_t right = 0;
    std::uint64_t all = 0;
};

bool ReadAccuracy(const KindsBuildOptions& options, const KindsModel& model,
                  std::vector<KindAccuracy>& figures) {
    std::set<std::string> listed;
    std::set<std::string> exemplified;
    for (const std::string& list : options.lists) {
        listed.insert(IdOf(list));
    }
    for (const std::string& values : options.values) {
        exemplified.insert(IdOf(values));
    }
    const std::string base = options.base.empty() ? "shipped" : "base";
    int count = 0;
    if (TarnwickKindsCount(model.Handle(), &count) != 0) {
        return false;
    }
    for (int kind = 0; kind <= count; ++kind) {
        // The background of no kind comes last.
        KindAccuracy figure{kind == count ? TARNWICK_NO_KIND : kind, base};
        const std::string& id = model.Id(figure.kind);
        figure.from = listed.count(id) != 0 ? "list" : exemplified.count(id) != 0 ? "values" : base;
        if (TarnwickKindsAccuracy(model.Handle(), figure.kind, &figure.right, &figure.all) != 0) {
            return false;
        }
        figures.push_back(figure);
    }
    return true;
}

double Share(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

void PrintTable(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                const std::string& out, std::ostream& stream) {
    std::size_t width = std::string("(no kind)").size();
    for (const KindAccuracy& figure : figures) {
        width = std::max(width, model.Id(figure.kind).size());
    }
    stream << "Held-out accuracy of each kind of " << ArgumentName("OUT", out) << "\n\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-*s  %-7s  %8s  %8s  %8s\n", static_cast<int>(width), "kind",
                  "from", "right", "held out", "accuracy");
    stream << line;
    std::uint64_t right = 0;
    std::uint64_t all = 0;
    for (const KindAccuracy& figure : figures) {
        const std::string id =
            figure.kind == TARNWICK_NO_KIND ? "(no kind)" : model.Id(figure.kind);
        std::snprintf(
            line, sizeof line, "%-*s  %-7s  %8llu  %8llu  %8s\n", static_cast<int>(width),
            id.c_str(), figure.from.c_str(), static_cast<unsigned long long>(figure.right),
            static_cast<unsigned long long>(figure.all),
            Percent(static_cast<long>(figure.right), static_cast<long>(figure.all)).c_str());
        stream << line;
        right += figure.right;
        all += figure.all;
    }
    std::snprintf(line, sizeof line, "%-*s  %-7s  %8llu  %8llu  %8s\n", static_cast<int>(width),
                  "all", "", static_cast<unsigned long long>(right),
                  static_cast<unsigned long long>(all),
                  Percent(static_cast<long>(right), static_cast<long>(all)).c_str());
    stream << line;
}

std::string JsonText(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                     const std::string& out) {
    std::string text = "{\"folder\":" + JsonExactString(out) + ",\"kinds\":[";
    std::uint64_t right = 0;
    std::uint64_t all = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const KindAccuracy& figure = figures[i];
        const bool none = figure.kind == TARNWICK_NO_KIND;
        text += (i == 0 ? "{" : ",{") + std::string("\"kind\":") +
                (none ? "null" : JsonExactString(model.Id(figure.kind))) +
                ",\"name\":" + (none ? "null" : JsonExactString(model.Name(figure.kind))) +
                ",\"from\":" + JsonString(figure.from) +
                ",\"right\":" + std::to_string(figure.right) +
                ",\"held_out\":" + std::to_string(figure.all) +
                ",\"accuracy\":" + JsonNumber(Share(figure.right, figure.all)) + "}";
        right += figure.right;
        all += figure.all;
    }
    return text + "],\"right\":" + std::to_string(right) + ",\"held_out\":" + std::to_string(all) +
           ",\"accuracy\":" + JsonNumber(Share(right, all)) + "}\n";
}

// The held-out accuracy of each kind of the base model, by id: read after the build, which
// opened the base already; empty when the build replaced the base's own folder.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> BaseAccuracy(
    const std::string& base) {
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> figures;
    TarnwickKinds* model = nullptr;
    if (TarnwickKindsOpen(base.empty() ? nullptr : base.c_str(), &model) != 0) {
        return figures;
    }
    int count = 0;
    TarnwickKindsCount(model, &count);
    for (int kind = 0; kind < count; ++kind) {
        const char* id = nullptr;
        std::uint64_t right = 0;
        std::uint64_t all = 0;
        if (TarnwickKindsDescribe(model, kind, &id, nullptr) == 0 &&
            TarnwickKindsAccuracy(model, kind, &right, &all) == 0) {
            figures[id] = {right, all};
        }
    }
    TarnwickKindsClose(&model);
    return figures;
}

// A user's kinds can take values of a base kind for their own (a list of US states holds
// country codes): the base kinds whose held-out accuracy fell by more than two points, as notes.
void NoteLoweredKinds(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                      const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& base) {
    for (const KindAccuracy& figure : figures) {
        if (figure.kind == TARNWICK_NO_KIND || figure.from == "list" || figure.from == "values") {
            continue;
        }
        const auto before = base.find(model.Id(figure.kind));
        if (before == base.end() || before->second.second == 0 || figure.all == 0) {
            continue;
        }
        const double was = Share(before->second.first, before->second.second);
        const double now = Share(figure.right, figure.all);
        if (now < was - 0.02) {
            std::cerr << "tarnwick: note: your kinds lowered the held-out accuracy of "
                      << model.Id(figure.kind) << " from "
                      << Percent(static_cast<long>(before->second.first),
                                 static_cast<long>(before->second.second))
                      << " to "
                      << Percent(static_cast<long>(figure.right), static_cast<long>(figure.all))
                      << ": its values are now taken for yours more often\n";
        }
    }
}

int RunKindsBuild(KindsBuildOptions options) {
    // "models/shop/" names the folder models/shop, whose staging folder goes beside it.
    while (options.out.size() > 1 && options.out.back() == '/') {
        options.out.pop_back();
    }
    CommonOptions common;
    common.quiet = options.kindsCommon.quiet || options.buildCommon.quiet;
    common.progress = options.kindsCommon.progress || options.buildCommon.progress;
    common.verbose = options.kindsCommon.verbose || options.buildCommon.verbose;
    if (common.quiet && (common.progress || common.verbose)) {
        return UsageError("--quiet excludes --progress and --verbose", "tarnwick kinds build");
    }
    if (!CheckInputs(options)) {
        return kExitLibraryFailure;
    }
    // A closed standard output is known before the build: OUT stays as it was. One that fails
    // later (a full disk) fails once the new model is in place, and the tool says so.
    if (write(1, "", 0) != 0) {
        ReportStandardOutputError(errno);
        return kExitLibraryFailure;
    }
    const bool json = options.format == "json";
    LibraryConsole console(ConsoleFor(common, json ? 2 : 1));
    const std::vector<const char*> lists = Pointers(options.lists);
    const std::vector<const char*> values = Pointers(options.values);
    const std::vector<const char*> drops = Pointers(options.drops);
    const std::vector<const char*> names = Pointers(options.names);
    const auto build = [&] {
        return TarnwickKindsBuild(options.base.empty() ? nullptr : options.base.c_str(),
                                  options.out.c_str(), lists.data(), lists.size(), values.data(),
                                  values.size(), drops.data(), drops.size(), names.data(),
                                  names.size()) == 0;
    };
    std::string output;
    const bool built = common.verbose ? console.Run(build) : console.RunCapturing(build, output);
    std::ostream& summaries = json ? std::cerr : std::cout;
    if (!common.verbose && !common.quiet) {
        TrainingSummary summary;
        SumUp(output, summary);
        summaries << summary.otherLines;
        if (built) {
            summaries << "Trained on " << Describe(summary)
                      << (summary.zeroCounts > 0 ? " (--verbose lists them)" : "") << ".\n"
                      << "Kinds model written to " << ArgumentName("OUT", options.out) << ".\n";
        }
    }
    if (!built) {
        return kExitLibraryFailure;
    }
    KindsModel model;
    std::vector<KindAccuracy> figures;
    if (!model.Open(options.out) || !ReadAccuracy(options, model, figures)) {
        return kExitLibraryFailure;
    }
    if (json) {
        std::cout << JsonText(model, figures, options.out);
    } else if (!common.quiet) {
        std::cout << '\n';
        PrintTable(model, figures, options.out, std::cout);
    }
    const bool written = FinishStandardOutput(console);
    char* baseFolder = options.base.empty() ? nullptr : realpath(options.base.c_str(), nullptr);
    char* outFolder = realpath(options.out.c_str(), nullptr);
    const bool replacedBase =
        baseFolder != nullptr && outFolder != nullptr && std::strcmp(baseFolder, outFolder) == 0;
    std::free(baseFolder);
    std::free(outFolder);
    if (!common.quiet && !replacedBase) {
        NoteLoweredKinds(model, figures, BaseAccuracy(options.base));
    }
    if (!written) {
        // A reader that went away ends the tool by SIGPIPE without a word, as filters end.
        if (!StandardOutputBroken()) {
            std::cerr << "tarnwick: the new kinds model is in " << ArgumentName("OUT", options.out)
                      << " all the same\n";
        }
        return kExitLibraryFailure;
    }
    return kExitSuccess;
}

void ConfigureBuild(CLI::App* build, KindsBuildOptions& options) {
    build->description(
        "Build the kinds model folder OUT from the shipped kinds (or those of --kinds BASE) and "
        "your own, train it through the library and show each kind's held-out accuracy.");
    build->add_option("OUT", options.out, "Model folder to write (new, empty or a model folder)")
        ->required();
    build
        ->add_option("--list", options.lists,
                     "A closed set: FILE holds every value of kind ID, one a line; membership "
                     "becomes one more test")
        ->type_name("ID=FILE")
        ->allow_extra_args(false)
        ->check(PairCheck("FILE", true));
    build
        ->add_option("--values", options.values,
                     "An open kind: FILE holds example values of kind ID, one a line")
        ->type_name("ID=FILE")
        ->allow_extra_args(false)
        ->check(PairCheck("FILE", true));
    build->add_option("--drop", options.drops, "Leave the kind ID of the base out")
        ->type_name("ID")
        ->allow_extra_args(false);
    build->add_option("--name", options.names, "The readable name of kind ID")
        ->type_name("ID=TEXT")
        ->allow_extra_args(false)
        ->check(PairCheck("TEXT", false));
    build
        ->add_option("--kinds", options.base,
                     "Model folder to build on instead of the shipped model")
        ->type_name("BASE");
    AddFormat(*build, options.format, "text (the default) or json", {"text", "json"});
    AddCommonOptions(*build, options.buildCommon, true);
    build->footer(
        "Each ID is lower-case letters, digits and hyphens, once in the model. Each kind of "
        "yours needs at least 20 values, of which one in five is held out to measure the "
        "model. OUT must be new, an empty folder or a kinds model folder holding nothing but "
        "a model's files; it is replaced only by a whole new model, so a failed build leaves "
        "it as it was (a standard output that fails afterwards fails the command, the new "
        "model in place). The training is summed up as train does (--verbose shows the library's "
        "output); with "
        "--format json the summary goes to standard error and the accuracy to standard output "
        "as one JSON object. An OUT that begins with - is written ./-OUT.");
}

}  // namespace

CommandRun SetUpKinds(CLI::App& command) {
    auto options = std::make_shared<KindsBuildOptions>();
    command.description("Make kinds models of your own: tarnwick kinds build OUT ...");
    command.require_subcommand(1);
    AddCommonOptions(command, options->kindsCommon, true);
    ConfigureBuild(command.add_subcommand("build"), *options);
    return [options](const Positionals&) { return RunKindsBuild(*options); };
}

}  // namespace tarnwick_tool
