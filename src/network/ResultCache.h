// A memo of numbers computed for (test-result string, hypothesis state) pairs, which the
// product and level caches hold to their bounds.
// Entries are grouped in one row per test-result string: the many lookups of one ranking all
// share one string, so they find its row once and then read it by state position. Emptying
// the memo keeps the rows' memory for the rows that follow, so that a memo which fills and
// empties itself over and over allocates nothing once it has reached its size.
#ifndef TARNWICK_NETWORK_RESULTCACHE_H
#define TARNWICK_NETWORK_RESULTCACHE_H

#include <cstdint>
#include <cstring>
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

    // The hash by which rows are found; one per test-result string serves both caches. Eight
    // bytes at a time, multiplied in, and mixed at the end so that the low bits (the slot) and
    // the high half (the tag) both depend on every byte: a ranking of few states costs little
    // more than this, so a general byte-wise hash would be a large part of it.
    static std::size_t HashOf(std::string_view results) {
        constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
        const char* at = results.data();
        std::size_t left = results.size();
        std::uint64_t hash = static_cast<std::uint64_t>(left) * kMultiplier;
        const auto add = [&hash](std::uint64_t word) {
            hash = (hash ^ word) * kMultiplier;
            hash ^= hash >> 29;
        };
        for (; left >= 8; at += 8, left -= 8) {
            add(WordAt(at));
        }
        if (left > 0) {
            // The last eight bytes, overlapping the words already taken; a short text byte by byte.
            std::uint64_t word = 0;
            if (results.size() >= 8) {
                word = WordAt(at + left - 8);
            } else {
                for (std::size_t i = 0; i < left; ++i) {
                    word = word << 8 | static_cast<unsigned char>(at[i]);
                }
            }
            add(word);
        }
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ULL;
        hash ^= hash >> 32;
        return static_cast<std::size_t>(hash);
    }
    // The row of a test-result string, or null when it holds nothing. Every ranking asks both
    // caches, mostly about a string neither holds, which the first slot mostly tells.
    Row* FindRow(std::string_view results, std::size_t hash) {
        if (m_rowCount == 0) {
            return nullptr;
        }
        const std::size_t mask = m_slots.size() - 1;
        const std::uint32_t tag = TagOf(hash);
        for (std::size_t slot = hash & mask; m_slots[slot].row != 0; slot = (slot + 1) & mask) {
            if (m_slots[slot].tag == tag) {
                Row& row = *m_rows[m_slots[slot].row - 1];
                if (row.m_hash == hash && row.m_results == results) {
                    return &row;
                }
            }
        }
        return nullptr;
    }
    // Stores into row, the row of results or null when it has none yet; returns the row.
    Row& Store(Row* row, std::string_view results, std::size_t hash, std::int32_t condition,
               double value);
    // Stores values[c] for every c below count whose bit is set in which (count bits, the
    // rest of the last word clear) and that row lacks.
    Row& StoreEach(Row* row, std::string_view results, std::size_t hash, std::int32_t count,
                   const std::uint64_t* which, const double* values);
    // Stores values[c] for every c below count into a new row of results, which has none.
    Row& StoreAll(std::string_view results, std::size_t hash, std::int32_t count,
                  const double* values);
    void Clear();
    // The number of (string, state) entries held.
    std::int32_t Size() const { return m_size; }

  private:
    static std::uint32_t TagOf(std::size_t hash) {
        return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hash) >> 32);
    }
    static std::uint64_t WordAt(const char* at) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        return word;
    }
    Row& AddRow(std::string_view results, std::size_t hash);
    void MakeRoomForRow();
    void Place(std::size_t row);
    void Grow();

    // The first m_rowCount rows are in use; the others wait to be reused.
    std::vector<std::unique_ptr<Row>> m_rows;
    std::size_t m_rowCount = 0;
    // Open addressing by hash: a row's position + 1, or 0 for a free slot. Never more than
    // a quarter full, so that every probe ends at a free slot, most after the first.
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
