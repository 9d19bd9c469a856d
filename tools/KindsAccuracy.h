// The held-out accuracy of each kind of a model tarnwick kinds build wrote, where each kind
// came from, as a table or JSON, and the base kinds whose accuracy the user's kinds lowered.
#ifndef TARNWICK_TOOLS_KINDSACCURACY_H
#define TARNWICK_TOOLS_KINDSACCURACY_H

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "KindsBuildOptions.h"
#include "KindsModel.h"

namespace tarnwick_tool {

// A kind's held-out accuracy as the build measured it, and where the kind came from.
struct KindAccuracy {
    int kind;
    std::string from;
    std::uint64_t right = 0;
    std::uint64_t all = 0;
};

// Each kind of the model built, the background of no kind last; false when the library
// failed and wrote its message.
bool ReadAccuracy(const KindsBuildOptions& options, const KindsModel& model,
                  std::vector<KindAccuracy>& figures);

// The table of the figures, with their sum, for the model folder out.
void PrintAccuracyTable(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                        const std::string& out, std::ostream& stream);

// The figures as one JSON object, with their sum, for the model folder out.
std::string AccuracyJson(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                         const std::string& out);

// The held-out accuracy of each kind of the base model, by id: read after the build, which
// opened the base already; empty when the build replaced the base's own folder.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> BaseAccuracy(
    const std::string& base);

// A user's kinds can take values of a base kind for their own (a list of US states holds
// country codes): the base kinds whose held-out accuracy fell by more than two points, as notes.
void NoteLoweredKinds(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                      const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& base);

}  // namespace tarnwick_tool

#endif
