// A model of the kinds of a model folder and a user's own: the base's kinds, lists, packages
// and values, less the kinds dropped, with the user's lists and values.
#include <algorithm>
#include <map>
#include <set>

#include "kinds/base/KindsError.h"
#include "kinds/builder/ModelBuilder.h"
#include "kinds/model/Manifest.h"
#include "kinds/model/ModelFiles.h"

namespace tarnwick::kinds {

// Reads the base's manifest, gathers the base's share and then the user's in a local builder, and
// hands folder and work to that builder's Build as the last step. Every drop and every name must
// match a kind or a KindsError ends the call before Build. The lambdas share two lookups: dropped
// filters kinds and values by id, and names gives a kind the user's name for it, or else the
// base's name or the user's bare id.
void ModelBuilder::BuildFrom(const std::string& base, const UserKinds& user,
                             const std::string& folder, const std::string& work) {
    const Manifest manifest = Manifest::Read(base);
    std::set<std::string> dropped(user.drops.begin(), user.drops.end());
    // Drops are matched against the base's ids alone, so a drop naming one of the user's own new
    // kinds throws too. It happens before any list or value file is opened.
    for (const std::string& drop : user.drops) {
        if (std::none_of(manifest.kinds.begin(), manifest.kinds.end(),
                         [&](const Manifest::Kind& kind) { return kind.id == drop; })) {
            throw KindsError("No kind to drop: " + drop);
        }
    }
    std::map<std::string, std::string> names(user.names.begin(), user.names.end());
    const auto nameOf = [&](const std::string& id, const std::string& fallback) {
        const auto named = names.find(id);
        return named == names.end() ? fallback : named->second;
    };
    ModelBuilder builder;
    for (const Manifest::Kind& kind : manifest.kinds) {
        if (dropped.count(kind.id) == 0) {
            builder.AddKind({kind.id, nameOf(kind.id, kind.name)});
        }
    }
    for (const Manifest::List& list : manifest.lists) {
        builder.AddList(list.name, ReadFile(base + "/" + list.file));
    }
    for (const Manifest::Package& package : manifest.packages) {
        builder.AddPackage(package.name, package.version);
    }
    const auto keep = [&](const std::vector<Labelled>& values, bool heldOut) {
        for (const Labelled& value : values) {
            if (dropped.count(value.kind) == 0) {
                heldOut ? builder.AddHeldOut(value) : builder.AddValue(value);
            }
        }
    };
    keep(ReadValues(base + "/" + kValuesFile), false);
    keep(ReadValues(base + "/" + kHeldOutFile), true);
    // A user's kind: every fifth value held out, the others trained.
    const auto addUserValues = [&](const std::string& id, const std::vector<std::string>& values) {
        builder.AddKind({id, nameOf(id, id)});
        for (std::size_t i = 0; i < values.size(); ++i) {
            const Labelled value{id, values[i]};
            // The index counts from 0, so with every fifth held out the values at 4, 9 and 14 go
            // there, and a file of four values or fewer holds out none.
            i % kHeldOutEvery == kHeldOutEvery - 1 ? builder.AddHeldOut(value)
                                                   : builder.AddValue(value);
        }
    };
    // Each file is read once: a FIFO gives its bytes only once.
    for (const auto& [id, file] : user.lists) {
        std::string bytes = ReadFile(file);
        addUserValues(id, ValueLines(bytes, file));
        // Moved only now: ValueLines above needs the bytes, and the other order would hand it a
        // moved-from string.
        builder.AddList(id, std::move(bytes));
    }
    for (const auto& [id, file] : user.values) {
        addUserValues(id, ValueLines(ReadFile(file), file));
    }
    // This check has to wait until the user's kinds are in, since a name may be meant for one of
    // them. A name for a dropped kind throws, unless the user adds a kind of the same id.
    for (const auto& named : user.names) {
        const std::string& id = named.first;
        if (std::none_of(builder.m_kinds.begin(), builder.m_kinds.end(),
                         [&](const KindSpec& kind) { return kind.id == id; })) {
            throw KindsError("No kind to name: " + id);
        }
    }
    builder.Build(folder, work);
}

}  // namespace tarnwick::kinds
