// The hypothesis node: the categories an engine decides between, and their priors.
#ifndef TARNWICK_NETWORK_HYPOTHESIS_H
#define TARNWICK_NETWORK_HYPOTHESIS_H

#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"
#include "network/ProbabilityTable.h"

namespace tarnwick {

class Hypothesis : public SmartObject {
  public:
    explicit Hypothesis(const String& name);
    String GetTypeName() const override;

    const String& GetName() const { return m_name; }
    void AddState(const String& value);
    void SetProbability(const String& key, double value);
    double GetProbability(const String& key) const;
    // The stored prior, or null; never traps.
    const Double* FindProbability(const String& key) const { return m_probabilities.Find(key); }
    const Vector<String>& States() const { return m_states; }
    void GetConditions(Ptr<Vector<String>> conditions) const;
    void Check() const;
    // The mirror is told before a state or a prior changes.
    void WatchedBy(ProbabilityMirror* mirror) { m_probabilities.WatchedBy(mirror); }

  private:
    String m_name;
    Vector<String> m_states;
    ProbabilityTable m_probabilities;
};

}  // namespace tarnwick

#endif
