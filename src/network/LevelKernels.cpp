#include "network/LevelKernels.h"

#include <cstdint>

#include "network/EvenWidth.h"

namespace tarnwick {

namespace {

// Row i of kOneButOne is 0.0 at i and 1.0 elsewhere; row kMostWidth is 1.0 throughout.
struct Weights {
    alignas(16) double rows[kMostWidth + 1][kMostWidth];
};
constexpr Weights MakeOneButOne() {
    Weights weights{};
    for (std::size_t row = 0; row <= kMostWidth; ++row) {
        for (std::size_t k = 0; k < kMostWidth; ++k) {
            weights.rows[row][k] = k == row ? 0.0 : 1.0;
        }
    }
    return weights;
}
constexpr Weights kOneButOne = MakeOneButOne();

// Columns start at whole blocks of an array of doubles, so at 16 bytes.
const double* AlignedColumn(const double* column) {
    return static_cast<const double*>(__builtin_assume_aligned(column, 16));
}

// The products of the conditions below count, a block of kBlock at a time held in registers
// across the tests, from the columns of the question's results.
template <std::size_t kBlock>
void MultiplyBlocks(const double* priors, const double* const* columns, std::size_t count,
                    std::size_t tests, double* out) {
    for (std::size_t block = 0; block < count; block += kBlock) {
        double products[kBlock];
        for (std::size_t k = 0; k < kBlock; ++k) {
            products[k] = priors[block + k];
        }
        for (std::size_t test = 0; test < tests; ++test) {
            const double* column = AlignedColumn(columns[test]) + block;
            for (std::size_t k = 0; k < kBlock; ++k) {
                products[k] *= column[k];
            }
        }
        for (std::size_t k = 0; k < kBlock; ++k) {
            out[block + k] = products[k];
        }
    }
}

// The products of up to kWidth states, found and multiplied in one pass over the results.
template <std::size_t kWidth>
bool MultiplyOneBlock(const ProbabilityIndex& index, std::string_view results, double* out) {
    const double* const base = index.Columns();
    const std::int32_t* offsets = index.ColumnOffsets();
    double products[kWidth];
    for (std::size_t k = 0; k < kWidth; ++k) {
        products[k] = index.PaddedPriors()[k];
    }
    const auto multiply = [&products](const double* column) {
        column = AlignedColumn(column);
        for (std::size_t k = 0; k < kWidth; ++k) {
            products[k] *= column[k];
        }
    };
    // Two tests a step, in test order, with one check of both offsets: the loop's own work
    // would otherwise be most of a few states' step.
    std::size_t test = 0;
    for (; test + 2 <= results.size(); test += 2, offsets += 512) {
        const std::int32_t first = offsets[static_cast<unsigned char>(results[test])];
        const std::int32_t second = offsets[256 + static_cast<unsigned char>(results[test + 1])];
        if ((first | second) < 0) {
            return false;
        }
        multiply(base + first);
        multiply(base + second);
    }
    if (test < results.size()) {
        const std::int32_t last = offsets[static_cast<unsigned char>(results[test])];
        if (last < 0) {
            return false;
        }
        multiply(base + last);
    }
    for (std::size_t k = 0; k < kWidth; ++k) {
        out[k] = products[k];
    }
    return true;
}

// A state's own product is added times 0.0, which changes no sum (none is -0.0, and a product
// times 1.0 is itself), so a block of sums is held in registers across the products without
// a branch.
template <std::size_t kWidth>
void SumBlocks(const double* products, std::size_t count, double* out) {
    for (std::size_t block = 0; block < count; block += kWidth) {
        double others[kWidth] = {};
        for (std::size_t other = 0; other < count; ++other) {
            const double product = products[other];
            const bool inBlock = other >= block && other < block + kWidth;
            const double* weights = kOneButOne.rows[inBlock ? other - block : kMostWidth];
            for (std::size_t k = 0; k < kWidth; ++k) {
                others[k] += product * weights[k];
            }
        }
        for (std::size_t k = 0; k < kWidth; ++k) {
            out[block + k] = others[k];
        }
    }
}

}  // namespace

bool LevelKernels::MultiplyProducts(const ProbabilityIndex& index, std::string_view results,
                                    std::vector<const double*>& columns, double* products) {
    if (!index.HasEveryPrior()) {
        return false;
    }
    const std::size_t count = static_cast<std::size_t>(index.ConditionCount());
    bool complete = false;
    if (count <= kMostWidth) {
        WithEvenWidth(count, [&](auto width) {
            complete = MultiplyOneBlock<width()>(index, results, products);
        });
        return complete;
    }
    columns.resize(results.size());
    const double* const base = index.Columns();
    const std::int32_t* offsets = index.ColumnOffsets();
    for (std::size_t test = 0; test < results.size(); ++test, offsets += 256) {
        const std::int32_t offset = offsets[static_cast<unsigned char>(results[test])];
        if (offset < 0) {
            return false;
        }
        columns[test] = base + offset;
    }
    // The columns are padded to a whole block: the last block may read past the states.
    MultiplyBlocks<ProbabilityIndex::kBlock>(index.PaddedPriors(), columns.data(), count,
                                             results.size(), products);
    return true;
}

void LevelKernels::SumOthers(const double* products, std::size_t count, double* others) {
    WithEvenWidth(count, [&](auto width) { SumBlocks<width()>(products, count, others); });
}

void LevelKernels::DivideLevels(const double* products, const double* others, std::size_t count,
                                double* __restrict levels) {
    for (std::size_t asked = 0; asked < count; ++asked) {
        levels[asked] = 1.0 / (1.0 + others[asked] / products[asked]);
    }
    for (std::size_t asked = 0; asked < count; ++asked) {
        if (products[asked] == 0.0) {
            levels[asked] = 0.0;
        }
    }
}

}  // namespace tarnwick
