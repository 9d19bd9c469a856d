/*
 * Opens a trained model folder, checks that its parts agree, and then ranks kinds for single
 * values. A value is trimmed, turned by the extractor into a string of test results, and ranked by
 * the network on that string; fixed requirements then strike out kinds the results rule out. The
 * constructor does all the checking, so that classification can index its tables without further
 * tests. Results and ranking live in members that the next call overwrites, so one model serves
 * one caller at a time.
 */
#include "kinds/KindModel.h"

#include <sys/stat.h>

#include <algorithm>

#include "Bulwark/Trap.h"
#include "classifier/FieldClassifier.h"
#include "kinds/KindsError.h"
#include "kinds/Text.h"

namespace tarnwick::kinds {

namespace {

// Differs from kNoKind and from every kind index, so an unassigned letter can be told from the
// background.
constexpr int kUnknownState = -2;

bool IsFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The closing step with 0xff marks the end of each text, so that "ab" then "c" does not digest the
// same bytes as "a" then "bc".
std::uint64_t Mix(std::uint64_t digest, std::string_view text) {
    for (char c : text) {
        digest = (digest ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    }
    return (digest ^ 0xff) * 0x100000001b3ULL;
}

// Lists are numbered in manifest order, which is the order ModelBuilder::Build loaded them in for
// training.
KindLists LoadLists(const std::string& folder, const Manifest& manifest) {
    KindLists lists;
    for (const Manifest::List& list : manifest.lists) {
        const std::string path = folder + "/" + list.file;
        if (!IsFile(path)) {
            throw KindsError("Kinds model " + folder + " is incomplete: missing list " + list.file);
        }
        lists.AddFile(list.name, path);
    }
    return lists;
}

}  // namespace

KindModel::KindModel(const std::string& folder)
    : m_folder(folder),
      m_manifest(Manifest::Read(folder)),
      m_lists(LoadLists(folder, m_manifest)),
      m_extractor(m_lists),
      m_network(std::make_unique<FieldClassifier>()) {
    // Labels must match in number and order, because a test is known only by its position in the
    // result string: a swapped pair would feed the network the wrong answers without any error.
    const std::vector<Extractor::Test>& tests = m_extractor.Tests();
    bool same = tests.size() == m_manifest.tests.size();
    for (std::size_t t = 0; same && t < tests.size(); ++t) {
        same = tests[t].label == m_manifest.tests[t];
    }
    if (!same) {
        throw KindsError("Kinds model " + folder +
                         " was built for other tests than this library's: rebuild it");
    }
    const std::string network = folder + "/" + m_manifest.network;
    if (!IsFile(network)) {
        throw KindsError("Kinds model " + folder + " is incomplete: missing " + m_manifest.network);
    }
    try {
        m_network->InitializeThruFile(String(network));
    } catch (const TrapException& trap) {
        throw KindsError("Kinds model " + folder +
                         " has a network that does not load: " + trap.GetMessage());
    }
    MapStates();
    MapRequirements();
    // The digest covers letters, ids and test labels in order. Display names, lists and network
    // weights are left out, so renaming a kind keeps the fingerprint.
    m_fingerprint = 0xcbf29ce484222325ULL;
    for (const Manifest::Kind& kind : m_manifest.kinds) {
        m_fingerprint = Mix(Mix(m_fingerprint, std::string_view(&kind.letter, 1)), kind.id);
    }
    for (const std::string& test : m_manifest.tests) {
        m_fingerprint = Mix(m_fingerprint, test);
    }
}

// Defined here because the header only declares FieldClassifier, and unique_ptr needs the complete
// type to delete it.
KindModel::~KindModel() = default;

void KindModel::MapStates() {
    m_kindOfLetter.fill(kUnknownState);
    m_kindOfLetter[static_cast<unsigned char>(m_manifest.background)] = kNoKind;
    for (std::size_t k = 0; k < m_manifest.kinds.size(); ++k) {
        m_kindOfLetter[static_cast<unsigned char>(m_manifest.kinds[k].letter)] =
            static_cast<int>(k);
    }
    // Every state of the network must be a kind of the manifest, and every kind a state.
    Extract("");
    // The ranking of an empty value is used only for its state names. A manifest of 3 kinds needs
    // 4 states, the fourth being the background. Classify relies on this check when it reads
    // name[0] and looks up the letter.
    const Vector<FieldClassifier::RankedState>& ranking = m_network->Rank(m_results);
    if (static_cast<std::size_t>(ranking.Size()) != m_manifest.kinds.size() + 1) {
        throw KindsError("Kinds model " + m_folder + " is incomplete: its network has " +
                         std::to_string(ranking.Size()) + " states for " +
                         std::to_string(m_manifest.kinds.size() + 1) + " kinds");
    }
    for (std::int32_t s = 0; s < ranking.Size(); ++s) {
        const std::string_view name = ranking.At(s).name;
        if (name.empty() || m_kindOfLetter[static_cast<unsigned char>(name[0])] == kUnknownState) {
            throw KindsError("Kinds model " + m_folder + " is incomplete: state " +
                             std::string(name) + " is no kind of its manifest");
        }
    }
}

// A requirement for a kind that this model lacks is skipped, and a kind without a requirement
// keeps test -1, which ApplyRequirements lets through.
void KindModel::MapRequirements() {
    m_requiredTest.assign(m_manifest.kinds.size(), -1);
    m_requiredStates.assign(m_manifest.kinds.size(), "");
    const std::vector<Extractor::Test>& tests = m_extractor.Tests();
    for (const Extractor::Requirement& requirement : Extractor::Requirements()) {
        const int kind = FindKind(requirement.kind);
        for (std::size_t t = 0; kind != kNoKind && t < tests.size(); ++t) {
            if (tests[t].label == requirement.test) {
                m_requiredTest[static_cast<std::size_t>(kind)] = static_cast<int>(t);
                m_requiredStates[static_cast<std::size_t>(kind)] = requirement.states;
            }
        }
    }
}

// The background has no requirement and always stays. With A 0.5, B 0.3 and background 0.2, a
// failed requirement of A leaves 0.5 in all, so the ranking becomes B 0.6, background 0.4, A 0.
void KindModel::ApplyRequirements() {
    double kept = 0;
    for (Ranked& entry : m_ranking) {
        if (entry.kind != kNoKind) {
            const std::size_t kind = static_cast<std::size_t>(entry.kind);
            const int test = m_requiredTest[kind];
            if (test >= 0 && m_requiredStates[kind].find(
                                 m_results[static_cast<std::size_t>(test)]) == std::string::npos) {
                entry.confidence = 0;
            }
        }
        kept += entry.confidence;
    }
    // Nothing is left to share out, and dividing by zero would spoil the confidences.
    if (kept <= 0) {
        return;
    }
    for (Ranked& entry : m_ranking) {
        entry.confidence /= kept;
    }
    // Stable, so that kinds with equal confidence stay in the network's order.
    std::stable_sort(m_ranking.begin(), m_ranking.end(),
                     [](const Ranked& a, const Ranked& b) { return a.confidence > b.confidence; });
}

int KindModel::FindKind(std::string_view id) const {
    for (std::size_t k = 0; k < m_manifest.kinds.size(); ++k) {
        if (m_manifest.kinds[k].id == id) {
            return static_cast<int>(k);
        }
    }
    return kNoKind;
}

const std::string& KindModel::Extract(std::string_view value) {
    m_extractor.Extract(value, m_results);
    return m_results;
}

const std::vector<KindModel::Ranked>& KindModel::Classify(std::string_view value) {
    m_ranking.clear();
    value = TrimBlanks(value);
    // An empty value skips the network, but the answer still has an entry for every kind, as
    // callers get for other values. The old results are cleared so that Results() does not
    // describe an earlier value.
    if (value.empty()) {
        m_results.clear();
        m_ranking.push_back({kNoKind, 1.0});
        for (std::size_t k = 0; k < m_manifest.kinds.size(); ++k) {
            m_ranking.push_back({static_cast<int>(k), 0.0});
        }
        return m_ranking;
    }
    Extract(value);
    const Vector<FieldClassifier::RankedState>& ranking = m_network->Rank(m_results);
    for (std::int32_t s = 0; s < ranking.Size(); ++s) {
        const FieldClassifier::RankedState& state = ranking.At(s);
        m_ranking.push_back(
            {m_kindOfLetter[static_cast<unsigned char>(state.name[0])], state.confidence});
    }
    ApplyRequirements();
    return m_ranking;
}

}  // namespace tarnwick::kinds
