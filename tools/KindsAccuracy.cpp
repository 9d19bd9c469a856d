// The held-out accuracy of the kinds of a model built, shown and held against its base's.
#include "KindsAccuracy.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <set>

#include "FileArguments.h"
#include "Json.h"
#include "Report.h"
#include "tarnwick/kinds.h"

namespace tarnwick_tool {

namespace {

// Nothing held out counts as 0 and not as NaN, so the JSON shows the number 0 where JsonNumber
// would otherwise write null. A caller for whom 0 of 0 is no real result must test for it, as
// NoteLoweredKinds does.
double Share(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

// Entries are appended to figures without clearing it, so the caller passes an empty vector. After
// a failure it may hold the kinds read up to then.
bool ReadAccuracy(const KindsBuildOptions& options, const KindsModel& model,
                  std::vector<KindAccuracy>& figures) {
    // The ids from the ID=FILE arguments are gathered first, so that each kind of the model can be
    // looked up as the user's own. What is in neither set came from the base.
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
    // The loop runs once more than there are kinds: a count of 3 gives kinds 0, 1 and 2, then
    // TARNWICK_NO_KIND on the pass where kind is 3.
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

void PrintAccuracyTable(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                        const std::string& out, std::ostream& stream) {
    // The first column is at least as wide as the label for no kind, which is printed in place of
    // an id and so is not measured by the loop.
    std::size_t width = std::string("(no kind)").size();
    for (const KindAccuracy& figure : figures) {
        width = std::max(width, model.Id(figure.kind).size());
    }
    stream << "Held-out accuracy of each kind of " << ArgumentName("OUT", out) << "\n\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-*s  %-7s  %8s  %8s  %8s\n", static_cast<int>(width), "kind",
                  "from", "right", "held out", "accuracy");
    stream << line;
    // The last row is computed from the summed counts and so weighs each kind by its held-out
    // values. Kinds with 9 of 10 and 50 of 100 give 59 of 110, about 54 percent, not the 70
    // percent that averaging their shares would give.
    std::uint64_t right = 0;
    std::uint64_t all = 0;
    for (const KindAccuracy& figure : figures) {
        const std::string id =
            figure.kind == TARNWICK_NO_KIND ? "(no kind)" : model.Id(figure.kind);
        // %llu needs exactly unsigned long long, which std::uint64_t is not on every platform,
        // hence the casts.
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

std::string AccuracyJson(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                         const std::string& out) {
    std::string text = "{\"folder\":" + JsonExactString(out) + ",\"kinds\":[";
    std::uint64_t right = 0;
    std::uint64_t all = 0;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const KindAccuracy& figure = figures[i];
        // No kind has neither id nor name in the output: both fields are null, without quotes, so
        // that a reader can tell it from a kind that is called null.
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

// An empty base opens the shipped model, passed as null. A model that cannot be opened gives an
// empty map, which only means that NoteLoweredKinds finds nothing to compare; the build's result
// does not depend on it.
std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> BaseAccuracy(
    const std::string& base) {
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> figures;
    TarnwickKinds* model = nullptr;
    if (TarnwickKindsOpen(base.empty() ? nullptr : base.c_str(), &model) != 0) {
        return figures;
    }
    int count = 0;
    TarnwickKindsCount(model, &count);
    // Unlike ReadAccuracy this stops before no kind, which NoteLoweredKinds leaves out as well.
    for (int kind = 0; kind < count; ++kind) {
        const char* id = nullptr;
        std::uint64_t right = 0;
        std::uint64_t all = 0;
        // A kind whose id or figures cannot be read is skipped, and so gets no note later.
        if (TarnwickKindsDescribe(model, kind, &id, nullptr) == 0 &&
            TarnwickKindsAccuracy(model, kind, &right, &all) == 0) {
            // The key is a std::string made from id, so the map does not depend on the model,
            // which is closed before the map is returned.
            figures[id] = {right, all};
        }
    }
    TarnwickKindsClose(&model);
    return figures;
}

void NoteLoweredKinds(const KindsModel& model, const std::vector<KindAccuracy>& figures,
                      const std::map<std::string, std::pair<std::uint64_t, std::uint64_t>>& base) {
    for (const KindAccuracy& figure : figures) {
        // The user's own kinds are left out even where the base has a kind of the same id, since
        // their values are not the base's.
        if (figure.kind == TARNWICK_NO_KIND || figure.from == "list" || figure.from == "values") {
            continue;
        }
        const auto before = base.find(model.Id(figure.kind));
        // With nothing held out on one side there is no fall to speak of: Share would give 0, and
        // a kind with no held-out values now would look as if it had lost all its accuracy.
        if (before == base.end() || before->second.second == 0 || figure.all == 0) {
            continue;
        }
        const double was = Share(before->second.first, before->second.second);
        const double now = Share(figure.right, figure.all);
        // The margin is in points, not relative to the old figure: from 95 of 100, 92 of 100 gets
        // a note (0.92 is below 0.93) and 94 of 100 does not.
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

}  // namespace tarnwick_tool
