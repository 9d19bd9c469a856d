/*
 * Stores distinct byte strings and finds them again through a table of slots whose size is a power
 * of two, probed linearly. Find gives either the entry or the free slot where its probe ended, and
 * Keep uses that slot, so no other Keep may come between the two calls. Grow refills the slots
 * from the hashes kept in the entries, without reading the strings.
 */
#include "kinds/column/DistinctValues.h"

namespace tarnwick::kinds {

namespace {

constexpr std::uint64_t kTagMask = ~std::uint64_t{0xffffffffU};

}  // namespace

DistinctValues::Entry* DistinctValues::Find(std::string_view value, std::uint64_t hash,
                                            std::size_t& slot) {
    if (m_slots.empty()) {
        slot = 0;
        return nullptr;
    }
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t tag = hash & kTagMask;
    // The probe ends because Keep leaves at least half of the slots empty.
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t held = m_slots[i];
        if (held == 0) {
            slot = i;
            return nullptr;
        }
        if ((held & kTagMask) == tag) {
            Entry& entry = m_entries[(held & 0xffffffffU) - 1];
            // Different values can share the high half of their hashes, so the bytes decide.
            if (ValueOf(entry) == value) {
                slot = i;
                return &entry;
            }
        }
    }
}

std::size_t DistinctValues::IndexOf(std::string_view value, std::uint64_t hash) const {
    if (m_slots.empty()) {
        return kNone;
    }
    const std::size_t mask = m_slots.size() - 1;
    const std::uint64_t tag = hash & kTagMask;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t held = m_slots[i];
        if (held == 0) {
            return kNone;
        }
        if ((held & kTagMask) == tag) {
            const std::size_t index = (held & 0xffffffffU) - 1;
            if (ValueOf(m_entries[index]) == value) {
                return index;
            }
        }
    }
}

void DistinctValues::Keep(std::string_view value, std::uint64_t hash, std::uint64_t count,
                          std::size_t slot) {
    m_entries.push_back({hash, count, static_cast<std::uint32_t>(m_arena.size()),
                         static_cast<std::uint32_t>(value.size())});
    m_arena.append(value);
    // The new entry is already in m_entries, so Grow places it too, and slot, which belongs to the
    // old table, is dropped. With 64 slots the 33rd entry makes them 128.
    if (m_entries.size() * 2 > m_slots.size()) {
        Grow();
        return;
    }
    // After the push the size is the new entry's index + 1, just what a slot holds.
    m_slots[slot] = (hash & kTagMask) | m_entries.size();
}

void DistinctValues::Grow() {
    m_slots.assign(m_slots.empty() ? 64 : m_slots.size() * 2, 0);
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t e = 0; e < m_entries.size(); ++e) {
        std::size_t i = m_entries[e].hash & mask;
        while (m_slots[i] != 0) {
            i = (i + 1) & mask;
        }
        m_slots[i] = (m_entries[e].hash & kTagMask) | (e + 1);
    }
}

}  // namespace tarnwick::kinds
