// Distinct values in the order first seen, each with its count: their bytes in one arena, and
// open addressing over them at most half full, each slot the high half of a value's hash beside
// its entry's index + 1 (0 for an empty slot), so that a probe reads entries only of likely
// matches.
#ifndef TARNWICK_KINDS_DISTINCTVALUES_H
#define TARNWICK_KINDS_DISTINCTVALUES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::kinds {

class DistinctValues {
  public:
    struct Entry {
        std::uint64_t hash;
        std::uint64_t count;
        std::uint32_t offset;
        std::uint32_t length;
    };

    // The entry of value (of that hash), or null; slot is where Keep puts it when it is new.
    Entry* Find(std::string_view value, std::uint64_t hash, std::size_t& slot);
    // The index of value (of that hash) among the entries, or kNone; the values are only read,
    // so that other threads may look up values while one adds to the counts (AddCount).
    static constexpr std::size_t kNone = ~std::size_t{0};
    std::size_t IndexOf(std::string_view value, std::uint64_t hash) const;
    void AddCount(std::size_t i, std::uint64_t count) { m_entries[i].count += count; }
    // A value Find did not find, with its slot.
    void Keep(std::string_view value, std::uint64_t hash, std::uint64_t count, std::size_t slot);
    // Asks the memory for the slots a probe for hash reads first.
    void Prefetch(std::uint64_t hash) const {
        if (!m_slots.empty()) {
            __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
        }
    }

    std::size_t Size() const { return m_entries.size(); }
    std::size_t Bytes() const { return m_arena.size(); }
    const Entry& At(std::size_t i) const { return m_entries[i]; }
    const std::vector<Entry>& Entries() const { return m_entries; }
    std::string_view ValueOf(const Entry& entry) const {
        return std::string_view(m_arena.data() + entry.offset, entry.length);
    }
    // The memory held, in bytes.
    std::size_t Footprint() const {
        return m_entries.capacity() * sizeof(Entry) + m_arena.capacity() +
               m_slots.capacity() * sizeof(std::uint64_t);
    }

  private:
    void Grow();

    std::vector<Entry> m_entries;
    std::string m_arena;
    std::vector<std::uint64_t> m_slots;
};

}  // namespace tarnwick::kinds

#endif
