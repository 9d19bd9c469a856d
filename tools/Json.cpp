/*
 * Turns byte strings and doubles into JSON text. Both public string writers run the same loop,
 * which steps over whole sequences measured by Utf8Length and differs only in the offset added to
 * a byte that begins no valid sequence. IsUtf8 walks a text in the same way but stops at the first
 * such byte. Numbers that JSON cannot express become null.
 */
#include "Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace tarnwick_tool {

// The text must not be empty, since its first byte is read before any check of the size. For E2 82
// AC the first byte gives length 3 and the bits 0x2, the next ones make 0x82 and then 0x20AC,
// which is not below 0x800, so the result is 3.
std::size_t Utf8Length(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    std::size_t length = 0;
    unsigned int lowest = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    unsigned int code = first & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i) & 0x3F);
    }
    // Well-formed bits are not enough: E0 80 80 decodes to 0, an overlong form, and ED A0 80 to
    // the surrogate 0xD800; both give 0.
    const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
    return code < lowest || code > 0x10FFFF || surrogate ? 0 : length;
}

namespace {

void AppendEscape(unsigned int code, std::string& out) {
    // Six characters and the terminator fit as long as code is at most 0xFFFF.
    char escape[8];
    std::snprintf(escape, sizeof escape, "\\u%04x", code);
    out += escape;
}

// A JSON string in which a byte that is not UTF-8 becomes the escape of invalid + the byte.
std::string JsonStringOf(std::string_view text, unsigned int invalid) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            AppendEscape(c, out);
        } else if (c >= 0x80) {
            const std::size_t length = Utf8Length(text.substr(i));
            if (length == 0) {
                AppendEscape(invalid + c, out);
                ++i;
                continue;
            }
            out.append(text.substr(i, length));
            i += length;
            continue;
        } else {
            out += static_cast<char>(c);
        }
        ++i;
    }
    out += '"';
    return out;
}

}  // namespace

bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t length = Utf8Length(text.substr(i));
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

std::string JsonString(std::string_view text) {
    return JsonStringOf(text, 0);
}

std::string JsonExactString(std::string_view text) {
    return JsonStringOf(text, 0xDC00);
}

std::string JsonNumber(double number) {
    if (!std::isfinite(number)) {
        return "null";
    }
    // The shortest form of a double takes at most 24 characters. to_chars writes no terminator, so
    // done.ptr marks the end.
    char text[32];
    const auto done = std::to_chars(text, text + sizeof text, number);
    return std::string(text, done.ptr);
}

std::string JsonNumber(const std::optional<double>& number) {
    return number ? JsonNumber(*number) : "null";
}

}  // namespace tarnwick_tool
