/*
 * Searches and checks text eight bytes at a time where it can, and byte by byte where single
 * characters matter. FindAnyOf turns matches into zero bytes for ZeroBytes to mark, and
 * IsValidUtf8 uses HasHighBytes to pass over ASCII. CutLength finds the same sequence lengths from
 * lead bytes as the check does. The delimiter is chosen by counting candidates per record and
 * letting the records vote. Nothing is kept between calls.
 */
#include "kinds/csv/CsvBytes.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::kinds::csv {

namespace {

constexpr int kSniffRecords = 20;
// The order settles ties: the earlier candidate wins, the comma before all others.
constexpr char kCandidates[] = {',', ';', '\t', '|'};
constexpr int kCandidateCount = sizeof(kCandidates);

// The high bit of each byte of word that is zero, and of no other (no borrow crosses bytes).
std::uint64_t ZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    // A byte of 0x00 gives 0x7F, whose complement is 0x80; 0x01 gives 0x80 | 0x01 | 0x7F = 0xFF,
    // whose complement is 0. The largest sum in a byte is 0xFE, so nothing carries over.
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// A continuation byte gives 1 here, as ASCII does, which CutLength relies on for malformed text.
std::size_t SequenceLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

std::size_t FindAnyOf(const unsigned char* data, std::size_t at, std::uint64_t first,
                      std::uint64_t second, std::uint64_t third) {
    while (true) {
        std::uint64_t word;
        // A copy reads the word at any alignment.
        std::memcpy(&word, data + at, 8);
        const std::uint64_t found =
            ZeroBytes(word ^ first) | ZeroBytes(word ^ second) | ZeroBytes(word ^ third);
        if (found != 0) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
            return at + static_cast<std::size_t>(__builtin_clzll(found)) / 8;
#else
            // The first byte in memory is the lowest of the word here: a match in byte 2 sets bit
            // 23, and 23 / 8 = 2.
            return at + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
#endif
        }
        at += 8;
    }
}

bool HasHighBytes(const unsigned char* bytes, std::size_t size) {
    std::uint64_t any = 0;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        any |= word;
    }
    for (; at < size; ++at) {
        // The last bytes gather in the lowest byte of any, whose high bit the final test covers
        // too.
        any |= bytes[at];
    }
    return (any & kHighBits) != 0;
}

bool IsValidUtf8(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        // Runs of ASCII, most of any text, eight bytes at a time.
        if (size - at >= 8 && !HasHighBytes(bytes + at, 8)) {
            at += 8;
            continue;
        }
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        // Only the second byte's range depends on the lead: it is narrowed after E0 and F0 against
        // overlong forms, after ED against surrogates and after F4 against values past U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        } else if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
        if (lead < 0xC2 || lead > 0xF4) {
            return false;
        }
        const std::size_t length = SequenceLength(lead);
        // The length is compared first, so that no byte past the end is read; a sequence cut off
        // by the end is invalid.
        if (size - at < length || bytes[at + 1] < low || bytes[at + 1] > high) {
            return false;
        }
        for (std::size_t next = 2; next < length; ++next) {
            if (!IsContinuation(bytes[at + next])) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// Reads the byte at maximum, so the field must hold at least one more than that. It steps back
// three bytes at the most, as a sequence has four at the most. With maximum 5 and a three-byte
// sequence at 3, start goes to 3 and 3 + 3 > 5, so the cut is at 3.
std::size_t CutLength(const unsigned char* bytes, std::size_t maximum) {
    std::size_t start = maximum;
    while (start > 0 && maximum - start < 3 && IsContinuation(bytes[start])) {
        --start;
    }
    return start + SequenceLength(bytes[start]) > maximum ? start : maximum;
}

char SniffDelimiter(std::string_view text, bool complete) {
    int counts[kSniffRecords][kCandidateCount] = {};
    int records = 0;
    int current[kCandidateCount] = {};
    bool quoted = false;
    bool fieldStart = true;
    bool empty = true;
    const auto endRecord = [&] {
        // Blank lines neither vote nor use up one of the records.
        if (!empty) {
            std::copy(current, current + kCandidateCount, counts[records++]);
        }
        std::fill(current, current + kCandidateCount, 0);
        fieldStart = true;
        empty = true;
    };
    for (std::size_t at = 0; at < text.size() && records < kSniffRecords; ++at) {
        const char byte = text[at];
        if (quoted) {
            if (byte == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    ++at;
                } else {
                    quoted = false;
                }
            }
            continue;
        }
        if (byte == '\n' || byte == '\r') {
            endRecord();
            if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            continue;
        }
        empty = false;
        const char* candidate = std::find(kCandidates, kCandidates + kCandidateCount, byte);
        if (candidate != kCandidates + kCandidateCount) {
            ++current[candidate - kCandidates];
            fieldStart = true;
            continue;
        }
        // A quote opens a quoted field only as its first byte; in a"b it is plain text.
        quoted = byte == '"' && fieldStart;
        fieldStart = false;
    }
    // The last record counts only when the text is whole and no quote is open, since a record cut
    // short would give a wrong count.
    if (complete && !quoted && records < kSniffRecords) {
        endRecord();
    }
    char chosen = ',';
    int best = 0;
    for (int candidate = 0; candidate < kCandidateCount; ++candidate) {
        for (int record = 0; record < records; ++record) {
            const int count = counts[record][candidate];
            int same = 0;
            for (int other = 0; other < records; ++other) {
                // Each record's count is scored by how many records share it: commas of 1, 3 and 2
                // score 1, while semicolons of 2, 2 and 2 score 3 and win.
                same += count != 0 && counts[other][candidate] == count;
            }
            if (same > best) {
                best = same;
                chosen = kCandidates[candidate];
            }
        }
    }
    return chosen;
}

}  // namespace tarnwick::kinds::csv
