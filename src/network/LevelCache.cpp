/*
 * Checks a row for missing levels and adds new ones only below the bound.
 */
#include "network/LevelCache.h"

namespace tarnwick {

bool LevelCache::Answers(const Row* row, std::int32_t count) {
    bool answered = row != nullptr;
    for (std::int32_t asked = 0; answered && asked < count; ++asked) {
        answered = row->Find(asked) != nullptr;
    }
    return answered;
}

LevelCache::Row* LevelCache::Store(Row* row, std::string_view results, std::size_t hash,
                                   std::int32_t condition, double level) {
    // When full, row comes back unchanged, and may still be null.
    return HasRoom() ? &ResultCache::Store(row, results, hash, condition, level) : row;
}

}  // namespace tarnwick
