// Small text helpers of the kinds layer: values are UTF-8 byte strings, looked at mostly by
// their ASCII characters.
#ifndef TARNWICK_KINDS_TEXT_H
#define TARNWICK_KINDS_TEXT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::kinds {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
inline bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
inline bool IsAsciiLetter(char c) {
    return IsUpper(c) || IsLower(c);
}
inline bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
inline bool IsNonAscii(char c) {
    return static_cast<unsigned char>(c) >= 0x80;
}
inline bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
inline char FoldAscii(char c) {
    return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// The case a text's ASCII letters are written in: 'u' (capitals only), 'l' (small letters
// only), 't' (one capital, first), 'm' (mixed otherwise), 0 for no letter at all.
char LetterCase(std::string_view text);
// The value without leading and trailing blanks (and no-break spaces).
std::string_view TrimBlanks(std::string_view value);
// The value with its ASCII letters in lower case.
void FoldCase(std::string_view value, std::string& into);
// The same into value.size() bytes at into.
void FoldCase(std::string_view value, char* into);
// True when the text is all ASCII digits (and not empty).
bool AllDigits(std::string_view text);
bool AllHexDigits(std::string_view text);
// The words of a value: runs of characters between blanks.
void SplitWords(std::string_view value, std::vector<std::string_view>& words);
// Splits at one separator character, keeping empty pieces.
void SplitAt(std::string_view text, char separator, std::vector<std::string_view>& pieces);
// The number of code points of valid UTF-8 (each invalid byte counts as one).
std::size_t CodePoints(std::string_view text);
// A 64-bit hash of the bytes, spread over all bits (for tables of open addressing).
std::uint64_t HashBytes(std::string_view text);
// Reads a decimal number of up to nine digits; false when text is empty or not all digits.
bool ReadNumber(std::string_view text, int& number);

}  // namespace tarnwick::kinds

#endif
