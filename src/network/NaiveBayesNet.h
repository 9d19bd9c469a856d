// The network model: one hypothesis node and an ordered set of test nodes, loaded from a
// definition text, with its probability lookups and consistency checks. Whatever keeps values
// derived from it (an engine's inference) watches it and is told before anything changes.
#ifndef TARNWICK_NETWORK_NAIVEBAYESNET_H
#define TARNWICK_NETWORK_NAIVEBAYESNET_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"
#include "network/BayesTest.h"
#include "network/Hypothesis.h"
#include "network/ProbabilityMirror.h"

namespace tarnwick {

class NaiveBayesNet : public SmartObject, private ProbabilityMirror {
  public:
    NaiveBayesNet();
    NaiveBayesNet(const NaiveBayesNet&) = delete;
    NaiveBayesNet& operator=(const NaiveBayesNet&) = delete;
    ~NaiveBayesNet() override;

    String GetTypeName() const override;
    virtual String GetTestTag(const String& key) const;
    virtual double GetProbability(const String& key) const;

    Ptr<Hypothesis> GetHypothesis() const { return m_hypothesis; }
    bool HasHypothesis() const { return m_hypothesis.IsAlive(); }
    // The test under tag; traps as a missing key of the test table does.
    BayesTest& GetTest(const String& tag) const { return *m_tests.Get(tag); }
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
    // The whole check; one that passed is not made again until the network changes.
    void Check() const;

    void Load(const String& definition);
    // The number of a probability line's text after its "=", as atof reads it.
    static double NumberOf(std::string_view text);
    // Loads what the last Load's definition followed by more would load; more must begin at a
    // line of its own, and nothing of the network may have changed since that Load.
    void LoadMore(std::string_view more);

    // The mirror is told before anything of the network changes; one at a time.
    void WatchedBy(ProbabilityMirror* mirror) { m_mirror = mirror; }

  private:
    // What the nodes tell the network: the check passed no longer holds, and the watcher
    // hears of the change.
    void Forget() override;
    void Reset();
    void LoadLines(std::string_view text);
    void LoadLine(std::string_view text, bool& probabilitiesGiven);
    void LoadParameterLine(const String& line);
    void LoadProbabilityLine(std::string_view line);
    void LoadProbabilityLine(const String& line);
    void LoadHypothesisLine(const String& line);
    void LoadTestLine(const String& line);
    BayesTest& TestOfKey(const String& key) const;

    Ptr<Hypothesis> m_hypothesis;
    HashTable<Ptr<BayesTest>> m_tests;
    HashTable<Double> m_parameters;
    // Hypotheses replaced by a later hypothesis line; still referred to by earlier tests.
    Vector<Ptr<Hypothesis>> m_replacedHypotheses;
    // The tests in test-result string order, mirroring m_tests' insertion order.
    std::vector<BayesTest*> m_testOrder;
    ProbabilityMirror* m_mirror = nullptr;
    // Whether the network passed its whole check since it last changed: a memo of the check,
    // no part of the model, so a check of the unchanged network may set it.
    mutable bool m_checked = false;
    // Whether a line of the definition being loaded gave a probability.
    bool m_probabilitiesGiven = false;
    // The test of the last probability line loaded and its tag, while lines are loaded: a
    // test, once added, keeps its tag until the network is reset.
    BayesTest* m_lastTest = nullptr;
    std::string m_lastTag;
};

}  // namespace tarnwick

#endif
