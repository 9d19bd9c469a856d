/*
 * Trims, splits, folds, tests and hashes UTF-8 byte strings by looking at single bytes, without a
 * locale and without decoding them. Trimming and splitting give views into the caller's text,
 * which must outlive them. The splitters and FoldCase fill an output that is passed in, so a
 * caller can reuse its memory from value to value.
 */
#include "kinds/base/Text.h"

#include <cstring>

namespace tarnwick::kinds {

namespace {

// U+00A0 takes two bytes in UTF-8, so both have to be matched and removed together.
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";

}  // namespace

// The order of the tests decides: "A" has no small letter and gives 'u' although it is also one
// leading capital. "Paris 9" gives 't', and " Ab" gives 'm' because its first byte is a blank.
char LetterCase(std::string_view text) {
    std::size_t capitals = 0;
    std::size_t smalls = 0;
    for (char c : text) {
        capitals += IsUpper(c) ? 1 : 0;
        smalls += IsLower(c) ? 1 : 0;
    }
    if (capitals + smalls == 0) {
        return 0;
    }
    return smalls == 0                              ? 'u'
           : capitals == 0                          ? 'l'
           : capitals == 1 && IsUpper(text.front()) ? 't'
                                                    : 'm';
}

std::string_view TrimBlanks(std::string_view value) {
    // Byte by byte rather than by comparing strings: most values start with a letter.
    for (;;) {
        if (!value.empty() && IsBlank(value.front())) {
            value.remove_prefix(1);
        } else if (value.size() >= 2 && value[0] == kNoBreakSpace[0] &&
                   value[1] == kNoBreakSpace[1]) {
            value.remove_prefix(kNoBreakSpace.size());
        } else {
            break;
        }
    }
    // Both bytes are compared here too: "à" is 0xC3 0xA0, and a test of the last byte alone would
    // cut that letter in half.
    for (;;) {
        if (!value.empty() && IsBlank(value.back())) {
            value.remove_suffix(1);
        } else if (value.size() >= 2 && value[value.size() - 2] == kNoBreakSpace[0] &&
                   value.back() == kNoBreakSpace[1]) {
            value.remove_suffix(kNoBreakSpace.size());
        } else {
            break;
        }
    }
    return value;
}

void FoldCase(std::string_view value, std::string& into) {
    into.resize(value.size());
    FoldCase(value, into.data());
}

// The target needs room for value.size() bytes; no terminator is written.
void FoldCase(std::string_view value, char* into) {
    std::size_t i = 0;
    // Eight bytes at a time: a byte below 0x80 from 'A' to 'Z' gains 0x20, no other changes.
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x80 * kOnes;
    const auto foldEight = [&](std::size_t at) {
        std::uint64_t bytes;
        std::memcpy(&bytes, value.data() + at, 8);
        const std::uint64_t low = bytes & ~kHigh;
        // The sums move the range test into each byte's top bit: 'A' is 0x41 and 0x41 + 0x3F =
        // 0x80 sets it, while 'Z' gives 0x5A + 0x25 = 0x7F and '[' gives 0x80. With the top bits
        // masked off first, the largest sum is 0x7F + 0x3F = 0xBE, so nothing carries into the
        // next byte.
        const std::uint64_t fromA = low + (0x80 - 'A') * kOnes;
        const std::uint64_t pastZ = low + (0x80 - 'Z' - 1) * kOnes;
        const std::uint64_t upper = fromA & ~pastZ & ~bytes & kHigh;
        // The top bit 0x80 moved down by two is 0x20, the distance from a capital to its small
        // letter.
        bytes |= upper >> 2;
        std::memcpy(into + at, &bytes, 8);
    };
    for (; i + 8 <= value.size(); i += 8) {
        foldEight(i);
    }
    // For 11 bytes the loop folds 0 to 7 and this block folds 3 to 10. Below eight bytes no such
    // block exists, and the byte loop does the work.
    if (i < value.size() && value.size() >= 8) {
        // The last bytes as the last eight, folding a few again from the same source bytes.
        foldEight(value.size() - 8);
        return;
    }
    for (; i < value.size(); ++i) {
        into[i] = FoldAscii(value[i]);
    }
}

bool AllDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
    }
    return true;
}

bool AllHexDigits(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    for (char c : text) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

void SplitWords(std::string_view value, std::vector<std::string_view>& words) {
    words.clear();
    std::size_t i = 0;
    while (i < value.size()) {
        while (i < value.size() && IsBlank(value[i])) {
            ++i;
        }
        const std::size_t begin = i;
        while (i < value.size() && !IsBlank(value[i])) {
            ++i;
        }
        // Trailing blanks end the scan with begin at the end of the value, which would otherwise
        // add an empty word.
        if (i > begin) {
            words.push_back(value.substr(begin, i - begin));
        }
    }
}

void SplitAt(std::string_view text, char separator, std::vector<std::string_view>& pieces) {
    pieces.clear();
    // Pieces are short: a loop over the bytes beats a search call per piece.
    std::size_t begin = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            pieces.push_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    // The rest after the last separator is a piece even when empty: "a,,b" gives "a", "" and "b",
    // and an empty text gives one empty piece.
    pieces.push_back(text.substr(begin));
}

std::size_t CodePoints(std::string_view text) {
    std::size_t count = 0;
    for (char c : text) {
        // Continuation bytes belong to the code point before them.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::uint64_t HashBytes(std::string_view text) {
    // FNV-1a over 8 bytes at a time, then a final mix, so short keys spread over all slots.
    std::uint64_t hash = 0xcbf29ce484222325ULL ^ text.size();
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word;
        // The word is read in the machine's byte order, so hashes can differ between platforms and
        // should not be stored for exchange.
        std::memcpy(&word, text.data() + i, 8);
        hash = (hash ^ word) * 0x100000001b3ULL;
        hash ^= hash >> 29;
    }
    for (; i < text.size(); ++i) {
        hash = (hash ^ static_cast<unsigned char>(text[i])) * 0x100000001b3ULL;
    }
    hash ^= hash >> 32;
    hash *= 0xd6e8feb86659fd93ULL;
    hash ^= hash >> 32;
    return hash;
}

bool ReadNumber(std::string_view text, int& number) {
    // Nine digits reach at most 999999999, which fits a 32-bit int, while ten could overflow it.
    // On failure number is left as it was.
    if (text.empty() || text.size() > 9 || !AllDigits(text)) {
        return false;
    }
    number = 0;
    for (char c : text) {
        number = number * 10 + (c - '0');
    }
    return true;
}

}  // namespace tarnwick::kinds
