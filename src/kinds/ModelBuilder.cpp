/*
 * Trains a model folder from labelled values and measures it on values held out of training. Build
 * checks its input, copies the lists, derives the tests from them, writes a definition and a
 * sample file for the network, trains it, and writes the manifest; only then can the folder be
 * reopened as a KindModel to count right answers. BuildFrom starts from the manifest and stored
 * values of an existing model, applies a user's drops, additions and names to a fresh builder, and
 * runs the same Build. One letter per kind ties the definition, samples and manifest together.
 */
#include "kinds/ModelBuilder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "Bulwark/SmartString.h"
#include "classifier/FieldClassifier.h"
#include "kinds/Extractor.h"
#include "kinds/KindLists.h"
#include "kinds/KindModel.h"
#include "kinds/KindsError.h"
#include "kinds/Text.h"

namespace tarnwick::kinds {

namespace {

// The first characters of the kinds' states, in the order of the kinds; the background has
// its own.
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Not among kLetters, so it cannot clash with the letter of a kind.
constexpr char kBackgroundLetter = '_';

// Makes the folder and any missing folder above it.
void MakeFolder(const std::string& path) {
    // The search starts at 1 to pass over a leading slash, which would give an empty folder name.
    // For "/a/b" the rounds make "/a" and then, with no slash left, "/a/b". A folder that exists
    // already is no error, so building again into the same place works.
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
            throw KindsError("Cannot make folder: " + folder + ": " + std::strerror(errno));
        }
        if (slash == std::string::npos) {
            return;
        }
    }
}

void CopyFile(const std::string& from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        throw KindsError("Cannot open file: " + from);
    }
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
    // Closing flushes the buffer, so a write that fails only at the end, as on a full disk, is
    // seen by the test below.
    out.close();
    if (!out) {
        throw KindsError("Cannot write file: " + to);
    }
}

// Accepts 1 to 40 characters, starting with a letter and not ending in a hyphen: "post-code2"
// passes, "2nd" and "code-" do not. Tabs and '#' are thereby kept out of ids, which start the
// lines that ReadPairs parses.
bool IsWellFormedId(const std::string& id) {
    if (id.empty() || id.size() > 40 || !IsLower(id.front()) || id.back() == '-') {
        return false;
    }
    for (char c : id) {
        if (!IsLower(c) && !IsDigit(c) && c != '-') {
            return false;
        }
    }
    return true;
}

// Splits each line at its first tab only, so later tabs stay in the second part; ReadAccuracy
// depends on this for its two numbers. Empty lines and lines starting with '#' are skipped.
std::vector<std::pair<std::string, std::string>> ReadPairs(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw KindsError("Cannot open file: " + path);
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string line;
    std::size_t number = 0;
    while (std::getline(file, line)) {
        // Counts skipped lines too, so that the number in the error matches the line in the file.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos) {
            throw KindsError("No tab in line " + std::to_string(number) + " of " + path);
        }
        pairs.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    }
    return pairs;
}

// The values of a user's file, one a line, blank lines left out.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw KindsError("Cannot open file: " + path);
    }
    std::vector<std::string> values;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // Tested before blankness, so a line of nothing but tabs is an error and not a blank line.
        // The message quotes at most 80 characters of the line.
        if (line.find('\t') != std::string::npos) {
            throw KindsError("A value holds a tab in " + path + ": " + line.substr(0, 80));
        }
        // Trimming only decides whether the line is blank; the value is kept with its surrounding
        // blanks.
        if (!TrimBlanks(line).empty()) {
            values.push_back(line);
        }
    }
    if (file.bad()) {
        throw KindsError("Cannot read file: " + path);
    }
    return values;
}

// Writes the form that ReadValues reads back, which lets BuildFrom start from a finished model. A
// stream that failed to open stays failed, so the one test at the end covers opening too.
void WriteValues(const std::string& path, const std::vector<ModelBuilder::Labelled>& values) {
    std::ofstream file(path, std::ios::binary);
    for (const ModelBuilder::Labelled& value : values) {
        file << value.kind << "\t" << value.value << "\n";
    }
    if (!file) {
        throw KindsError("Cannot write file: " + path);
    }
}

}  // namespace

std::vector<ModelBuilder::Labelled> ModelBuilder::ReadValues(const std::string& path) {
    std::vector<Labelled> values;
    for (auto& [kind, value] : ReadPairs(path)) {
        values.push_back({std::move(kind), std::move(value)});
    }
    return values;
}

std::vector<ModelBuilder::KindSpec> ModelBuilder::ReadKinds(const std::string& path) {
    std::vector<KindSpec> kinds;
    for (auto& [id, name] : ReadPairs(path)) {
        kinds.push_back({std::move(id), std::move(name)});
    }
    return kinds;
}

void ModelBuilder::AddKind(const KindSpec& kind) {
    m_kinds.push_back(kind);
}

// Only records the source; the file is first opened in Build. m_lists and m_listSources grow
// together, and Build pairs them by index.
void ModelBuilder::AddList(const std::string& name, const std::string& path) {
    m_lists.push_back({name, "lists/" + name + ".txt"});
    m_listSources.push_back(path);
}

void ModelBuilder::AddPackage(const std::string& name, const std::string& version) {
    m_packages.push_back({name, version});
}

// Runs before Build writes anything, so bad input leaves no half-made folder. Only training values
// are checked and counted here, not the held-out ones.
void ModelBuilder::CheckKinds() const {
    // Build gives kind k the letter kLetters[k], so this limit of 62 keeps that index in range.
    if (m_kinds.size() > kLetters.size()) {
        throw KindsError("Too many kinds: at most " + std::to_string(kLetters.size()));
    }
    std::set<std::string> ids;
    for (const KindSpec& kind : m_kinds) {
        if (!IsWellFormedId(kind.id) || kind.id == kBackground) {
            throw KindsError("Malformed kind id (lower-case letters, digits and hyphens): " +
                             kind.id);
        }
        if (!ids.insert(kind.id).second) {
            throw KindsError("Kind id given twice: " + kind.id);
        }
    }
    std::map<std::string, std::size_t> counts;
    for (const Labelled& value : m_values) {
        if (value.kind != kBackground && ids.count(value.kind) == 0) {
            throw KindsError("Value of an unknown kind: " + value.kind);
        }
        ++counts[value.kind];
    }
    for (const KindSpec& kind : m_kinds) {
        // Indexing the map gives 0 for a kind that has no values at all, so such a kind fails here
        // as well.
        if (counts[kind.id] < kMinimumValues) {
            throw KindsError("Kind " + kind.id + " has " + std::to_string(counts[kind.id]) +
                             " values; it needs at least " + std::to_string(kMinimumValues));
        }
    }
    if (counts[kBackground] < kMinimumValues) {
        throw KindsError("The background of no kind needs at least " +
                         std::to_string(kMinimumValues) + " values");
    }
}

// The order of steps matters: the tests depend on the loaded lists, the samples on the tests, the
// network on the samples, and the accuracy on a complete folder with its manifest.
void ModelBuilder::Build(const std::string& folder, const std::string& work) {
    CheckKinds();
    MakeFolder(folder);
    MakeFolder(folder + "/lists");
    MakeFolder(work);
    Manifest manifest;
    manifest.background = kBackgroundLetter;
    manifest.packages = m_packages;
    manifest.lists = m_lists;
    KindLists lists;
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        const std::string target = folder + "/" + m_lists[l].file;
        CopyFile(m_listSources[l], target);
        // Loaded from the copy and in the order of the manifest, just as KindModel will do, so
        // list numbers are the same in training and in use.
        lists.AddFile(m_lists[l].name, target);
    }
    const Extractor extractor(lists);
    for (const Extractor::Test& test : extractor.Tests()) {
        manifest.tests.push_back(test.label);
    }
    // Maps ids to letters for the samples. For three kinds the states string becomes "A, B, C, _",
    // which gives the network the 4 states that KindModel expects.
    std::map<std::string, char> letterOf{{kBackground, kBackgroundLetter}};
    std::string states;
    for (std::size_t k = 0; k < m_kinds.size(); ++k) {
        manifest.kinds.push_back({kLetters[k], m_kinds[k].id, m_kinds[k].name});
        letterOf[m_kinds[k].id] = kLetters[k];
        states += std::string(1, kLetters[k]) + ", ";
    }
    states += kBackgroundLetter;

    const std::string definition = folder + "/kinds.def";
    {
        // The inner block closes the stream, so the definition is fully written before its path
        // goes to Train. The samples below are handled the same way.
        std::ofstream file(definition, std::ios::binary);
        file << "# The kinds of short values; the tests are those of the kinds extractor.\n";
        file << "H = \"Kind\" " << states << "\n" << extractor.DefinitionLines();
        if (!file) {
            throw KindsError("Cannot write file: " + definition);
        }
    }
    const std::string samples = work + "/kinds.samples";
    {
        std::ofstream file(samples, std::ios::binary);
        std::string results;
        for (const Labelled& value : m_values) {
            extractor.Extract(value.value, results);
            // CheckKinds has refused values of unknown kinds, so the lookup always finds a letter.
            // A sample of the first kind starts with ";TESTS", a tab and "A", followed by its test
            // results.
            file << ";TESTS\t" << letterOf[value.kind] << "\t" << results << "\n";
        }
        if (!file) {
            throw KindsError("Cannot write file: " + samples);
        }
    }
    FieldClassifier engine;
    engine.Train(String(definition), String(samples), String(folder + "/" + manifest.network));
    MakeFolder(folder + "/training");
    WriteValues(folder + "/" + kValuesFile, m_values);
    WriteValues(folder + "/" + kHeldOutFile, m_heldOut);
    manifest.Write(folder);
    WriteAccuracy(folder);
}

// Opens the new folder through KindModel, so a model that would not load makes the build fail here
// and not at its first use.
void ModelBuilder::WriteAccuracy(const std::string& folder) const {
    KindModel model(folder);
    std::map<std::string, std::pair<std::size_t, std::size_t>> tally;
    for (const KindSpec& kind : m_kinds) {
        // Creates a zero entry, so a kind without held-out values still has a line, with 0 right
        // of 0.
        tally[kind.id];
    }
    tally[kBackground];
    for (const Labelled& value : m_heldOut) {
        // The ranking is sorted with the likeliest first, so its front is the model's answer.
        const int kind = model.Classify(value.value, 1).front().kind;
        const std::string answer = kind == KindModel::kNoKind
                                       ? kBackground
                                       : model.Kinds()[static_cast<std::size_t>(kind)].id;
        auto& [right, all] = tally[value.kind];
        right += answer == value.kind ? 1 : 0;
        ++all;
    }
    const std::string path = folder + "/" + kAccuracyFile;
    std::ofstream file(path, std::ios::binary);
    file << "# kind\tright\theld-out values\n";
    // Lines follow the order of the kinds, not the sorted order of the map, and the background
    // comes last.
    for (const KindSpec& kind : m_kinds) {
        file << kind.id << "\t" << tally[kind.id].first << "\t" << tally[kind.id].second << "\n";
    }
    file << kBackground << "\t" << tally[kBackground].first << "\t" << tally[kBackground].second
         << "\n";
    if (!file) {
        throw KindsError("Cannot write file: " + path);
    }
}

// The heading starts with '#', so ReadPairs skips it. A line for "city" with 45 right of 50
// arrives as "city" and "45", tab, "50", and is split again here at the remaining tab.
std::vector<ModelBuilder::Accuracy> ModelBuilder::ReadAccuracy(const std::string& folder) {
    std::vector<Accuracy> figures;
    for (const auto& [kind, rest] : ReadPairs(folder + "/" + kAccuracyFile)) {
        const std::size_t tab = rest.find('\t');
        figures.push_back({kind, static_cast<std::size_t>(std::stoull(rest.substr(0, tab))),
                           static_cast<std::size_t>(std::stoull(rest.substr(tab + 1)))});
    }
    return figures;
}

// The folder must not be the base itself: CopyFile empties its target before it reads, so a list
// copied onto itself would be lost.
void ModelBuilder::BuildFrom(const std::string& base, const UserKinds& user,
                             const std::string& folder, const std::string& work) {
    const Manifest manifest = Manifest::Read(base);
    std::set<std::string> dropped(user.drops.begin(), user.drops.end());
    for (const std::string& drop : user.drops) {
        // A misspelt drop is an error, since ignoring it would quietly keep the kind.
        if (std::none_of(manifest.kinds.begin(), manifest.kinds.end(),
                         [&](const Manifest::Kind& kind) { return kind.id == drop; })) {
            throw KindsError("No kind to drop: " + drop);
        }
    }
    std::map<std::string, std::string> names(user.names.begin(), user.names.end());
    // The user's name wins; otherwise a base kind keeps its old name and a new kind is shown by
    // its id.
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
    // Every list of the base stays, whatever kinds are dropped; drops affect only kinds and their
    // values.
    for (const Manifest::List& list : manifest.lists) {
        builder.AddList(list.name, base + "/" + list.file);
    }
    for (const Manifest::Package& package : manifest.packages) {
        builder.AddPackage(package.name, package.version);
    }
    // The base's split is kept: what was held out before stays held out, so no old test value
    // slips into training. Only the base's values are filtered, so a user may drop a kind and add
    // another under the same id.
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
            // With kHeldOutEvery at 5, 12 values hold out those at index 4 and 9 and train the
            // other 10. The training share must still reach kMinimumValues.
            i % kHeldOutEvery == kHeldOutEvery - 1 ? builder.AddHeldOut(value)
                                                   : builder.AddValue(value);
        }
    };
    // The file serves twice here, as a list that the extractor can look values up in and as
    // examples of the kind. The files in user.values give examples only.
    for (const auto& [id, file] : user.lists) {
        builder.AddList(id, file);
        addUserValues(id, ReadLines(file));
    }
    for (const auto& [id, file] : user.values) {
        addUserValues(id, ReadLines(file));
    }
    // Checked once all kinds are in, because a name may be for a kind of the base or a new one.
    // Naming a dropped kind fails unless the user added it again. Nothing has been written yet at
    // this point.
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
