// Inference over a network: the confidence level of a hypothesis state for a test-result
// string, the products it is made of, and the per-test DP and CP figures. What it keeps
// beside the model (the dense index of probabilities, the two bounded caches and the buffers
// of the question being answered) is one per-engine State; the nodes of the network tell it
// before anything it was derived from changes, and it drops it all.
#ifndef TARNWICK_NETWORK_INFERENCE_H
#define TARNWICK_NETWORK_INFERENCE_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "network/DubiousData.h"
#include "network/ProbabilityIndex.h"
#include "network/ProbabilityMirror.h"
#include "network/ResultCache.h"

namespace tarnwick {

class NaiveBayesNet;

class Inference : public ProbabilityMirror {
  public:
    // A new product is stored only while fewer are held; otherwise the cache is emptied.
    static constexpr std::int32_t kProductCacheBound = 97;
    // A new confidence level is stored only while fewer are held.
    static constexpr std::int32_t kConfidenceCacheBound = 997;

    explicit Inference(NaiveBayesNet& network) : m_network(network) {}
    Inference(const Inference&) = delete;
    Inference& operator=(const Inference&) = delete;
    ~Inference() = default;

    void Forget() override;
    // The network has just passed its whole check; until it changes, the figures need not
    // check it again.
    void Checked() { m_state.checked = true; }

    double GetConfidenceLevel(const String& condition, const String& results);
    double GetProduct(const String& results, const String& condition);
    // The confidence level of every hypothesis state, in state order: the answers, failures
    // and effect on both caches of asking GetConfidenceLevel for each condition in turn.
    // Valid until the next question.
    const std::vector<double>& GetConfidenceLevels(std::string_view results);
    // The name of the hypothesis state at position; valid until the next question after a
    // change of the network, which rebuilds the index that holds it.
    std::string_view StateName(std::int32_t position) const {
        return m_state.index.StateName(position);
    }
    std::int32_t ConfidenceCacheSize() const { return m_state.confidenceCache.Size(); }
    std::int32_t ProductCacheSize() const { return m_state.productCache.Size(); }

    AutoPtr<DubiousDataLists> GetDPValues();
    AutoPtr<DubiousDataLists> GetCPValues();
    static int MaxDifference(HashTable<Double>& percentages);

  private:
    // An observed result: its test's position and its probabilities under each condition.
    struct Observed {
        std::size_t test;
        const double* column;
    };
    // What one engine's questions share beside the model.
    struct State {
        ProbabilityIndex index;
        ResultCache confidenceCache;
        ResultCache productCache;
        // The question being answered: its observed results, the products computed so far
        // (a product the cache has dropped meanwhile is stored again, not computed again),
        // the sums of the others' products, and the answers. Products and sums have room for
        // whole blocks past the states.
        std::vector<Observed> observed;
        std::vector<const double*> columns;
        std::vector<double> products;
        std::vector<unsigned char> productKnown;
        std::vector<double> others;
        std::vector<double> levels;
        // Which products of the question the product cache holds, one bit per condition.
        std::vector<std::uint64_t> cached;
        // Whether the network passed its whole check since it last changed.
        bool checked = false;
    };
    // One question about a test-result string: the rows of both caches for it.
    struct Query {
        std::string_view results;
        std::size_t hash;
        ResultCache::Row* confidence;
        ResultCache::Row* product;
        // Whether the observed results and the products computed one by one are set up.
        bool prepared;
    };
    // How the product cache fares under the requests of one ranking, replayed on a bit set.
    struct Replay {
        std::int32_t held;
        std::int32_t heldOfQuery;
        bool emptied;
    };

    const ProbabilityIndex& Index();
    std::int32_t ConditionIndex(const String& condition);
    void CheckResultsLength(std::string_view results) const;
    Query QueryOf(std::string_view results);
    double LevelOf(Query& query, std::int32_t asked);
    double ProductOf(Query& query, std::int32_t condition);
    double StoreProduct(Query& query, std::int32_t condition);
    double ComputeProduct(Query& query, std::int32_t condition);
    void PrepareObserved(std::string_view results);
    double MissingConditional(std::size_t test, char state, std::int32_t condition);
    double KeyedProduct(const String& results, const String& condition);

    bool LevelsAtOnce(Query& query);
    bool MultiplyProducts(std::string_view results);
    template <std::size_t kBlock>
    void MultiplyBlocks(std::size_t count, std::size_t tests);
    template <std::size_t kWidth>
    bool MultiplyOneBlock(std::string_view results);
    void SumOthers();
    template <std::size_t kWidth>
    void SumBlocks(std::size_t count);
    void DivideLevels();
    void ReplayProductRequests(Query& query);
    void RequestProducts(Replay& replay, std::int32_t from, std::int32_t to);

    AutoPtr<DubiousDataLists> Figures(bool perCondition);
    void CheckNetwork();
    double Percentage(std::int32_t condition, std::string_view results);

    NaiveBayesNet& m_network;
    State m_state;
};

}  // namespace tarnwick

#endif
