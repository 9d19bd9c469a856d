// Builds the shipped kinds model at build time from the generator's lists and values:
//   tarnwick_kinds_build KINDS GENERATED OUT WORK
// KINDS: the kinds table (id, name); GENERATED: the generator's folder (lists/, values.tsv,
// heldout.tsv, packages.tsv, LICENSES). Prints each kind's accuracy on the held-out values.
#include <cstdio>
#include <fstream>

#include "Bulwark/Trap.h"
#include "kinds/base/KindsError.h"
#include "kinds/builder/ModelBuilder.h"
#include "kinds/model/Extractor.h"
#include "kinds/model/ModelFiles.h"

namespace {

using tarnwick::kinds::ModelBuilder;

// Reads the figures back from the folder, so Build must have run. A kind without held-out values
// prints 0.000 instead of dividing by zero; 45 right of 50 prints 0.900.
void PrintAccuracy(const std::string& folder) {
    std::printf("Held-out accuracy per kind:\n");
    for (const ModelBuilder::Accuracy& figure : ModelBuilder::ReadAccuracy(folder)) {
        std::printf("  %-18s %6.3f  (%zu of %zu)\n", figure.kind.c_str(),
                    figure.all == 0 ? 0.0 : static_cast<double>(figure.right) / figure.all,
                    figure.right, figure.all);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Four arguments and the program's name make five. Wrong usage exits with 2, a failed build
    // with 1.
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s KINDS GENERATED OUT WORK\n", argv[0]);
        return 2;
    }
    const std::string generated = argv[2];
    const std::string out = argv[3];
    try {
        ModelBuilder builder;
        // The order of the table matters, since Build hands out state letters by position: the
        // first kind gets 'A'.
        for (const ModelBuilder::KindSpec& kind : ModelBuilder::ReadKinds(argv[1])) {
            builder.AddKind(kind);
        }
        // The extractor names the lists it needs, and each is read from a file of that name in
        // lists/.
        for (const std::string& name : tarnwick::kinds::Extractor::BuiltInLists()) {
            builder.AddList(name, tarnwick::kinds::ReadFile(generated + "/lists/" + name + ".txt"));
        }
        std::ifstream packages(generated + "/packages.tsv");
        std::string name;
        std::string version;
        // Read as pairs of words between blanks, so neither a name nor a version may contain one.
        while (packages >> name >> version) {
            builder.AddPackage(name, version);
        }
        for (const ModelBuilder::Labelled& value :
             ModelBuilder::ReadValues(generated + "/values.tsv")) {
            builder.AddValue(value);
        }
        for (const ModelBuilder::Labelled& value :
             ModelBuilder::ReadValues(generated + "/heldout.tsv")) {
            builder.AddHeldOut(value);
        }
        // Comes after every Add call, because it checks the value counts first, and before the
        // copy below, because it creates the out folder.
        builder.Build(out, argv[4]);
        std::ifstream licences(generated + "/LICENSES", std::ios::binary);
        std::ofstream copy(out + "/LICENSES", std::ios::binary);
        copy << licences.rdbuf();
        PrintAccuracy(out);
    } catch (const tarnwick::kinds::KindsError& error) {
        std::fprintf(stderr, "tarnwick_kinds_build: %s\n", error.what());
        // A trap ends with the same status as a KindsError, but prints nothing here.
        return 1;
    } catch (const tarnwick::TrapException&) {
        return 1;
    }
    return 0;
}
