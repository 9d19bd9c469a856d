// The two bounded caches' rules: the product cache, stored one request at a time and a whole
// ranking at once, must end alike in every case (size, entries, the rows of other strings);
// the level cache stops storing once full and keeps what it holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "network/LevelCache.h"
#include "network/ProductCache.h"

namespace {

using tarnwick::LevelCache;
using tarnwick::ProductCache;
using tarnwick::ResultCache;

constexpr const char* kResults = "01-2";

struct RankingCase {
    const char* name;
    std::int32_t count;
    // Products of other strings held before, one each.
    std::int32_t othersHeld;
    // The string's own products held before, and the states whose level is known.
    std::set<std::int32_t> held;
    std::set<std::int32_t> answered;
    friend void PrintTo(const RankingCase& c, std::ostream* out) { *out << c.name; }
};

std::string Other(std::int32_t n) {
    return "other" + std::to_string(n);
}

double ProductOf(std::int32_t state) {
    return state + 0.5;
}

// A product cache as the case starts it.
void Prepare(ProductCache& cache, const RankingCase& ranking) {
    for (std::int32_t n = 0; n < ranking.othersHeld; ++n) {
        const std::string other = Other(n);
        cache.Store(nullptr, other, ResultCache::HashOf(other), 0, 1.0);
    }
    ProductCache::Row* row = cache.FindRow(kResults, ResultCache::HashOf(kResults));
    for (const std::int32_t state : ranking.held) {
        row = cache.Store(row, kResults, ResultCache::HashOf(kResults), state, ProductOf(state));
    }
}

// Every request of the ranking in the order the levels make them, one store at a time.
void StoreOneByOne(ProductCache& cache, const RankingCase& ranking) {
    const std::size_t hash = ResultCache::HashOf(kResults);
    ProductCache::Row* row = cache.FindRow(kResults, hash);
    const auto request = [&](std::int32_t state) {
        if (row == nullptr || row->Find(state) == nullptr) {
            row = cache.Store(row, kResults, hash, state, ProductOf(state));
        }
    };
    for (std::int32_t asked = 0; asked < ranking.count; ++asked) {
        if (ranking.answered.count(asked) != 0) {
            continue;
        }
        request(asked);
        for (std::int32_t other = 0; other < ranking.count; ++other) {
            if (other != asked) {
                request(other);
            }
        }
    }
}

// What a cache holds, as far as the case can tell: its size, the string's entries and which
// other strings are still there.
std::vector<std::string> Holding(ProductCache& cache, const RankingCase& ranking) {
    std::vector<std::string> holding{"size " + std::to_string(cache.Size())};
    const ProductCache::Row* row = cache.FindRow(kResults, ResultCache::HashOf(kResults));
    for (std::int32_t state = 0; row != nullptr && state < ranking.count; ++state) {
        if (const double* product = row->Find(state)) {
            holding.push_back(std::to_string(state) + "=" + std::to_string(*product));
        }
    }
    for (std::int32_t n = 0; n < ranking.othersHeld; ++n) {
        const std::string other = Other(n);
        if (cache.FindRow(other, ResultCache::HashOf(other)) != nullptr) {
            holding.push_back(other);
        }
    }
    return holding;
}

class ProductCacheRanking : public ::testing::TestWithParam<RankingCase> {};

TEST_P(ProductCacheRanking, AtOnceLeavesWhatTheStoresOneByOneLeave) {
    const RankingCase& ranking = GetParam();
    ProductCache oneByOne;
    Prepare(oneByOne, ranking);
    StoreOneByOne(oneByOne, ranking);

    ProductCache atOnce;
    Prepare(atOnce, ranking);
    LevelCache levels;
    LevelCache::Row* answered = nullptr;
    for (const std::int32_t state : ranking.answered) {
        answered = levels.Store(answered, kResults, ResultCache::HashOf(kResults), state, 0.5);
    }
    std::vector<double> products;
    for (std::int32_t state = 0; state < ranking.count; ++state) {
        products.push_back(ProductOf(state));
    }
    const std::size_t hash = ResultCache::HashOf(kResults);
    const ProductCache::Row* row = atOnce.StoreRanking(
        atOnce.FindRow(kResults, hash), kResults, hash, ranking.count, answered, products.data());

    EXPECT_EQ(Holding(oneByOne, ranking), Holding(atOnce, ranking));
    EXPECT_EQ(atOnce.FindRow(kResults, hash), row);
    EXPECT_LE(atOnce.Size(), ProductCache::kBound);
}

std::set<std::int32_t> AllBut(std::int32_t count, std::int32_t left) {
    std::set<std::int32_t> states;
    for (std::int32_t state = 0; state < count; ++state) {
        if (state != left) {
            states.insert(state);
        }
    }
    return states;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProductCacheRanking,
    ::testing::Values(RankingCase{"FreshStringThatFits", 10, 0, {}, {}},
                      RankingCase{"FreshStringThatFillsTheCache", 97, 0, {}, {}},
                      RankingCase{"FreshStringOneStateTooMany", 98, 0, {}, {}},
                      RankingCase{"FreshStringPastOthersToTheBound", 10, 90, {}, {}},
                      RankingCase{"CacheFullOfOthers", 3, 97, {}, {}},
                      RankingCase{"TwoStatesOneTooMany", 2, 96, {}, {}},
                      RankingCase{"TwoStatesOnAFullCache", 2, 97, {}, {}},
                      RankingCase{"FreshStringOfTheBoundPastOthers", 97, 1, {}, {}},
                      RankingCase{"ManyStatesEmptyingItOverAndOver", 300, 5, {}, {}},
                      RankingCase{"ExactlyTwoCachesWorth", 2 * 98, 0, {}, {}},
                      RankingCase{"StringPartlyHeld", 20, 50, {0, 3, 7}, {}},
                      RankingCase{"StringWhollyHeld", 12, 20, AllBut(12, -1), {}},
                      RankingCase{"SomeLevelsKnown", 30, 80, {}, {0, 1, 2, 10}},
                      RankingCase{"EveryLevelButOneKnown", 120, 0, {}, AllBut(120, 60)},
                      RankingCase{"EveryLevelKnown", 8, 4, {1}, AllBut(8, -1)},
                      RankingCase{"HeldAcrossWordBoundaries", 130, 40, {63, 64, 65, 127}, {64}}),
    [](const ::testing::TestParamInfo<RankingCase>& info) { return info.param.name; });

// Fills a cache to its bound with the string's states, one by one; returns the row.
template <class Cache>
ResultCache::Row* Filled(Cache& cache) {
    ResultCache::Row* row = nullptr;
    for (std::int32_t state = 0; state < Cache::kBound; ++state) {
        row = cache.Store(row, kResults, ResultCache::HashOf(kResults), state, ProductOf(state));
    }
    return row;
}

TEST(ProductCache, AFullCacheEmptiesOnTheNextProductWithoutStoringIt) {
    ProductCache cache;
    ProductCache::Row* row = Filled(cache);
    const std::size_t hash = ResultCache::HashOf(kResults);
    EXPECT_EQ(ProductCache::kBound, cache.Size());
    EXPECT_EQ(nullptr, cache.Store(row, kResults, hash, ProductCache::kBound, 1.0));
    EXPECT_EQ(0, cache.Size());
    EXPECT_EQ(nullptr, cache.FindRow(kResults, hash));
}

TEST(LevelCache, AFullCacheStoresNothingMoreAndKeepsWhatItHolds) {
    LevelCache cache;
    LevelCache::Row* row = Filled(cache);
    const std::size_t hash = ResultCache::HashOf(kResults);
    EXPECT_FALSE(cache.HasRoom());
    EXPECT_EQ(row, cache.Store(row, kResults, hash, LevelCache::kBound, 1.0));
    EXPECT_EQ(LevelCache::kBound, cache.Size());
    EXPECT_EQ(nullptr, row->Find(LevelCache::kBound));
    EXPECT_EQ(ProductOf(5), *row->Find(5));
    EXPECT_TRUE(LevelCache::Answers(row, LevelCache::kBound));
    EXPECT_FALSE(LevelCache::Answers(row, LevelCache::kBound + 1));
    EXPECT_FALSE(LevelCache::Answers(nullptr, 1));
}

// Emptying keeps the rows' memory for the strings that follow: a reused row holds its new
// string's entries and nothing of the old one's, whatever the lengths of both strings (the
// same, in the same order of rows, or others) and however many states the old one had.
TEST(ResultCache, ReusedRowsHoldOnlyTheirNewStrings) {
    const std::vector<std::string> before = {"0",
                                             "1-2",
                                             "0123456",
                                             "01234567",
                                             "012345678",
                                             "0-0-0-0-0-0-0-0",
                                             std::string(30, '2'),
                                             std::string(64, '-')};
    // The same lengths, the bytes changed at the start, middle and end.
    std::vector<std::string> changed;
    for (const std::string& text : before) {
        std::string other = text;
        for (const std::size_t at : {std::size_t{0}, text.size() / 2, text.size() - 1}) {
            other[at] = other[at] == 'x' ? 'y' : 'x';
        }
        changed.push_back(other);
    }
    std::vector<std::string> reordered(changed.rbegin(), changed.rend());
    reordered.push_back(before.back() + "1");
    reordered.push_back("");
    const double values[] = {ProductOf(7), ProductOf(8)};
    for (const std::vector<std::string>& after : {changed, reordered}) {
        for (const std::int32_t oldStates : {1, 64, 130}) {
            ResultCache cache;
            for (const std::string& text : before) {
                ResultCache::Row* row = nullptr;
                for (std::int32_t state = 0; state < oldStates; ++state) {
                    row = &cache.Store(row, text, ResultCache::HashOf(text), state, 1.0);
                }
            }
            cache.Clear();
            // One value stored alone, two at once, in turn.
            std::int32_t size = 0;
            for (std::size_t i = 0; i < after.size(); ++i) {
                const std::string& text = after[i];
                if (i % 2 == 0) {
                    cache.Store(nullptr, text, ResultCache::HashOf(text), 0, values[0]);
                } else {
                    cache.StoreAll(text, ResultCache::HashOf(text), 2, values);
                }
                size += 1 + static_cast<std::int32_t>(i % 2);
            }
            EXPECT_EQ(size, cache.Size());
            for (const std::string& text : before) {
                EXPECT_EQ(nullptr, cache.FindRow(text, ResultCache::HashOf(text))) << text;
            }
            for (std::size_t i = 0; i < after.size(); ++i) {
                const std::string& text = after[i];
                const ResultCache::Row* row = cache.FindRow(text, ResultCache::HashOf(text));
                ASSERT_NE(nullptr, row) << text;
                std::vector<double> held;
                for (std::int32_t state = 0; state < oldStates + 64; ++state) {
                    if (const double* value = row->Find(state)) {
                        held.push_back(*value);
                    }
                }
                EXPECT_EQ(std::vector<double>(values, values + 1 + i % 2), held)
                    << text << " after " << oldStates << " states";
            }
        }
    }
}

}  // namespace
