#include "network/ProductCache.h"

namespace tarnwick {

ProductCache::Row* ProductCache::Store(Row* row, std::string_view results, std::size_t hash,
                                       std::int32_t condition, double product) {
    if (Size() < kBound) {
        return &ResultCache::Store(row, results, hash, condition, product);
    }
    Clear();
    return nullptr;
}

// The requests one by one, in closed form: which products stay, and whether the cache empties.
ProductCache::Row* ProductCache::ReplayRanking(Row* row, std::string_view results, std::size_t hash,
                                               std::int32_t count, const ResultCache::Row* answered,
                                               const double* products) {
    m_held.Reset(count);
    Replay replay{Size(), 0, false};
    if (row != nullptr) {
        m_held.Include(row->Present());
        replay.heldOfString = count - m_held.CountClear(0, count);
    }
    for (std::int32_t asked = 0; asked < count && replay.heldOfString < count; ++asked) {
        if (answered != nullptr && answered->Find(asked) != nullptr) {
            continue;
        }
        Request(replay, asked, asked + 1);
        Request(replay, 0, asked);
        Request(replay, asked + 1, count);
    }
    if (replay.emptied) {
        Clear();
        row = nullptr;
    }
    if (replay.heldOfString > 0) {
        row = &StoreEach(row, results, hash, count, m_held.Words(), products);
    }
    return row;
}

// Requests the products of the states from..to-1 in order: one the cache lacks is stored
// while it holds fewer than its bound, and otherwise empties it without being stored.
void ProductCache::Request(Replay& replay, std::int32_t from, std::int32_t to) {
    if (from >= to) {
        return;
    }
    const std::int32_t missing = m_held.CountClear(from, to);
    const std::int32_t room = kBound - replay.held;
    if (missing <= room) {
        m_held.SetRange(from, to);
        replay.held += missing;
        replay.heldOfString += missing;
        return;
    }
    if (room > 0) {
        const std::int32_t last = m_held.NthClear(from, to, room);
        m_held.SetRange(from, last + 1);
        from = last + 1;
    }
    // The next missing product empties the cache. Every later product of the range is then
    // missing too: each run of a full cache's worth is stored and the one after it empties
    // the cache again, so the range leaves only its last products stored.
    from = m_held.NthClear(from, to, 1) + 1;
    const std::int32_t kept = (to - from) % (kBound + 1);
    m_held.ClearAll();
    m_held.SetRange(to - kept, to);
    replay.held = kept;
    replay.heldOfString = kept;
    replay.emptied = true;
}

}  // namespace tarnwick
