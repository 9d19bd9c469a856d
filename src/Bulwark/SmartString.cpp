/*
 * Searches, cuts, trims and converts text held in a std::string. The cutting and replacing methods
 * return new String values and leave their source unchanged; LeftOf and RightOf find the separator
 * first, then cut through Left and Right. Positions and lengths count bytes, and a missing
 * separator or text that is no integer traps instead of giving a default.
 */
#include "Bulwark/SmartString.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tarnwick {

String String::GetTypeName() const {
    return "String";
}
String Double::GetTypeName() const {
    return "Double";
}
String Long::GetTypeName() const {
    return "Long";
}

// An index equal to the length is accepted and refers to the terminating null character.
char& String::operator[](std::int32_t index) {
    if (index < 0 || index > Length()) {
        TRAP("String index out of bounds");
    }
    return m_text[index];
}

// Gives the byte position of the first match, or -1; an empty sub is found at 0.
std::int32_t String::Find(const String& sub) const {
    const std::string::size_type position = m_text.find(sub.m_text);
    return position == std::string::npos ? -1 : static_cast<std::int32_t>(position);
}

String String::Left(std::int32_t count) const {
    if (count > Length()) {
        TRAP("Insufficient string length for Left operation. String: ", m_text,
             " requested count: ", count);
    }
    return Mid(0, count);
}

String String::Right(std::int32_t count) const {
    if (count > Length()) {
        TRAP("Insufficient string length for Right operation. String: ", m_text,
             " requested count: ", count);
    }
    return String(m_text.substr(m_text.size() - count));
}

// A count beyond the end is cut to what is left: position 3, count 10 of "abcde" gives "de". A
// position beyond the length makes substr throw std::out_of_range.
String String::Mid(std::int32_t position, std::int32_t count) const {
    return String(m_text.substr(position, count));
}

String String::LeftOf(const String& separator) const {
    const std::int32_t index = Find(separator);
    if (index < 0) {
        TRAP("String: ", m_text, " does not contain: ", separator.m_text);
    }
    return Left(index);
}

String String::RightOf(const String& separator) const {
    const std::int32_t index = Find(separator);
    if (index < 0) {
        TRAP("String: ", m_text, " does not contain: ", separator.m_text);
    }
    // Everything after the first separator, later ones included: "a=b=c" with "=" has index 1, so
    // the last 5 - 1 - 1 = 3 bytes, "b=c", remain.
    return Right(Length() - index - separator.Length());
}

String String::Replace(const String& what, const String& with) const {
    std::string text = m_text;
    // An empty pattern matches at every position, so the loop below would never end.
    if (what.m_text.empty()) {
        return String(text);
    }
    std::string::size_type position = text.find(what.m_text);
    while (position != std::string::npos) {
        text.replace(position, what.m_text.size(), with.m_text);
        // The search resumes behind the inserted text, so replacing "a" with "aa" ends: "aba"
        // becomes "aabaa".
        position = text.find(what.m_text, position + with.m_text.size());
    }
    return String(text);
}

String String::RemoveChar(char character) const {
    std::string text;
    text.reserve(m_text.size());
    for (char c : m_text) {
        if (c != character) {
            text += c;
        }
    }
    return String(text);
}

std::string_view TrimView(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsWhiteSpace(text[begin])) {
        ++begin;
    }
    // For text that is all white space, begin has already reached end, so this loop stops at once
    // and the view is empty.
    while (end > begin && IsWhiteSpace(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

String String::Trim() const {
    return String(TrimView(m_text));
}

std::int32_t String::ToInteger() const {
    // Only the exact "%d" form of a 32-bit integer is accepted; the range is checked
    // before narrowing so that long digit strings cannot overflow.
    const bool plausible = !m_text.empty() && m_text.size() <= 11;
    errno = 0;
    const long long value = plausible ? std::strtoll(m_text.c_str(), nullptr, 10) : 0;
    if (plausible && errno == 0 && value >= INT32_MIN && value <= INT32_MAX) {
        char formatted[16];
        std::snprintf(formatted, sizeof formatted, "%d", static_cast<int>(value));
        // Printing the value back and comparing refuses what strtoll tolerates: "+5", "007", " 7",
        // "-0" and "12x" all differ from their printed form.
        if (m_text == formatted) {
            return static_cast<std::int32_t>(value);
        }
    }
    TRAP("Cannot convert string: >", m_text, "< to integer");
}

}  // namespace tarnwick
