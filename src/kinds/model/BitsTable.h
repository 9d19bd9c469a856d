// A table from byte strings to bit sets, built once and then only read: open addressing over
// one array of slots and one arena of the keys' bytes, so that a lookup costs about one
// cache line of slots and one of key bytes. The lists' values are looked up this way for
// every value classified.
#ifndef TARNWICK_KINDS_BITSTABLE_H
#define TARNWICK_KINDS_BITSTABLE_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::kinds {

void* AllocateLarge(std::size_t bytes);
void FreeLarge(void* p, std::size_t bytes);

// Allocates arrays of 2 MiB and more on large pages where the system gives them on request: a
// table of several MiB looked up at random costs a page walk per lookup on small pages.
template <class T>
struct LargePages {
    using value_type = T;
    LargePages() = default;
    template <class U>
    explicit LargePages(const LargePages<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLarge(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) { FreeLarge(p, n * sizeof(T)); }
    bool operator==(const LargePages&) const { return true; }
    bool operator!=(const LargePages&) const { return false; }
};

class BitsTable {
  public:
    // Sets bits in the entry of key, adding the key when it is new; the bits it had before.
    std::uint64_t Or(std::string_view key, std::uint64_t bits);
    // The bits of key, 0 when it is absent.
    std::uint64_t Find(std::string_view key) const;
    // Asks the memory for the filter word and first slot of key, so that its Find a little
    // later waits less: a hint, which changes nothing.
    void Prefetch(std::string_view key) const;
    std::size_t Size() const { return m_size; }

  private:
    // Most keys (list values, words, codes) have at most 8 bytes: those lie in the slot itself,
    // so that their lookup reads no key bytes elsewhere.
    static constexpr std::size_t kInlineKey = 8;
    struct Slot {
        std::uint64_t bits = 0;
        std::uint64_t key = 0;     // a short key's bytes, or a long one's offset in the arena
        std::uint32_t hash = 0;    // the low half of the key's hash
        std::uint32_t length = 0;  // 0 for an empty slot: keys are never empty
    };

    static std::uint64_t Hash(std::string_view key);
    static std::uint64_t InlineKey(std::string_view key);
    bool Holds(const Slot& slot, std::string_view key, std::uint64_t hash) const;
    std::size_t Probe(std::string_view key, std::uint64_t hash) const;
    void Grow();

    // One bit per hash of every key, in a few hundred KiB that stay in the cache: most values
    // are in no list, and their lookup ends here without touching the slots.
    static constexpr std::size_t kFilterBits = std::size_t{1} << 22;
    static std::size_t FilterWord(std::uint64_t hash) { return (hash >> 40) % kFilterBits / 64; }
    static std::uint64_t FilterBit(std::uint64_t hash) {
        return std::uint64_t{1} << ((hash >> 40) % 64);
    }
    bool MayHold(std::uint64_t hash) const {
        return !m_filter.empty() && (m_filter[FilterWord(hash)] & FilterBit(hash)) != 0;
    }

    std::vector<Slot, LargePages<Slot>> m_slots;
    std::vector<std::uint64_t, LargePages<std::uint64_t>> m_filter;
    std::string m_arena;
    std::size_t m_size = 0;
};

}  // namespace tarnwick::kinds

#endif
