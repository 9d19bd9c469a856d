/*
 * Marks and queries half-open ranges in an array of 64-bit words. Range calls visit the words that
 * a range touches and mask off the bits outside it. Counting and selecting invert the words first,
 * so a clear position shows up as a set bit. These calls index the words unchecked, so a range
 * must lie within the size given to Reset.
 */
#include "Bulwark/BitSet.h"

#include <algorithm>

namespace tarnwick {

namespace {

constexpr std::int32_t kWordBits = BitSet::kWordBits;

// The bits of word that fall into [from, to).
std::uint64_t RangeMask(std::int32_t word, std::int32_t from, std::int32_t to) {
    const std::int32_t low = std::max(from, word * kWordBits) - word * kWordBits;
    const std::int32_t high = std::min(to, (word + 1) * kWordBits) - word * kWordBits;
    // Shifting a 64-bit value by 64 is undefined, so a range reaching the word's end takes the
    // full mask. For word 1 and [70, 130), low is 6 and high 64, which leaves bits 6 to 63.
    const std::uint64_t below =
        high == kWordBits ? ~std::uint64_t{0} : (std::uint64_t{1} << high) - 1;
    return below & ~((std::uint64_t{1} << low) - 1);
}

// The position of the n-th set bit of bits, counting from 1; there must be one. Halves the
// word six times instead of clearing up to 63 bits one by one.
std::int32_t SelectBit(std::uint64_t bits, std::int32_t n) {
    std::int32_t position = 0;
    for (std::int32_t width = kWordBits / 2; width > 0; width /= 2) {
        // With bits 10110 and n = 3, nothing moves until width 4: the low four bits hold two, so n
        // becomes 1 and position 4, the answer.
        const std::int32_t low = BitCount(bits & ((std::uint64_t{1} << width) - 1));
        if (n > low) {
            n -= low;
            bits >>= width;
            position += width;
        }
    }
    return position;
}

}  // namespace

void BitSet::Reset(std::int32_t size) {
    m_words.assign(static_cast<std::size_t>((size + kWordBits - 1) / kWordBits), 0);
}

void BitSet::Include(const std::vector<std::uint64_t>& words) {
    for (std::size_t word = 0; word < m_words.size() && word < words.size(); ++word) {
        m_words[word] |= words[word];
    }
}

void BitSet::ClearAll() {
    std::fill(m_words.begin(), m_words.end(), 0);
}

void BitSet::SetRange(std::int32_t from, std::int32_t to) {
    // For from and to both 0, (to - 1) / 64 is 0, so the loop would touch word 0 even of an empty
    // set.
    if (from >= to) {
        return;
    }
    for (std::int32_t word = from / kWordBits; word <= (to - 1) / kWordBits; ++word) {
        m_words[word] |= RangeMask(word, from, to);
    }
}

std::int32_t BitSet::CountClear(std::int32_t from, std::int32_t to) const {
    std::int32_t count = 0;
    if (from >= to) {
        return count;
    }
    for (std::int32_t word = from / kWordBits; word <= (to - 1) / kWordBits; ++word) {
        count += BitCount(~m_words[word] & RangeMask(word, from, to));
    }
    return count;
}

std::int32_t BitSet::NthClear(std::int32_t from, std::int32_t to, std::int32_t n) const {
    // The loop has no upper bound and ends only because the n-th clear position exists.
    for (std::int32_t word = from / kWordBits;; ++word) {
        const std::uint64_t clear = ~m_words[word] & RangeMask(word, from, to);
        const std::int32_t count = BitCount(clear);
        if (n > count) {
            n -= count;
            continue;
        }
        return word * kWordBits + SelectBit(clear, n);
    }
}

}  // namespace tarnwick
