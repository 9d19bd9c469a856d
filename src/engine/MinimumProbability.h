// The minimum probability of a trained network: a conditional probability below it is raised
// to it at the expense of the greatest of its group, the entries of the same test (the key's
// part before its first "=") under the same hypothesis state (the part after its first "|H=").
#ifndef TARNWICK_ENGINE_MINIMUMPROBABILITY_H
#define TARNWICK_ENGINE_MINIMUMPROBABILITY_H

#include <string_view>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"

namespace tarnwick {

class MinimumProbability {
  public:
    static constexpr double kValue = 0.001;

    // values[k] is the probability of the conditional key keys[k].
    static void Raise(std::vector<double>& values, const std::vector<std::string_view>& keys);
    // Raise over the probabilities of a table, in the order of its keys.
    static void Apply(HashTable<Double>& probabilities);
};

}  // namespace tarnwick

#endif
