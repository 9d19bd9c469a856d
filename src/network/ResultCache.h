// A memo of numbers computed for (test-result string, hypothesis state) pairs, which the
// product and level caches hold to their bounds.
// Entries are grouped in one row per test-result string: the many lookups of one ranking all
// share one string, so they find its row once and then read it by state position. Emptying
// the memo keeps the rows' memory for the rows that follow, so that a memo which fills and
// empties itself over and over allocates nothing once it has reached its size.
#ifndef TARNWICK_NETWORK_RESULTCACHE_H
#define TARNWICK_NETWORK_RESULTCACHE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Bulwark/BitSet.h"

namespace tarnwick {

class ResultCache {
  public:
    // The entries of one test-result string; valid until the cache is cleared.
    class Row {
      public:
        // The stored value, or null.
        const double* Find(std::int32_t condition) const {
            const std::size_t at = static_cast<std::size_t>(condition);
            return at / 64 < m_present.size() && (m_present[at / 64] >> (at % 64) & 1) != 0
                       ? &m_values[at]
                       : nullptr;
        }
        // One bit per state, set where a value is stored; words past the end are clear.
        const std::vector<std::uint64_t>& Present() const { return m_present; }

      private:
        friend class ResultCache;
        std::string m_results;
        std::size_t m_hash = 0;
        std::vector<double> m_values;
        std::vector<std::uint64_t> m_present;
    };

    // The hash by which rows are found; one per test-result string serves both caches.
    static std::size_t HashOf(std::string_view results);
    // The row of a test-result string, or null when it holds nothing.
    Row* FindRow(std::string_view results, std::size_t hash);
    // Stores into row, the row of results or null when it has none yet; returns the row.
    Row& Store(Row* row, std::string_view results, std::size_t hash, std::int32_t condition,
               double value);
    // Stores values[c] for every c below count whose bit is set in which (count bits, the
    // rest of the last word clear) and that row lacks.
    Row& StoreEach(Row* row, std::string_view results, std::size_t hash, std::int32_t count,
                   const std::uint64_t* which, const double* values);
    void Clear();
    // The number of (string, state) entries held.
    std::int32_t Size() const { return m_size; }

  private:
    Row& AddRow(std::string_view results, std::size_t hash);
    void Place(std::size_t row);
    void Grow();

    // The first m_rowCount rows are in use; the others wait to be reused.
    std::vector<std::unique_ptr<Row>> m_rows;
    std::size_t m_rowCount = 0;
    // Open addressing by hash: a row's position + 1, or 0 for a free slot. Never more than
    // half full, so that every probe ends at a free slot.
    struct Slot {
        std::uint32_t row;
        // The high half of the row's hash, so that most rows of other strings are passed over
        // without reading them.
        std::uint32_t tag;
    };
    std::vector<Slot> m_slots;
    std::int32_t m_size = 0;
};

}  // namespace tarnwick

#endif
