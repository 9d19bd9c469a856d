/*
 * Tallies one part of the input, row by row, into per-column counts that can later be merged into
 * a profile. Rows are trimmed and hashed, then each field goes to its column's empty tally, to its
 * distinct values, or, once Resolve has tied the column to a full one, into sums and statistics.
 * Every column accounts for every row, so short rows and late columns are filled with empty
 * counts.
 */
#include "kinds/profile/ProfileChunk.h"

#include "kinds/base/Text.h"

namespace tarnwick::kinds {

namespace {

// The hash that marks an empty field (which a value's hash may be too, so it is checked).
constexpr std::uint64_t kEmpty = 0;

}  // namespace

void ProfileChunk::Header(const std::vector<std::string_view>& fields) {
    m_header.assign(fields.begin(), fields.end());
    m_hasHeader = true;
    m_firstWidth = fields.size();
    Widen(fields.size());
}

void ProfileChunk::Widen(std::size_t columns) {
    // A column first seen in the third row starts with "" counted twice, for the two rows before
    // it; in the first row the count is 0 and nothing is kept.
    while (m_columns.size() < columns) {
        m_columns.emplace_back();
        Count(m_columns.back().empty, "", HashBytes(""), m_rows);
    }
}

void ProfileChunk::Row(const std::vector<std::string_view>& fields) {
    // Only the first record sets the width. The header flag matters when a header had no fields,
    // since the width alone would then still look unset.
    if (m_firstWidth == 0 && m_rows == 0 && !m_hasHeader) {
        m_firstWidth = fields.size();
    }
    Widen(fields.size());
    // Every column's table is asked for before any is probed, as the profile's own rows are.
    m_trimmed.resize(fields.size());
    m_hashes.resize(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string_view value = TrimBlanks(fields[i]);
        m_trimmed[i] = value;
        // An empty field gets the marker hash here; Add works out its real hash, because the empty
        // tally is keyed by the marker text.
        m_hashes[i] = Column::IsEmpty(value) ? kEmpty : HashBytes(value);
        if (m_columns[i].full != nullptr) {
            m_columns[i].full->Prefetch(m_hashes[i]);
        } else {
            m_columns[i].values.Prefetch(m_hashes[i]);
        }
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        Add(m_columns[i], m_trimmed[i], m_hashes[i]);
    }
    for (std::size_t i = fields.size(); i < m_columns.size(); ++i) {
        Count(m_columns[i].empty, "", HashBytes(""), 1);
    }
    ++m_rows;
}

void ProfileChunk::Add(Tally& tally, std::string_view trimmed, std::uint64_t hash) {
    // Both tests are needed: a value that merely hashes to 0 must still be counted as a value.
    if (hash == kEmpty && Column::IsEmpty(trimmed)) {
        Count(tally.empty, trimmed, HashBytes(trimmed), 1);
        return;
    }
    if (tally.full != nullptr) {
        tally.full->Resolve(trimmed, hash, *tally.scratch, *tally.resolved);
        return;
    }
    Count(tally.values, trimmed, hash, 1);
}

void ProfileChunk::Count(DistinctValues& values, std::string_view value, std::uint64_t hash,
                         std::uint64_t count) {
    if (count == 0) {
        return;
    }
    std::size_t slot = 0;
    // Find leaves in slot the place where Keep then puts a new value, so nothing may change the
    // table between the two calls.
    if (DistinctValues::Entry* entry = values.Find(value, hash, slot)) {
        entry->count += count;
        return;
    }
    values.Keep(value, hash, count, slot);
}

void ProfileChunk::Resolve(std::size_t i, const Column& full, unsigned followed,
                           Column::Scratch& scratch) {
    // A part's columns up to the first record's width count a short row's missing fields as
    // empty, as the profile would.
    Widen(i + 1);
    Tally& tally = m_columns[i];
    tally.resolved = std::make_unique<Column::Resolved>();
    tally.resolved->sums = full.NewSums();
    tally.resolved->statistics = ColumnStatistics::ForPart(followed);
    // Only pointers are kept, so the column and the scratch must outlive the reading of this part.
    tally.full = &full;
    tally.scratch = &scratch;
}

std::size_t ProfileChunk::Footprint() const {
    // Capacity rather than size, as reserved room takes memory too.
    std::size_t bytes = m_columns.capacity() * sizeof(Tally);
    for (const Tally& tally : m_columns) {
        bytes += tally.empty.Footprint() + tally.values.Footprint();
        if (tally.resolved) {
            bytes += tally.resolved->statistics.Footprint() +
                     tally.resolved->kept.capacity() * sizeof(tally.resolved->kept[0]);
        }
    }
    return bytes;
}

}  // namespace tarnwick::kinds
