// The bounded cache of confidence levels, one per (test-result string, hypothesis state): a
// level it lacks is stored while it holds fewer than kBound; once full it stores nothing
// more, and keeps what it holds, until the network changes. Its few lines stay in the header:
// they run for every state of every ranking.
#ifndef TARNWICK_NETWORK_LEVELCACHE_H
#define TARNWICK_NETWORK_LEVELCACHE_H

#include <cstdint>
#include <string_view>

#include "network/ResultCache.h"

namespace tarnwick {

// The memo's own Store is hidden: every level goes through the bound.
class LevelCache : private ResultCache {
  public:
    static constexpr std::int32_t kBound = 997;
    using ResultCache::Clear;
    using ResultCache::FindRow;
    using ResultCache::Row;
    using ResultCache::Size;

    // Whether row holds the level of every one of count states.
    static bool Answers(const Row* row, std::int32_t count) {
        bool answered = row != nullptr;
        for (std::int32_t asked = 0; answered && asked < count; ++asked) {
            answered = row->Find(asked) != nullptr;
        }
        return answered;
    }
    // Whether a level would be stored.
    bool HasRoom() const { return Size() < kBound; }
    // A level row lacks, stored when there is room. Returns the string's row afterwards.
    Row* Store(Row* row, std::string_view results, std::size_t hash, std::int32_t condition,
               double level) {
        return HasRoom() ? &ResultCache::Store(row, results, hash, condition, level) : row;
    }
};

}  // namespace tarnwick

#endif
