#include "network/ResultCache.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace tarnwick {

namespace {

constexpr std::size_t kInitialSlots = 64;

}  // namespace

std::size_t ResultCache::HashOf(std::string_view results) {
    return std::hash<std::string_view>()(results);
}

ResultCache::Row* ResultCache::FindRow(std::string_view results, std::size_t hash) {
    if (m_rowCount == 0) {
        return nullptr;
    }
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = hash & mask; m_slots[slot] != 0; slot = (slot + 1) & mask) {
        Row& row = *m_rows[m_slots[slot] - 1];
        if (row.m_hash == hash && row.m_results == results) {
            return &row;
        }
    }
    return nullptr;
}

ResultCache::Row& ResultCache::Store(Row* row, std::string_view results, std::size_t hash,
                                     std::int32_t condition, double value) {
    if (row == nullptr) {
        row = &AddRow(results, hash);
    }
    const std::size_t at = static_cast<std::size_t>(condition);
    if (at >= row->m_present.size()) {
        row->m_values.resize(at + 1);
        row->m_present.resize(at + 1);
    }
    if (row->m_present[at] == 0) {
        row->m_present[at] = 1;
        ++m_size;
    }
    row->m_values[at] = value;
    return *row;
}

ResultCache::Row& ResultCache::AddRow(std::string_view results, std::size_t hash) {
    if (2 * (m_rowCount + 1) > m_slots.size()) {
        Grow();
    }
    if (m_rowCount == m_rows.size()) {
        m_rows.push_back(std::make_unique<Row>());
    }
    Row& row = *m_rows[m_rowCount];
    row.m_results = results;
    row.m_hash = hash;
    row.m_values.clear();
    row.m_present.clear();
    Place(m_rowCount);
    ++m_rowCount;
    return row;
}

void ResultCache::Place(std::size_t row) {
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = m_rows[row]->m_hash & mask;
    while (m_slots[slot] != 0) {
        slot = (slot + 1) & mask;
    }
    m_slots[slot] = static_cast<std::uint32_t>(row + 1);
}

void ResultCache::Grow() {
    m_slots.assign(std::max(kInitialSlots, 2 * m_slots.size()), 0);
    for (std::size_t row = 0; row < m_rowCount; ++row) {
        Place(row);
    }
}

void ResultCache::Clear() {
    std::fill(m_slots.begin(), m_slots.end(), 0);
    m_rowCount = 0;
    m_size = 0;
}

}  // namespace tarnwick
