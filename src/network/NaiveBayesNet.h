// The network: one hypothesis node and an ordered set of test nodes, loaded from a
// definition text; it answers confidence levels for test-result strings.
#ifndef TARNWICK_NETWORK_NAIVEBAYESNET_H
#define TARNWICK_NETWORK_NAIVEBAYESNET_H

#include <cstdint>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"
#include "network/BayesTest.h"
#include "network/DubiousData.h"
#include "network/Hypothesis.h"
#include "network/ProbabilityIndex.h"
#include "network/ResultCache.h"

namespace tarnwick {

class NaiveBayesNet : public SmartObject {
  public:
    // A new product is stored only while fewer are held; otherwise the cache is emptied.
    static constexpr std::int32_t kProductCacheBound = 97;
    // A new confidence level is stored only while fewer are held.
    static constexpr std::int32_t kConfidenceCacheBound = 997;

    NaiveBayesNet();
    NaiveBayesNet(const NaiveBayesNet&) = delete;
    NaiveBayesNet& operator=(const NaiveBayesNet&) = delete;
    ~NaiveBayesNet() override;

    String GetTypeName() const override;
    virtual String GetTestTag(const String& key) const;
    virtual double GetProbability(const String& key);

    Ptr<Hypothesis> GetHypothesis() const { return m_hypothesis; }
    Ptr<HashTable<Ptr<BayesTest>>> GetTests() { return &m_tests; }
    std::int32_t TestCount() const { return m_tests.Size(); }
    // Changes with every load, so that mirrors of the network can tell they are stale.
    std::uint64_t Generation() const { return m_generation; }
    BayesTest& TestAt(std::int32_t position) const { return *m_testOrder[position]; }
    void SetProbability(const String& key, double value);
    void AddParameter(const String& name, double value);
    HashTable<Double>& Parameters() { return m_parameters; }
    AutoPtr<Vector<String>> GetHypothesisConditions() const;
    Ptr<Vector<String>> GetTestTags() const;
    Ptr<Vector<String>> GetTestKeys() const;
    void Check();

    void Load(const String& definition);

    double GetConfidenceLevel(const String& condition, const String& results);
    // The confidence level of every hypothesis state in state order, the same as asking
    // GetConfidenceLevel for each condition in turn, with the same effect on the caches.
    void GetConfidenceLevels(const std::string& results, std::vector<double>& levels);
    // "H=" + the state, for each hypothesis state in order, as GetHypothesisConditions lists
    // them; valid until the network changes.
    const String& ConditionAt(std::int32_t position) { return Index().Condition(position); }
    double GetProduct(const String& results, const String& condition);
    std::int32_t ConfidenceCacheSize() const { return m_confidenceCache.Size(); }
    std::int32_t ProductCacheSize() const { return m_productCache.Size(); }

    AutoPtr<DubiousDataLists> GetDPValues();
    AutoPtr<DubiousDataLists> GetCPValues();
    static int MaxDifference(HashTable<Double>& percentages);

  private:
    void Reset();
    void LoadLine(const String& line, bool& probabilitiesGiven);
    void LoadParameterLine(const String& line);
    void LoadProbabilityLine(const String& line);
    void LoadHypothesisLine(const String& line);
    void LoadTestLine(const String& line);
    void ForgetResults();
    const ProbabilityIndex& Index();
    std::int32_t ConditionIndex(const String& condition);
    void CheckResultsLength(const String& results) const;
    double KeyedProduct(const String& results, const String& condition);
    // One question about a test-result string: the rows of both caches for it, and the
    // probability columns of its observed results once a product has to be computed.
    struct Query {
        const std::string& results;
        ResultCache::Row* confidence;
        ResultCache::Row* product;
        bool observedReady;
    };
    // An observed result: its test's position and its probabilities under each condition.
    struct Observed {
        std::size_t test;
        const double* column;
    };
    Query QueryOf(const std::string& results);
    double LevelOf(Query& query, std::int32_t asked);
    double ProductOf(Query& query, std::int32_t condition);
    double StoreProduct(Query& query, std::int32_t condition);
    double ComputeProduct(Query& query, std::int32_t condition);
    void PrepareObserved(const std::string& results);
    double MissingConditional(std::size_t test, char state, std::int32_t condition);
    AutoPtr<DubiousDataLists> NewFigureTable() const;
    double Percentage(const String& condition, const String& results);

    Ptr<Hypothesis> m_hypothesis;
    HashTable<Ptr<BayesTest>> m_tests;
    ResultCache m_confidenceCache;
    ResultCache m_productCache;
    HashTable<Double> m_parameters;
    // Hypotheses replaced by a later hypothesis line; still referred to by earlier tests.
    Vector<Ptr<Hypothesis>> m_replacedHypotheses;
    // The tests in test-result string order, mirroring m_tests' insertion order.
    std::vector<BayesTest*> m_testOrder;
    ProbabilityIndex m_index;
    // The observed results of the query being answered, and the products it has computed:
    // a product the cache has dropped meanwhile is stored again, not computed again.
    std::vector<Observed> m_observed;
    std::vector<double> m_products;
    std::vector<unsigned char> m_productKnown;
    std::uint64_t m_generation = 0;
};

}  // namespace tarnwick

#endif
