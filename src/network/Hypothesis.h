// The hypothesis node: the categories an engine decides between, and their priors.
#ifndef TARNWICK_NETWORK_HYPOTHESIS_H
#define TARNWICK_NETWORK_HYPOTHESIS_H

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"

namespace tarnwick {

class Hypothesis : public SmartObject {
  public:
    explicit Hypothesis(const String& name);
    String GetTypeName() const override;

    const String& GetName() const { return m_name; }
    void AddState(const String& value);
    void SetProbability(const String& key, double value);
    double GetProbability(const String& key);
    // The stored prior, or null; never traps.
    const Double* FindProbability(const String& key) { return m_probabilities.Find(key); }
    Ptr<Vector<String>> GetStates() { return &m_states; }
    const Vector<String>& States() const { return m_states; }
    void GetConditions(Ptr<Vector<String>> conditions) const;
    void Check();

  private:
    String m_name;
    Vector<String> m_states;
    HashTable<Double> m_probabilities;
};

// True when value lies in [0, 1]; NaN does not.
inline bool IsProbability(double value) {
    return value >= 0.0 && value <= 1.0;
}

// The range check shared by both kinds of node.
void CheckProbabilityRange(double value);

// Sums of probabilities that must make one may stray this far from it.
constexpr double kMinimumSum = 0.9999;
constexpr double kMaximumSum = 1.0001;

}  // namespace tarnwick

#endif
