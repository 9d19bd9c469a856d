// tarnwick kinds build: a model folder of the shipped kinds (or those of another model folder)
// and the user's own, trained through the library, with the held-out accuracy of each kind.
// The library builds the folder beside OUT and puts it in OUT's place only whole; what the
// tool shows afterwards is read from the new model, which stays when showing it fails.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "Commands.h"
#include "FileArguments.h"
#include "FileChecks.h"
#include "Interruption.h"
#include "KindsAccuracy.h"
#include "KindsBuildOptions.h"
#include "KindsModel.h"
#include "TrainingSummary.h"
#include "tarnwick/kinds.h"

namespace tarnwick_tool {

namespace {

// ID=FILE or ID=TEXT with both sides given; a file is no standard input, which the library
// cannot read twice.
CLI::Validator PairCheck(const std::string& right, bool file) {
    // The lambda copies right and file because it is kept in the option and runs at parsing, long
    // after this function has returned. An empty result accepts the text, any other is the error
    // message.
    return CLI::Validator(
        [right, file](std::string& text) -> std::string {
            // The first = splits the text, so a FILE may contain more of them: states=a=b.txt is
            // the kind states with the file a=b.txt. Both =b.txt and states= are refused.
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

// The pointers lead into the strings of texts, so that vector must outlive the result and stay
// unchanged while it is used.
std::vector<const char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(text.c_str());
    }
    return pointers;
}

// Each file is labelled with its option and kind, so that a message can say which of many
// arguments it is about.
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

// Taken by value because the folder name is trimmed here. The order matters: arguments, input
// files and standard output are checked before the build, since after it OUT may already have been
// replaced.
int RunKindsBuild(KindsBuildOptions options) {
    // "models/shop/" names the folder models/shop, whose staging folder goes beside it.
    while (options.out.size() > 1 && options.out.back() == '/') {
        options.out.pop_back();
    }
    CommonOptions common;
    // The common flags may stand before or after the word build and are parsed into two sets,
    // joined here. Only the joined set shows a conflict such as kinds --quiet build --verbose, so
    // --quiet is tested against the others after the merge.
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
    // With JSON the library's console and the summaries go to standard error, so that standard
    // output holds nothing but the one object.
    LibraryConsole console(ConsoleFor(common, json ? 2 : 1));
    // These four arrays and the strings in options must stay in place until the build has run,
    // because the lambda hands their addresses to the library.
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
    // With --verbose nothing is captured and output stays empty, which is why the summary below is
    // skipped then.
    const bool built = common.verbose ? console.Run(build) : console.RunCapturing(build, output);
    std::ostream& summaries = json ? std::cerr : std::cout;
    if (!common.verbose && !common.quiet) {
        TrainingSummary summary;
        SumUp(output, summary);
        // These lines are shown whether or not the build succeeded; the statement about training
        // and the folder only when it did.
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
    // The figures are read back from the folder just written, so a failure here exits with an
    // error although the new model is already in place.
    if (!model.Open(options.out) || !ReadAccuracy(options, model, figures)) {
        return kExitLibraryFailure;
    }
    if (json) {
        std::cout << AccuracyJson(model, figures, options.out);
    } else if (!common.quiet) {
        std::cout << '\n';
        PrintAccuracyTable(model, figures, options.out, std::cout);
    }
    // The result is kept and not acted on at once, so the notes about lowered kinds still reach
    // standard error when standard output failed.
    const bool written = FinishStandardOutput(console);
    // Resolved paths are compared because one folder can be written in several ways: shop and
    // ./shop, or a symbolic link to it. If BASE was also OUT, its old figures are gone and the
    // model would be compared with itself. realpath allocates both results, hence the two calls of
    // free, which accept null.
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
    // One value per --list: without allow_extra_args(false) an option bound to a vector would go
    // on taking arguments, and in --list states=s.txt OUT it would take OUT too. The same holds
    // for --values, --drop and --name, each of which can be repeated.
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
    // The check passes false because TEXT is not opened as a file, so a lone - is allowed as a
    // name.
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

// The function returned shares ownership of the options that both commands are bound to, so they
// live until the run. kinds and build each get a set of the common flags of their own, which
// RunKindsBuild joins.
CommandRun SetUpKinds(CLI::App& command) {
    auto options = std::make_shared<KindsBuildOptions>();
    command.description("Make kinds models of your own: tarnwick kinds build OUT ...");
    command.require_subcommand(1);
    AddCommonOptions(command, options->kindsCommon, true);
    ConfigureBuild(command.add_subcommand("build"), *options);
    return [options](const Positionals&) { return RunKindsBuild(*options); };
}

}  // namespace tarnwick_tool
