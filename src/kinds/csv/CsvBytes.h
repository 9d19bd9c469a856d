// The byte work of the CSV reader: searching a word at a time, checking UTF-8, cutting
// over-long fields and sniffing the delimiter.
#ifndef TARNWICK_KINDS_CSVBYTES_H
#define TARNWICK_KINDS_CSVBYTES_H

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tarnwick::kinds::csv {

// Past the line feed that ends the bytes in the buffer, room for a whole word read from it.
inline constexpr std::size_t kPadding = 8;

constexpr std::uint64_t Broadcast(unsigned char byte) {
    return 0x0101010101010101ULL * byte;
}

inline constexpr std::uint64_t kHighBits = Broadcast(0x80);
inline constexpr std::uint64_t kQuotes = Broadcast('"');
inline constexpr std::uint64_t kLineFeeds = Broadcast('\n');
inline constexpr std::uint64_t kCarriageReturns = Broadcast('\r');

// The first byte at or after at that is one of three, read a word at a time: the line feed
// after the bytes stops the search, and the padding after it keeps every word in the buffer.
std::size_t FindAnyOf(const unsigned char* data, std::size_t at, std::uint64_t first,
                      std::uint64_t second, std::uint64_t third);
bool HasHighBytes(const unsigned char* bytes, std::size_t size);
// Well-formed UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(const unsigned char* bytes, std::size_t size);
// The length to cut a field of more than maximum bytes to: maximum, or the start of the
// sequence that byte maximum continues.
std::size_t CutLength(const unsigned char* bytes, std::size_t maximum);
// The candidate that appears the same non-zero number of times on most of the first records,
// counted outside quotes; ties and no candidate at all go to the comma.
char SniffDelimiter(std::string_view text, bool complete);

}  // namespace tarnwick::kinds::csv

#endif
