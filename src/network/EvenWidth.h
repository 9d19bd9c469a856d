// Blocks of states as wide as the states need: code written for a block of a fixed width
// (held in registers, unrolled by the compiler) runs with the state count rounded up to an
// even number, at most kMostWidth, so that a few states are not padded to a whole block.
#ifndef TARNWICK_NETWORK_EVENWIDTH_H
#define TARNWICK_NETWORK_EVENWIDTH_H

#include <algorithm>
#include <cstddef>
#include <type_traits>

namespace tarnwick {

constexpr std::size_t kMostWidth = 16;

// Calls work with std::integral_constant<std::size_t, width> for that width.
template <class Work>
void WithEvenWidth(std::size_t count, Work&& work) {
    switch ((std::min(count, kMostWidth) + 1) / 2) {
        case 1:
            work(std::integral_constant<std::size_t, 2>{});
            break;
        case 2:
            work(std::integral_constant<std::size_t, 4>{});
            break;
        case 3:
            work(std::integral_constant<std::size_t, 6>{});
            break;
        case 4:
            work(std::integral_constant<std::size_t, 8>{});
            break;
        case 5:
            work(std::integral_constant<std::size_t, 10>{});
            break;
        case 6:
            work(std::integral_constant<std::size_t, 12>{});
            break;
        case 7:
            work(std::integral_constant<std::size_t, 14>{});
            break;
        default:
            work(std::integral_constant<std::size_t, kMostWidth>{});
            break;
    }
}

}  // namespace tarnwick

#endif
