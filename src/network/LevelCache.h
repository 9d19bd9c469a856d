// The bounded cache of confidence levels, one per (test-result string, hypothesis state): a
// level it lacks is stored while it holds fewer than kBound; once full it stores nothing
// more, and keeps what it holds, until the network changes.
#ifndef TARNWICK_NETWORK_LEVELCACHE_H
#define TARNWICK_NETWORK_LEVELCACHE_H

#include <cstdint>
#include <string_view>

#include "network/ResultCache.h"

namespace tarnwick {

class LevelCache {
  public:
    static constexpr std::int32_t kBound = 997;
    using Row = ResultCache::Row;

    // The row of a test-result string, or null when it holds nothing.
    Row* FindRow(std::string_view results, std::size_t hash) {
        return m_entries.FindRow(results, hash);
    }
    // Whether row holds the level of every one of count states.
    static bool Answers(const Row* row, std::int32_t count);
    // Whether a level would be stored.
    bool HasRoom() const { return m_entries.Size() < kBound; }
    // A level row lacks, stored when there is room. Returns the string's row afterwards.
    Row* Store(Row* row, std::string_view results, std::size_t hash, std::int32_t condition,
               double level);
    void Clear() { m_entries.Clear(); }
    std::int32_t Size() const { return m_entries.Size(); }

  private:
    ResultCache m_entries;
};

}  // namespace tarnwick

#endif
