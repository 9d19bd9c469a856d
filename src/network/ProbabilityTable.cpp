#include "network/ProbabilityTable.h"

namespace tarnwick {

void StoreNumber(HashTable<Double>& table, const String& key, double value) {
    if (Double* stored = table.Find(key)) {
        stored->m_value = value;
    } else {
        table.Add(key, value);
    }
}

void ProbabilityTable::Set(const String& key, double value) {
    if (!(value >= 0.0 && value <= 1.0)) {
        TRAP("Probability must be in range [0,1] but it is: ", value);
    }
    Changing();
    StoreNumber(m_values, key, value);
}

}  // namespace tarnwick
