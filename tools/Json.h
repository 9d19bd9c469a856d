// The few pieces of JSON the tool writes: strings, numbers and absent figures.
#ifndef TARNWICK_TOOLS_JSON_H
#define TARNWICK_TOOLS_JSON_H

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick_tool {

// The length of the UTF-8 sequence at the start of text, or 0 when it is not valid UTF-8.
std::size_t Utf8Length(std::string_view text);

// A JSON string. The library's texts are bytes: valid UTF-8 passes as it is, any other byte
// is taken as the Latin-1 character of the same code.
std::string JsonString(std::string_view text);

// A JSON string that gives the bytes back exactly: valid UTF-8 passes as it is, any other byte
// b becomes the lone surrogate \udc00 + b (the surrogateescape convention, which Python's json
// reads and str.encode("utf-8", "surrogateescape") turns back into the byte).
std::string JsonExactString(std::string_view text);

// Whether text is valid UTF-8 throughout, so that JSON carries it exactly.
bool IsUtf8(std::string_view text);

// The shortest decimal text that reads back as the same double; null when not finite.
std::string JsonNumber(double number);

// A figure that may be undefined (nothing to divide by): its number or null.
std::string JsonNumber(const std::optional<double>& number);

}  // namespace tarnwick_tool

#endif
