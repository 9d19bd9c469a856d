// The probabilities of one node under their keys. Every change goes through Set, which tells
// the node's mirror first; nothing else can change a stored value.
#ifndef TARNWICK_NETWORK_PROBABILITYTABLE_H
#define TARNWICK_NETWORK_PROBABILITYTABLE_H

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "network/ProbabilityMirror.h"

namespace tarnwick {

// Sums of probabilities that must make one may stray this far from it.
constexpr double kMinimumSum = 0.9999;
constexpr double kMaximumSum = 1.0001;

// Stores value under key, added when absent and overwritten otherwise.
void StoreNumber(HashTable<Double>& table, const String& key, double value);

class ProbabilityTable {
  public:
    ProbabilityTable() { m_values.m_deleteItems = true; }
    ProbabilityTable(const ProbabilityTable&) = delete;
    ProbabilityTable& operator=(const ProbabilityTable&) = delete;

    // Refuses a value outside [0, 1] (NaN included) and leaves the table as it was.
    void Set(const String& key, double value);
    // The stored value, or null.
    const Double* Find(const String& key) const { return m_values.Find(key); }
    // The keys in the order they were first set.
    Ptr<Vector<String>> GetKeys() const { return m_values.GetKeys(); }

    void WatchedBy(ProbabilityMirror* mirror) { m_mirror = mirror; }
    // Tells the mirror that what it derived from this node is about to change.
    void Changing() const {
        if (m_mirror != nullptr) {
            m_mirror->Forget();
        }
    }

  private:
    HashTable<Double> m_values;
    ProbabilityMirror* m_mirror = nullptr;
};

}  // namespace tarnwick

#endif
