// The vector kernels of a ranking: every state's product, the sums of the other states'
// products, and the levels, each a loop over blocks of states held in registers. The arrays
// of products and sums have room for a whole block past the states.
#ifndef TARNWICK_NETWORK_LEVELKERNELS_H
#define TARNWICK_NETWORK_LEVELKERNELS_H

#include <cstddef>
#include <string_view>
#include <vector>

#include "network/ProbabilityIndex.h"

namespace tarnwick {

class LevelKernels {
  public:
    // Each product is the prior times every observed result's probability in test order; an
    // unobserved result multiplies by one. False when a probability is missing; columns is
    // scratch room.
    static bool MultiplyProducts(const ProbabilityIndex& index, std::string_view results,
                                 std::vector<const double*>& columns, double* products);
    // For every state, the sum of every other state's product in state order, from 0.0.
    static void SumOthers(const double* products, std::size_t count, double* others);
    // Every level from its product and the sum of the others, as 1.0 / (1.0 + others /
    // product), and 0.0 for a product of 0.0.
    static void DivideLevels(const double* products, const double* others, std::size_t count,
                             double* levels);
    // SumOthers and then DivideLevels. Two states, the commonest network, take the same
    // operations in line: each sum adds both products times their weights (0.0 for the state's
    // own) to 0.0 in state order.
    static void Levels(const double* products, std::size_t count, double* others, double* levels) {
        if (count != 2) {
            SumOthers(products, count, others);
            DivideLevels(products, others, count, levels);
            return;
        }
        others[0] = (0.0 + products[0] * 0.0) + products[1] * 1.0;
        others[1] = (0.0 + products[0] * 1.0) + products[1] * 0.0;
        for (std::size_t asked = 0; asked < 2; ++asked) {
            levels[asked] =
                products[asked] == 0.0 ? 0.0 : 1.0 / (1.0 + others[asked] / products[asked]);
        }
    }
};

}  // namespace tarnwick

#endif
