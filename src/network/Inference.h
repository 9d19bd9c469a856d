// Inference over a network: the confidence level of a hypothesis state for a test-result
// string and the products it is made of. The network is only read; what inference keeps beside
// it (the dense index of probabilities, the two bounded caches and the buffers of the question
// being answered) is one per-engine State, dropped whenever the network tells it of a change.
#ifndef TARNWICK_NETWORK_INFERENCE_H
#define TARNWICK_NETWORK_INFERENCE_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "Bulwark/SmartString.h"
#include "network/LevelCache.h"
#include "network/ProbabilityIndex.h"
#include "network/ProbabilityMirror.h"
#include "network/ProductCache.h"

namespace tarnwick {

class NaiveBayesNet;

class Inference : public ProbabilityMirror {
  public:
    // The network must tell this inference of its changes (NaiveBayesNet::WatchedBy).
    explicit Inference(const NaiveBayesNet& network) : m_network(network) {}
    Inference(const Inference&) = delete;
    Inference& operator=(const Inference&) = delete;
    ~Inference() = default;

    void Forget() override;

    const NaiveBayesNet& Network() const { return m_network; }
    double GetConfidenceLevel(const String& condition, const String& results);
    // The level of the state at position, for a string of the network's length.
    double LevelOf(std::int32_t position, std::string_view results);
    double GetProduct(const String& results, const String& condition);
    // The confidence level of every hypothesis state, in state order: the answers, failures
    // and effect on both caches of asking GetConfidenceLevel for each condition in turn.
    // Valid until the next question.
    const std::vector<double>& GetConfidenceLevels(std::string_view results);
    // The position of a condition among the hypothesis states; traps when it names none.
    std::int32_t ConditionIndex(const String& condition);
    // The name of the hypothesis state at position; valid until the next question after a
    // change of the network, which rebuilds the index that holds it.
    std::string_view StateName(std::int32_t position) const {
        return m_state.index.StateName(position);
    }
    std::int32_t ConfidenceCacheSize() const { return m_state.levelCache.Size(); }
    std::int32_t ProductCacheSize() const { return m_state.productCache.Size(); }

  private:
    // An observed result: its test's position and its probabilities under each condition.
    struct Observed {
        std::size_t test;
        const double* column;
    };
    // What one engine's questions share beside the model.
    struct State {
        ProbabilityIndex index;
        LevelCache levelCache;
        ProductCache productCache;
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
    };
    // One question about a test-result string: the rows of both caches for it.
    struct Query {
        std::string_view results;
        std::size_t hash;
        LevelCache::Row* level;
        ProductCache::Row* product;
        // Whether the observed results and the products computed one by one are set up.
        bool prepared;
    };

    // The index, built again after a change of the network.
    const ProbabilityIndex& Index() {
        if (!m_state.index.IsBuilt()) {
            BuildIndex();
        }
        return m_state.index;
    }
    void BuildIndex();
    void CheckResultsLength(std::string_view results) const;
    [[noreturn]] void TrapResultsLength(std::string_view results) const;
    Query QueryOf(std::string_view results);
    double LevelOf(Query& query, std::int32_t asked);
    double ProductOf(Query& query, std::int32_t condition);
    double ComputeProduct(Query& query, std::int32_t condition);
    void PrepareObserved(std::string_view results);
    double MissingConditional(std::size_t test, char state, std::int32_t condition) const;
    double KeyedProduct(const String& results, const String& condition) const;
    bool LevelsAtOnce(Query& query);

    const NaiveBayesNet& m_network;
    State m_state;
};

}  // namespace tarnwick

#endif
