// Builds the shipped kinds model at build time from the generator's lists and values:
//   tarnwick_kinds_build KINDS GENERATED OUT WORK
// KINDS: the kinds table (id, name); GENERATED: the generator's folder (lists/, values.tsv,
// heldout.tsv, packages.tsv, LICENSES). Prints each kind's accuracy on the held-out values.
#include <cstdio>
#include <fstream>
#include <map>

#include "Bulwark/Trap.h"
#include "kinds/Extractor.h"
#include "kinds/KindModel.h"
#include "kinds/KindsError.h"
#include "kinds/ModelBuilder.h"

namespace {

using tarnwick::kinds::KindModel;
using tarnwick::kinds::ModelBuilder;

// Loads the model back from its folder, as a user of it would, and counts a value as right only
// when the first kind of its ranking is the labelled one.
void PrintHeldOut(const std::string& folder, const std::string& heldOut) {
    KindModel model(folder);
    std::map<std::string, std::pair<int, int>> tally;
    // The commonest wrong answer of each kind, with one value that got it.
    std::map<std::string, std::map<std::string, std::pair<int, std::string>>> wrong;
    for (const ModelBuilder::Labelled& value : ModelBuilder::ReadValues(heldOut)) {
        const int kind = model.Classify(value.value).front().kind;
        // kNoKind is not an index into Kinds(), so it is turned into the background label first; a
        // held-out value labelled as background is then right when the model finds no kind.
        const std::string answer =
            kind == KindModel::kNoKind ? ModelBuilder::kBackground : model.Kinds()[kind].id;
        // A kind's first value creates its pair as 0 and 0, so each kind in the tally has at least
        // one value and the division below is never by zero.
        auto& [right, all] = tally[value.kind];
        right += answer == value.kind ? 1 : 0;
        ++all;
        if (answer != value.kind) {
            auto& [count, example] = wrong[value.kind][answer];
            // Only the first value to get this wrong answer is kept as its example; later ones
            // just raise the count.
            example = count++ == 0 ? value.value : example;
        }
    }
    std::printf("Held-out accuracy per kind:\n");
    for (const auto& [kind, counts] : tally) {
        std::printf("  %-18s %6.3f  (%d of %d)", kind.c_str(),
                    static_cast<double>(counts.first) / counts.second, counts.first, counts.second);
        for (const auto& [answer, seen] : wrong[kind]) {
            // Shows a wrong answer only if it took at least 2% of the kind's values: with 100
            // values, 2 mistakes are shown (2 * 50 >= 100) and 1 is not.
            if (seen.first * 50 >= counts.second) {
                std::printf("  %s %d (\"%s\")", answer.c_str(), seen.first, seen.second.c_str());
            }
        }
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s KINDS GENERATED OUT WORK\n", argv[0]);
        return 2;
    }
    const std::string generated = argv[2];
    const std::string out = argv[3];
    try {
        ModelBuilder builder;
        for (const ModelBuilder::KindSpec& kind : ModelBuilder::ReadKinds(argv[1])) {
            builder.AddKind(kind);
        }
        // Each built-in list's name is also its file name under lists/.
        for (const std::string& name : tarnwick::kinds::Extractor::BuiltInLists()) {
            builder.AddList(name, generated + "/lists/" + name + ".txt");
        }
        std::ifstream packages(generated + "/packages.tsv");
        std::string name;
        std::string version;
        while (packages >> name >> version) {
            builder.AddPackage(name, version);
        }
        for (const ModelBuilder::Labelled& value :
             ModelBuilder::ReadValues(generated + "/values.tsv")) {
            builder.AddValue(value);
        }
        // Everything must be added before this call, and the held-out check must follow it, since
        // that opens the model in the output folder.
        builder.Build(out, argv[4]);
        std::ifstream licences(generated + "/LICENSES", std::ios::binary);
        std::ofstream copy(out + "/LICENSES", std::ios::binary);
        copy << licences.rdbuf();
        PrintHeldOut(out, generated + "/heldout.tsv");
    } catch (const tarnwick::kinds::KindsError& error) {
        std::fprintf(stderr, "tarnwick_kinds_build: %s\n", error.what());
        return 1;
    } catch (const tarnwick::TrapException&) {
        // Ends with the same status as a KindsError, but prints nothing here.
        return 1;
    }
    return 0;
}
