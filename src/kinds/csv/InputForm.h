// What the first bytes of an input say it is: plain text, text compressed by one of the four
// compressors read here, text with a byte order mark of UTF-16 or UTF-32, or a file of another
// format that is no CSV at all (a workbook, an archive, a program, a picture, JSON), which is
// refused with what it looks like and what to do instead.
#ifndef TARNWICK_KINDS_INPUTFORM_H
#define TARNWICK_KINDS_INPUTFORM_H

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnwick::kinds::input {

enum class Compression { kNone, kGzip, kBzip2, kXz, kZstd };

// "gzip", "bzip2", "xz", "zstd"; "" for none.
const char* CompressionName(Compression compression);

// The compression whose magic bytes begin head.
Compression CompressionOf(std::string_view head);

// A byte order mark of UTF-16 or UTF-32 at the start of head: the encoding it names, in the
// explicit-endian spelling iconv takes ("UTF-16LE"), and the length of the mark; none: "", 0.
struct Bom {
    const char* encoding = "";
    std::size_t length = 0;
};
Bom BomOf(std::string_view head);

// What head looks like when it is no text that could be CSV: "an Excel workbook (xlsx)", with
// the advice that follows it; both empty for text. binary is checked on the bytes as read
// (magic numbers), text on them once decoded to UTF-8 (JSON, markup, zero bytes).
struct Refusal {
    std::string looksLike;
    std::string advice;
    bool Refused() const { return !looksLike.empty(); }
};
Refusal RefusalOfBinary(std::string_view head);
Refusal RefusalOfText(std::string_view text);

// The fields of the first record of text split at delimiter, quotes respected.
std::size_t FieldsOfFirstRecord(std::string_view text, char delimiter);

}  // namespace tarnwick::kinds::input

#endif
