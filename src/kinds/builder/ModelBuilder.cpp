/*
 * Turns collected kinds, lists and labelled values into a model folder that KindModel can load.
 * The Add calls gather the input in memory; Build then checks it, writes the lists, makes the
 * extractor from them, writes a definition and a sample file, and trains the network from those
 * two. The steps depend on their order, up to the last one, which loads the finished folder to
 * measure it. A kind's position gives it one state letter, and this letter ties together the
 * definition, the samples and the manifest.
 */
#include "kinds/builder/ModelBuilder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "Bulwark/SmartString.h"
#include "classifier/FieldClassifier.h"
#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"
#include "kinds/model/Extractor.h"
#include "kinds/model/KindLists.h"
#include "kinds/model/KindModel.h"
#include "kinds/model/ModelFiles.h"

namespace tarnwick::kinds {

namespace {

// The first characters of the kinds' states, in the order of the kinds; the background has
// its own.
constexpr std::string_view kLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// Lies outside kLetters, so the background cannot share a state with a kind.
constexpr char kBackgroundLetter = '_';

void WriteValues(const std::string& path, const std::vector<ModelBuilder::Labelled>& values) {
    std::ofstream file(path, std::ios::binary);
    for (const ModelBuilder::Labelled& value : values) {
        file << value.kind << "\t" << value.value << "\n";
    }
    // One test after the loop is enough for the writes before it, as a stream that has failed
    // stays failed.
    if (!file) {
        throw KindsError("Cannot write file: " + path);
    }
}

}  // namespace

std::vector<ModelBuilder::Labelled> ModelBuilder::ReadValues(const std::string& path) {
    std::vector<Labelled> values;
    // Each pair is taken by reference so that its strings can be moved into the result.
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

// The two vectors grow together: Build pairs a list's entry with its bytes by their common index.
void ModelBuilder::AddList(const std::string& name, std::string bytes) {
    m_lists.push_back({name, "lists/" + name + ".txt"});
    m_listBytes.push_back(std::move(bytes));
}

void ModelBuilder::AddPackage(const std::string& name, const std::string& version) {
    m_packages.push_back({name, version});
}

// Runs before Build creates a folder, so rejected input leaves nothing on disk.
void ModelBuilder::CheckKinds() const {
    // One letter stands for one kind, and 26 capitals, 26 small letters and 10 digits allow 62.
    if (m_kinds.size() > kLetters.size()) {
        throw KindsError("Too many kinds: at most " + std::to_string(kLetters.size()));
    }
    std::set<std::string> ids;
    for (const KindSpec& kind : m_kinds) {
        // The background's label is reserved, as a kind of the same id could not be told from it
        // in the values.
        if (!Manifest::IsWellFormedId(kind.id) || kind.id == kBackground) {
            throw KindsError("Malformed kind id (lower-case letters, digits and hyphens): " +
                             kind.id);
        }
        if (!ids.insert(kind.id).second) {
            throw KindsError("Kind id given twice: " + kind.id);
        }
    }
    // A kind's values count whole: those trained with and those held out to measure it.
    std::map<std::string, std::size_t> counts;
    // With the minimum of 20, a kind with 15 training and 5 held-out values passes.
    for (const std::vector<Labelled>* values : {&m_values, &m_heldOut}) {
        for (const Labelled& value : *values) {
            // The background is a valid label although it is not among the ids collected above.
            if (value.kind != kBackground && ids.count(value.kind) == 0) {
                throw KindsError("Value of an unknown kind: " + value.kind);
            }
            ++counts[value.kind];
        }
    }
    for (const KindSpec& kind : m_kinds) {
        // Looking up a kind without values inserts a 0, so it is reported as having 0 values.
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
        // The list's file is a path relative to the model folder, such as lists/NAME.txt, so the
        // manifest can carry it unchanged wherever the folder lies.
        const std::string target = folder + "/" + m_lists[l].file;
        WriteFile(target, m_listBytes[l]);
        lists.AddLines(m_lists[l].name, m_listBytes[l]);
    }
    // Made once the lists are complete. The manifest's test labels, the definition's lines and the
    // sample results all come from this one extractor, which keeps them in step with each other.
    const Extractor extractor(lists);
    for (const Extractor::Test& test : extractor.Tests()) {
        manifest.tests.push_back(test.label);
    }
    std::map<std::string, char> letterOf{{kBackground, kBackgroundLetter}};
    std::string states;
    for (std::size_t k = 0; k < m_kinds.size(); ++k) {
        manifest.kinds.push_back({kLetters[k], m_kinds[k].id, m_kinds[k].name});
        letterOf[m_kinds[k].id] = kLetters[k];
        // Two kinds give "A, B, _": each kind adds its letter and a comma, and the background
        // closes the row.
        states += std::string(1, kLetters[k]) + ", ";
    }
    states += kBackgroundLetter;

    const std::string definition = folder + "/kinds.def";
    {
        // The inner block closes the stream, so the text is flushed to disk before Train opens the
        // file; the sample file below is handled the same way.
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
            // Each training value becomes a line with its kind's letter and its test results. The
            // lookup finds a letter for every value because CheckKinds has refused unknown kinds.
            // Held-out values are not written here, so the accuracy is measured on values kept out
            // of the samples.
            file << ";TESTS\t" << letterOf[value.kind] << "\t" << results << "\n";
        }
        if (!file) {
            throw KindsError("Cannot write file: " + samples);
        }
    }
    FieldClassifier engine;
    engine.Train(String(definition), String(samples), String(folder + "/" + manifest.network));
    // The paths of both value files start with training/, so this folder has to exist before they
    // are written.
    MakeFolder(folder + "/training");
    WriteValues(folder + "/" + kValuesFile, m_values);
    WriteValues(folder + "/" + kHeldOutFile, m_heldOut);
    // Written before the accuracy is measured, since WriteAccuracy loads the whole folder as a
    // model.
    manifest.Write(folder);
    WriteAccuracy(folder);
}

void ModelBuilder::WriteAccuracy(const std::string& folder) const {
    // Loaded from disk instead of reusing the trained engine, so the figures describe the model as
    // a reader of the folder gets it.
    const KindModel model(folder);
    ClassifyState state;
    std::map<std::string, std::pair<std::size_t, std::size_t>> tally;
    for (const KindSpec& kind : m_kinds) {
        tally[kind.id];
    }
    tally[kBackground];
    for (const Labelled& value : m_heldOut) {
        // Asks for one answer and compares it alone, so a right kind in second place counts as
        // wrong.
        const int kind = model.Classify(value.value, state, 1).front().kind;
        // An answer of no kind is turned into the background's label, so a background value left
        // unclassified counts as right.
        const std::string answer = kind == KindModel::kNoKind
                                       ? kBackground
                                       : model.Kinds()[static_cast<std::size_t>(kind)].id;
        auto& [right, all] = tally[value.kind];
        right += answer == value.kind ? 1 : 0;
        ++all;
    }
    const std::string path = folder + "/" + kAccuracyFile;
    std::ofstream file(path, std::ios::binary);
    // Holds counts and not a ratio, which leaves the division, and the case of no values, to the
    // reader of the file.
    file << "# kind\tright\theld-out values\n";
    for (const KindSpec& kind : m_kinds) {
        file << kind.id << "\t" << tally[kind.id].first << "\t" << tally[kind.id].second << "\n";
    }
    file << kBackground << "\t" << tally[kBackground].first << "\t" << tally[kBackground].second
         << "\n";
    if (!file) {
        throw KindsError("Cannot write file: " + path);
    }
}

std::vector<ModelBuilder::Accuracy> ModelBuilder::ReadAccuracy(const std::string& folder) {
    std::vector<Accuracy> figures;
    for (const auto& [kind, rest] : ReadPairs(folder + "/" + kAccuracyFile)) {
        // The pair's second half still holds two columns: for a line with 45 and 50, rest is "45",
        // a tab and "50". The tab is at 2, so the first number is taken from the 2 characters
        // before it and the second from position 3 on.
        const std::size_t tab = rest.find('\t');
        figures.push_back({kind, static_cast<std::size_t>(std::stoull(rest.substr(0, tab))),
                           static_cast<std::size_t>(std::stoull(rest.substr(tab + 1)))});
    }
    return figures;
}

}  // namespace tarnwick::kinds
