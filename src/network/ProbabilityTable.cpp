#include "network/ProbabilityTable.h"

namespace tarnwick {

void StoreNumber(HashTable<Double>& table, const String& key, double value) {
    // A new item holds value already; a stored one keeps its box and takes the number.
    table.FindOrAdd(key, value).m_value = value;
}

void ProbabilityTable::Set(const String& key, double value) {
    if (!(value >= 0.0 && value <= 1.0)) {
        TRAP("Probability must be in range [0,1] but it is: ", value);
    }
    Changing();
    StoreNumber(m_values, key, value);
}

}  // namespace tarnwick
