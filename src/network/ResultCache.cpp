#include "network/ResultCache.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tarnwick {

namespace {

constexpr std::size_t kInitialSlots = 64;

// Overwrites into, a text of the same length, with text, without the general assignment's
// checks: a row of every ranking takes one.
void Overwrite(std::string& into, std::string_view text) {
    text.copy(&into[0], text.size());
}

}  // namespace

ResultCache::Row& ResultCache::Store(Row* row, std::string_view results, std::size_t hash,
                                     std::int32_t condition, double value) {
    if (row == nullptr) {
        row = &AddRow(results, hash);
    }
    const std::size_t at = static_cast<std::size_t>(condition);
    if (at >= row->m_values.size()) {
        row->m_values.resize(at + 1);
        row->m_present.resize(at / 64 + 1, 0);
    }
    std::uint64_t& word = row->m_present[at / 64];
    const std::uint64_t bit = std::uint64_t{1} << (at % 64);
    if ((word & bit) == 0) {
        word |= bit;
        ++m_size;
    }
    row->m_values[at] = value;
    return *row;
}

ResultCache::Row& ResultCache::StoreEach(Row* row, std::string_view results, std::size_t hash,
                                         std::int32_t count, const std::uint64_t* which,
                                         const double* values) {
    const std::size_t size = static_cast<std::size_t>(count);
    const std::size_t words = (size + 63) / 64;
    if (row == nullptr) {
        row = &AddRow(results, hash);
    }
    if (row->m_values.size() < size) {
        row->m_values.resize(size);
        row->m_present.resize(words, 0);
    }
    for (std::size_t w = 0; w < words; ++w) {
        std::uint64_t added = which[w] & ~row->m_present[w];
        row->m_present[w] |= added;
        m_size += BitCount(added);
        for (; added != 0; added &= added - 1) {
            const std::size_t at = w * 64 + static_cast<std::size_t>(__builtin_ctzll(added));
            row->m_values[at] = values[at];
        }
    }
    return *row;
}

ResultCache::Row& ResultCache::StoreAll(std::string_view results, std::size_t hash,
                                        std::int32_t count, const double* values) {
    Row& row = AddRow(results, hash);
    const std::size_t size = static_cast<std::size_t>(count);
    if (row.m_values.size() < size) {
        row.m_values.resize(size);
        row.m_present.resize((size + 63) / 64, 0);
    }
    std::copy(values, values + size, row.m_values.begin());
    std::uint64_t* const present = row.m_present.data();
    std::fill(present, present + size / 64, ~std::uint64_t{0});
    if (size % 64 != 0) {
        present[size / 64] = (std::uint64_t{1} << (size % 64)) - 1;
    }
    m_size += count;
    return row;
}

ResultCache::Row& ResultCache::AddRow(std::string_view results, std::size_t hash) {
    if (4 * (m_rowCount + 1) > m_slots.size() || m_rowCount == m_rows.size()) {
        MakeRoomForRow();
    }
    Row& row = *m_rows[m_rowCount];
    // A reused row mostly held a string of the same length: its bytes are overwritten.
    if (row.m_results.size() == results.size()) {
        Overwrite(row.m_results, results);
    } else {
        row.m_results = results;
    }
    row.m_hash = hash;
    // A reused row keeps the room of its values; what it held is forgotten.
    // Mostly a single word, which a call to fill would cost more than.
    if (row.m_present.size() == 1) {
        row.m_present[0] = 0;
    } else {
        std::fill(row.m_present.begin(), row.m_present.end(), 0);
    }
    Place(m_rowCount);
    ++m_rowCount;
    return row;
}

void ResultCache::Place(std::size_t row) {
    const std::size_t mask = m_slots.size() - 1;
    const std::size_t hash = m_rows[row]->m_hash;
    std::size_t slot = hash & mask;
    while (m_slots[slot].row != 0) {
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = {static_cast<std::uint32_t>(row + 1), TagOf(hash)};
}

// Rare: the slots grow and a row is made, until the cache has reached its size.
void ResultCache::MakeRoomForRow() {
    if (4 * (m_rowCount + 1) > m_slots.size()) {
        Grow();
    }
    if (m_rowCount == m_rows.size()) {
        m_rows.push_back(std::make_unique<Row>());
    }
}

void ResultCache::Grow() {
    m_slots.assign(std::max(kInitialSlots, 2 * m_slots.size()), Slot{0, 0});
    for (std::size_t row = 0; row < m_rowCount; ++row) {
        Place(row);
    }
}

void ResultCache::Clear() {
    // A cache that never held a row has no slots, and no data for memset.
    if (!m_slots.empty()) {
        std::memset(static_cast<void*>(m_slots.data()), 0, m_slots.size() * sizeof(Slot));
    }
    m_rowCount = 0;
    m_size = 0;
}

}  // namespace tarnwick
