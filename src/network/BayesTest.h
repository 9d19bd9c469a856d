// A test node: one observation of a field, its states, and their probabilities under each
// hypothesis state.
#ifndef TARNWICK_NETWORK_BAYESTEST_H
#define TARNWICK_NETWORK_BAYESTEST_H

#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"
#include "network/Hypothesis.h"
#include "network/ProbabilityTable.h"

namespace tarnwick {

class BayesTest : public SmartObject {
  public:
    BayesTest(const String& tag, const String& label, const Ptr<Hypothesis>& hypothesis);
    String GetTypeName() const override;

    virtual void Check() const;
    // tag=state|condition: the condition comes first among the arguments and last in the key.
    virtual String MakeKey(const String& condition, const String& state) const;

    void AddState(const String& value);
    void SetProbability(const String& key, double value);
    double GetProbability(const String& key) const;
    // The stored probability, or null; never traps.
    const Double* FindProbability(const String& key) const { return m_probabilities.Find(key); }
    // Every key that holds a probability, in the order the keys were first set.
    Ptr<Vector<String>> GetProbabilityKeys() const { return m_probabilities.GetKeys(); }
    String GetTag() const { return m_tag; }
    String GetLabel() const { return m_label; }
    const String& Tag() const { return m_tag; }
    const String& Label() const { return m_label; }
    const Vector<String>& States() const { return m_states; }
    void CollectKeys(Ptr<Vector<String>> keys) const;
    // The mirror is told before a probability changes.
    void WatchedBy(ProbabilityMirror* mirror) { m_probabilities.WatchedBy(mirror); }

  private:
    String m_tag;
    Vector<String> m_states;
    Ptr<Hypothesis> m_hypothesis;
    String m_label;
    ProbabilityTable m_probabilities;
};

}  // namespace tarnwick

#endif
