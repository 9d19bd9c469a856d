// A model of kinds opened from its folder: the manifest, the lists, the extractor and the
// trained network, which ranks the kinds of a value. Only read once opened: every thread and
// every column shares one, each classifying with a ClassifyState of its own.
#ifndef TARNWICK_KINDS_KINDMODEL_H
#define TARNWICK_KINDS_KINDMODEL_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/base/Text.h"
#include "kinds/model/ClassifyState.h"
#include "kinds/model/Extractor.h"
#include "kinds/model/KindLists.h"
#include "kinds/model/Manifest.h"
#include "kinds/model/Scorer.h"

namespace tarnwick::kinds {

class KindModel {
  public:
    // The index that stands for the background of no kind.
    static constexpr int kNoKind = -1;

    // kind: an index into Kinds(), or kNoKind.
    using Ranked = RankedKind;

    // Throws KindsError when the folder is not a complete model of this format.
    explicit KindModel(const std::string& folder);
    ~KindModel();
    KindModel(const KindModel&) = delete;
    KindModel& operator=(const KindModel&) = delete;

    const std::string& Folder() const { return m_folder; }
    const Manifest& GetManifest() const { return m_manifest; }
    const std::vector<Manifest::Kind>& Kinds() const { return m_manifest.kinds; }
    const Extractor& GetExtractor() const { return m_extractor; }
    const KindLists& Lists() const { return m_lists; }
    const Scorer& GetScorer() const { return *m_scorer; }
    // The kind of hypothesis state h of the network (kNoKind for the background).
    int KindOfState(std::size_t h) const { return m_kindOfState[h]; }
    // A digest of the kinds and tests: column states carried between processes must agree.
    std::uint64_t Fingerprint() const { return m_fingerprint; }
    int FindKind(std::string_view id) const;

    // Every kind and the background, likeliest first (ties in the network's order); an empty
    // value is of no kind with confidence 1. Valid until the state's next use.
    const std::vector<Ranked>& Classify(std::string_view value, ClassifyState& state,
                                        std::size_t top = static_cast<std::size_t>(-1)) const;
    // Every kind and the background ranked by confidences of the states of the state's last
    // scored value (its own, or others that are 0 where its are: a column's, weighed by its
    // name), as Classify ranks them; valid until the state's next use.
    const std::vector<Ranked>& Rank(const std::vector<double>& confidences, ClassifyState& state,
                                    std::size_t top) const;
    // The confidence of each hypothesis state of the network (KindOfState names its kind),
    // without ranking them, into the state's confidences.
    const std::vector<double>& Score(std::string_view value, ClassifyState& state) const;
    // Asks the memory for the lists' entries that classifying value will read first: a caller
    // classifying many values gives the next one before classifying this one.
    void Prefetch(std::string_view value) const { m_extractor.Prefetch(TrimBlanks(value)); }
    // The state of the greatest confidence (the first of equals).
    static std::size_t Likeliest(const std::vector<double>& confidences);
    // One test's part in a value's kind: see TarnwickKindsWeight.
    using Weight = TestWeight;
    // The weights of the value's tests for kind against against, largest magnitude first;
    // valid until the state's next use.
    const std::vector<Weight>& Explain(std::string_view value, int kind, int against,
                                       ClassifyState& state) const;

    // The test-result string of a value, into the state's results.
    const std::string& Extract(std::string_view value, ClassifyState& state) const;

  private:
    // The trained network's states and probabilities, as the library's loader reads them.
    void LoadNetwork(const std::string& path);
    std::string ReadTrained(const std::string& path) const;
    void MapRequirements();
    void MapRuledOut();
    // The states that may be the value of the state's results (a kind whose requirement it
    // fails may not).
    void AllowStates(ClassifyState& state) const;
    // The network's state of a kind index (kNoKind: the background).
    std::size_t StateOf(int kind) const;

    std::string m_folder;
    Manifest m_manifest;
    KindLists m_lists;
    Extractor m_extractor;
    std::unique_ptr<Scorer> m_scorer;
    // The kind of each hypothesis state in the network's order (kNoKind for the background).
    std::vector<int> m_kindOfState;
    // Per hypothesis state: the position of its kind's required test in a test-result string
    // (-1 for none) and the test states that allow it.
    struct StateRequirement {
        int test = -1;
        // The result that AllowStates looks at, and what it counts for each state of it.
        std::size_t result = 0;
        std::array<unsigned char, 256> allows = AllowAll();
    };
    static std::array<unsigned char, 256> AllowAll() {
        std::array<unsigned char, 256> all;
        all.fill(1);
        return all;
    }
    std::vector<StateRequirement> m_stateRequirements;
    // The same requirements by test, for AllowStates: the tests some state requires, per test
    // the states that require it and per test and result the states it rules out, a bit each
    // (m_stateWords words a set; a state is a letter, so there are at most 256). Each state
    // requires one test, so the sets of two tests never meet, and a value starts from the
    // states that "n" in every required test rules out and changes only the tests it is not
    // "n" in.
    static constexpr std::size_t kStateWords = 4;
    using StateSet = std::array<std::uint64_t, kStateWords>;
    std::vector<std::size_t> m_requiredTests;
    // Per test, its index in m_requiredTests (-1 for none); eight results at a time that
    // hold required ones, each from its first test with 0xff at the bytes of the required.
    std::vector<int> m_requiredIndex;
    struct RequiredEight {
        std::size_t begin;
        std::uint64_t bytes;
        // 0xff at every required test of the eight, the earlier eight's too where they overlap
        // (the last eight ends at the string's end): the tests its results are applied from.
        std::uint64_t every;
    };
    std::vector<RequiredEight> m_requiredEights;
    std::vector<StateSet> m_requiring;
    std::vector<std::uint64_t> m_ruledOut;  // [(test index * 256 + result) * m_stateWords + w]
    StateSet m_ruledOutByNo{};
    std::size_t m_stateWords = 0;
    std::size_t m_backgroundState = 0;
    std::uint64_t m_fingerprint = 0;
};

}  // namespace tarnwick::kinds

#endif
