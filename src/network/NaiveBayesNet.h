// The network model: one hypothesis node and an ordered set of test nodes, loaded from a
// definition text, with its probability lookups and consistency checks. Inference over it
// lives beside the model, in the network's Inference, which its nodes keep in step.
#ifndef TARNWICK_NETWORK_NAIVEBAYESNET_H
#define TARNWICK_NETWORK_NAIVEBAYESNET_H

#include <cstdint>
#include <string_view>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"
#include "network/BayesTest.h"
#include "network/Hypothesis.h"
#include "network/Inference.h"

namespace tarnwick {

class NaiveBayesNet : public SmartObject {
  public:
    NaiveBayesNet();
    NaiveBayesNet(const NaiveBayesNet&) = delete;
    NaiveBayesNet& operator=(const NaiveBayesNet&) = delete;
    ~NaiveBayesNet() override;

    String GetTypeName() const override;
    virtual String GetTestTag(const String& key) const;
    virtual double GetProbability(const String& key);

    Ptr<Hypothesis> GetHypothesis() const { return m_hypothesis; }
    bool HasHypothesis() const { return m_hypothesis.IsAlive(); }
    // The test under tag; traps as a missing key of the test table does.
    BayesTest& GetTest(const String& tag) { return *m_tests.Get(tag); }
    std::int32_t TestCount() const { return m_tests.Size(); }
    BayesTest& TestAt(std::int32_t position) const { return *m_testOrder[position]; }
    // The tests in test-result string order.
    const std::vector<BayesTest*>& TestOrder() const { return m_testOrder; }
    void SetProbability(const String& key, double value);
    void AddParameter(const String& name, double value);
    HashTable<Double>& Parameters() { return m_parameters; }
    AutoPtr<Vector<String>> GetHypothesisConditions() const;
    Ptr<Vector<String>> GetTestTags() const;
    Ptr<Vector<String>> GetTestKeys() const;
    void Check();

    void Load(const String& definition);

    Inference& GetInference() { return m_inference; }

  private:
    void Reset();
    void LoadLine(std::string_view text, bool& probabilitiesGiven);
    void LoadParameterLine(const String& line);
    void LoadProbabilityLine(std::string_view line);
    void LoadProbabilityLine(const String& line);
    void LoadHypothesisLine(const String& line);
    void LoadTestLine(const String& line);
    BayesTest& TestOfKey(const String& key);

    Ptr<Hypothesis> m_hypothesis;
    HashTable<Ptr<BayesTest>> m_tests;
    HashTable<Double> m_parameters;
    // Hypotheses replaced by a later hypothesis line; still referred to by earlier tests.
    Vector<Ptr<Hypothesis>> m_replacedHypotheses;
    // The tests in test-result string order, mirroring m_tests' insertion order.
    std::vector<BayesTest*> m_testOrder;
    Inference m_inference{*this};
};

}  // namespace tarnwick

#endif
