/*
 * Maps byte strings to bit sets with linear probing over a power-of-two array of slots. Or hashes
 * a key, marks it in the filter and then finds or fills its slot, growing the array beforehand
 * when needed. Find takes the same hash to the filter first and probes the slots only if the bit
 * is set. Keys of up to 8 bytes are packed into the slot, longer ones appended to m_arena and
 * referred to by offset, so growing moves slots but no key bytes.
 */
#include "kinds/model/BitsTable.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "kinds/base/KindsError.h"

namespace tarnwick::kinds {

namespace {

constexpr std::size_t kLargePage = std::size_t{2} << 20;

}  // namespace

void* AllocateLarge(std::size_t bytes) {
    if (bytes < kLargePage) {
        return ::operator new(bytes);
    }
    // aligned_alloc is given a multiple of the alignment: 3 MiB becomes 4 MiB.
    const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* p = std::aligned_alloc(kLargePage, rounded);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    // Before the first touch, so that the pages are large from the start; only a hint.
    madvise(p, rounded, MADV_HUGEPAGE);
    return p;
}

// bytes must be the count given to AllocateLarge, since it alone tells which allocator the block
// came from.
void FreeLarge(void* p, std::size_t bytes) {
    if (bytes < kLargePage) {
        ::operator delete(p);
    } else {
        std::free(p);
    }
}

// Up to 8 bytes as one word; for bytes of the same length, different bytes give different words.
std::uint64_t BitsTable::InlineKey(std::string_view key) {
    // Takes at most 8 bytes. Lengths must be compared apart from the word: "a" and "aa" both give
    // 0x616161.
    const char* p = key.data();
    const std::size_t n = key.size();
    if (n >= 4) {
        // The first four bytes and the last four, which overlap below eight.
        std::uint32_t first;
        std::uint32_t last;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + n - 4, 4);
        return std::uint64_t{last} << 32 | first;
    }
    if (n == 0) {
        return 0;
    }
    // For 1 to 3 bytes, the first, middle and last positions cover every byte; in shorter keys
    // some byte is repeated.
    return std::uint64_t{static_cast<unsigned char>(p[0])} |
           std::uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
           std::uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
}

// Eight bytes a round, the last round of the last eight (or fewer) bytes, so that a short key
// costs one round and the final mix; the length is in the seed.
std::uint64_t BitsTable::Hash(std::string_view key) {
    constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ key.size();
    const auto round = [&](std::uint64_t word) {
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    };
    std::size_t i = 0;
    // The strict comparison leaves 1 to 8 bytes for the last round. A key of 20 bytes takes rounds
    // at 0 and 8, then one over bytes 12 to 19, which overlaps the second.
    for (; i + 8 < key.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, key.data() + i, 8);
        round(word);
    }
    round(key.size() <= kInlineKey ? InlineKey(key) : InlineKey(key.substr(key.size() - 8)));
    hash ^= hash >> 32;
    hash *= 0xd6e8feb86659fd93ULL;
    hash ^= hash >> 32;
    return hash;
}

bool BitsTable::Holds(const Slot& slot, std::string_view key, std::uint64_t hash) const {
    // Settles most mismatches without reading key bytes, and the equal length is what makes the
    // two comparisons below valid.
    if (slot.hash != static_cast<std::uint32_t>(hash) || slot.length != key.size()) {
        return false;
    }
    return key.size() <= kInlineKey
               ? slot.key == InlineKey(key)
               : std::memcmp(m_arena.data() + slot.key, key.data(), key.size()) == 0;
}

// Needs a table that has slots, as the mask of an empty one would wrap. It gives the slot of key
// or the empty slot where key belongs, and it ends because Or keeps at least half of the slots
// empty.
std::size_t BitsTable::Probe(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.length == 0 || Holds(slot, key, hash)) {
            return i;
        }
    }
}

void BitsTable::Grow() {
    std::vector<Slot, LargePages<Slot>> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot());
    const std::size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (slot.length != 0) {
            // The stored half of the hash is enough to place a slot, so keys are neither hashed
            // again nor compared; they are already distinct.
            std::size_t i = slot.hash & mask;
            while (m_slots[i].length != 0) {
                i = (i + 1) & mask;
            }
            m_slots[i] = slot;
        }
    }
}

std::uint64_t BitsTable::Or(std::string_view key, std::uint64_t bits) {
    if (key.empty()) {
        return 0;
    }
    // At most half full, so that probes stay short.
    if ((m_size + 1) * 2 > m_slots.size()) {
        // The first key makes 1024 slots; with 512 keys held, the next call doubles them. This
        // must precede taking the slot reference below, which growing would invalidate.
        Grow();
    }
    const std::uint64_t hash = Hash(key);
    if (m_filter.empty()) {
        m_filter.assign(kFilterBits / 64, 0);
    }
    m_filter[FilterWord(hash)] |= FilterBit(hash);
    Slot& slot = m_slots[Probe(key, hash)];
    if (slot.length == 0) {
        // Checked before the slot is written, so a refused key leaves its slot empty. The bit
        // already set in the filter costs at most a needless probe.
        if (m_arena.size() + key.size() > UINT32_MAX) {
            throw KindsError("The lists are too large");
        }
        slot.hash = static_cast<std::uint32_t>(hash);
        slot.length = static_cast<std::uint32_t>(key.size());
        if (key.size() <= kInlineKey) {
            slot.key = InlineKey(key);
        } else {
            // The offset is taken before the append, while the arena's size is still where the key
            // will start.
            slot.key = m_arena.size();
            m_arena.append(key);
        }
        ++m_size;
    }
    // A new key gives 0. Setting 1 and then 2 for the same key returns 0, then 1, and leaves 3.
    const std::uint64_t before = slot.bits;
    slot.bits |= bits;
    return before;
}

void BitsTable::Prefetch(std::string_view key) const {
    if (key.empty() || m_slots.empty()) {
        return;
    }
    const std::uint64_t hash = Hash(key);
    __builtin_prefetch(&m_filter[FilterWord(hash)]);
    __builtin_prefetch(&m_slots[hash & (m_slots.size() - 1)]);
}

std::uint64_t BitsTable::Find(std::string_view key) const {
    if (key.empty() || m_slots.empty()) {
        return 0;
    }
    const std::uint64_t hash = Hash(key);
    // The filter can say yes for an absent key, but Probe then ends at an empty slot, whose bits
    // are 0. A key stored with no bits set looks the same as an absent one.
    return MayHold(hash) ? m_slots[Probe(key, hash)].bits : 0;
}

}  // namespace tarnwick::kinds
