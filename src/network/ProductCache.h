// The bounded cache of products, one per (test-result string, hypothesis state): a product it
// lacks is stored while it holds fewer than kBound, and otherwise empties it without being
// stored. It applies that rule to one store at a time, and to the whole of a ranking's
// requests at once, in closed form, leaving what the stores one by one would leave.
#ifndef TARNWICK_NETWORK_PRODUCTCACHE_H
#define TARNWICK_NETWORK_PRODUCTCACHE_H

#include <cstdint>
#include <string_view>

#include "Bulwark/BitSet.h"
#include "network/ResultCache.h"

namespace tarnwick {

// The memo's own stores are hidden: every product goes through the rule.
class ProductCache : private ResultCache {
  public:
    static constexpr std::int32_t kBound = 97;
    using ResultCache::Clear;
    using ResultCache::FindRow;
    using ResultCache::Row;
    using ResultCache::Size;

    // A product row lacks: stored when there is room, and otherwise the cache is emptied.
    // Returns the string's row afterwards, null when the cache was emptied.
    Row* Store(Row* row, std::string_view results, std::size_t hash, std::int32_t condition,
               double product);
    // The requests of one ranking of count states: for every state whose level answered
    // lacks, in state order, its own product and then every other state's in state order, each
    // stored by the rule of Store when row lacks it; products[c] is the product of state c.
    // Returns the string's row afterwards, null when it holds nothing.
    Row* StoreRanking(Row* row, std::string_view results, std::size_t hash, std::int32_t count,
                      const ResultCache::Row* answered, const double* products) {
        // A string the caches know nothing of, the commonest case: the first level asks for
        // every product once, in state order, and each is stored. When they do not all fit,
        // the first that finds the cache full empties it, the ones after it are stored, and
        // the next level's requests store those before it: the cache is left with the string's
        // products alone (at most kBound states, so it empties once).
        if (row == nullptr && answered == nullptr && count <= kBound) {
            if (Size() + count > kBound) {
                Clear();
            }
            return &StoreAll(results, hash, count, products);
        }
        return ReplayRanking(row, results, hash, count, answered, products);
    }

  private:
    // The replay of a ranking's requests: how many products the cache holds, how many of them
    // are the string's (m_held marks which), and whether it was emptied.
    struct Replay {
        std::int32_t held;
        std::int32_t heldOfString;
        bool emptied;
    };

    Row* ReplayRanking(Row* row, std::string_view results, std::size_t hash, std::int32_t count,
                       const ResultCache::Row* answered, const double* products);
    void Request(Replay& replay, std::int32_t from, std::int32_t to);

    BitSet m_held;
};

}  // namespace tarnwick

#endif
