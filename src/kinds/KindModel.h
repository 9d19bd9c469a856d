// A model of kinds opened from its folder: the manifest, the lists, the extractor and the
// trained network, which ranks the kinds of a value.
#ifndef TARNWICK_KINDS_KINDMODEL_H
#define TARNWICK_KINDS_KINDMODEL_H

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/Extractor.h"
#include "kinds/KindLists.h"
#include "kinds/Manifest.h"

namespace tarnwick {
class FieldClassifier;
}

namespace tarnwick::kinds {

class KindModel {
  public:
    // The index that stands for the background of no kind.
    static constexpr int kNoKind = -1;

    struct Ranked {
        int kind;  // index into Kinds(), or kNoKind
        double confidence;
    };

    // Throws KindsError when the folder is not a complete model of this format.
    explicit KindModel(const std::string& folder);
    ~KindModel();
    KindModel(const KindModel&) = delete;
    KindModel& operator=(const KindModel&) = delete;

    const std::string& Folder() const { return m_folder; }
    const Manifest& GetManifest() const { return m_manifest; }
    const std::vector<Manifest::Kind>& Kinds() const { return m_manifest.kinds; }
    const Extractor& GetExtractor() const { return m_extractor; }
    // A digest of the kinds and tests: column states carried between processes must agree.
    std::uint64_t Fingerprint() const { return m_fingerprint; }
    int FindKind(std::string_view id) const;

    // Every kind and the background, likeliest first (ties in the network's order); an empty
    // value is of no kind with confidence 1. Valid until the next call.
    const std::vector<Ranked>& Classify(std::string_view value);
    // The test-result string of the last value classified or extracted.
    const std::string& Extract(std::string_view value);
    const std::string& Results() const { return m_results; }

  private:
    void MapStates();
    void MapRequirements();
    // Takes the kinds whose requirement the value fails out of the ranking.
    void ApplyRequirements();

    std::string m_folder;
    Manifest m_manifest;
    KindLists m_lists;
    Extractor m_extractor;
    std::unique_ptr<FieldClassifier> m_network;
    // The kind of each first character of a hypothesis state (kNoKind for the background).
    std::array<int, 256> m_kindOfLetter{};
    // Per kind: the position of its required test in a test-result string (-1 for none) and
    // the states that allow it.
    std::vector<int> m_requiredTest;
    std::vector<std::string> m_requiredStates;
    std::uint64_t m_fingerprint = 0;
    std::string m_results;
    std::vector<Ranked> m_ranking;
};

}  // namespace tarnwick::kinds

#endif
