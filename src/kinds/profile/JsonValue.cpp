/*
 * Parses a whole JSON text into a tree of JsonValue by recursive descent, and writes strings and
 * numbers back as JSON. One cursor, m_at, runs forward through the text: Value looks at the next
 * character, picks the kind of value, and calls itself for members and items. Errors leave by
 * exception through Fail, so the methods return no status and a half-built tree is dropped. The
 * writers are separate from the reader and keep no state.
 */
#include "kinds/profile/JsonValue.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"

namespace tarnwick::kinds {

namespace {

// Value recurses once per level, so this bounds the stack that a hostile or broken text can use.
// The outermost value has depth 0, and a value at depth 65 fails.
constexpr int kDeepest = 64;

// Holds only a view of the text, which must outlive the reader. m_at never passes the end of the
// text, which keeps the substr calls within range.
class Reader {
  public:
    explicit Reader(std::string_view text) : m_text(text) {}

    JsonValue Whole() {
        JsonValue value = Value(0);
        Blanks();
        if (m_at != m_text.size()) {
            Fail("text after the value");
        }
        return value;
    }

  private:
    // The byte counts from 0 and is wherever m_at stands, so for a character already taken it is
    // the one after it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw KindsError("The schema is not valid JSON: " + what + " at byte " +
                         std::to_string(m_at));
    }
    void Blanks() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\t' ||
                                        m_text[m_at] == '\n' || m_text[m_at] == '\r')) {
            ++m_at;
        }
    }
    // Skips blanks before it looks, and they stay skipped when the character is not there.
    bool Take(char c) {
        Blanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }
    void Expect(char c) {
        if (!Take(c)) {
            Fail(std::string("'") + c + "' expected");
        }
    }
    // Does not check what follows the word: in "truex" the x is left for the caller, which finds
    // neither a comma, a closing bracket nor the end there and fails.
    bool Word(std::string_view word) {
        if (m_text.substr(m_at, word.size()) == word) {
            m_at += word.size();
            return true;
        }
        return false;
    }

    JsonValue Value(int depth) {
        if (depth > kDeepest) {
            Fail("nested too deep");
        }
        Blanks();
        if (m_at == m_text.size()) {
            Fail("a value expected");
        }
        JsonValue value;
        // Kept because Word and Number move m_at: c still tells true from false afterwards.
        const char c = m_text[m_at];
        if (c == '{') {
            ++m_at;
            value.type = JsonValue::Type::kObject;
            if (!Take('}')) {
                // Runs at least once, since the object is not empty, and again after each comma,
                // so a trailing comma fails for want of a key. Members keep the text's order,
                // duplicates included.
                do {
                    Blanks();
                    if (m_at == m_text.size() || m_text[m_at] != '"') {
                        Fail("a key expected");
                    }
                    std::string key = String();
                    Expect(':');
                    value.members.emplace_back(std::move(key), Value(depth + 1));
                } while (Take(','));
                Expect('}');
            }
        } else if (c == '[') {
            ++m_at;
            value.type = JsonValue::Type::kArray;
            if (!Take(']')) {
                do {
                    // After a trailing comma Value meets the ']' and ends in Number, which fails
                    // on it.
                    value.items.push_back(Value(depth + 1));
                } while (Take(','));
                Expect(']');
            }
        } else if (c == '"') {
            value.type = JsonValue::Type::kString;
            value.text = String();
        } else if (Word("true") || Word("false")) {
            value.type = JsonValue::Type::kBoolean;
            value.boolean = c == 't';
        } else if (Word("null")) {
            value.type = JsonValue::Type::kNull;
        } else {
            value.type = JsonValue::Type::kNumber;
            value.number = Number();
        }
        return value;
    }

    // Collects the longest run of characters a number may contain, then lets from_chars judge it,
    // which ignores the locale. The run must be used up: "1-2" stops at the minus and fails, as do
    // "+1" and the overflowing "1e999". Any character that starts no value also ends here, with an
    // empty run.
    double Number() {
        const std::size_t begin = m_at;
        while (m_at < m_text.size() &&
               std::string_view("+-0123456789.eE").find(m_text[m_at]) != std::string_view::npos) {
            ++m_at;
        }
        double number = 0;
        const char* first = m_text.data() + begin;
        const char* last = m_text.data() + m_at;
        const auto [end, error] = std::from_chars(first, last, number);
        if (begin == m_at || error != std::errc() || end != last || !std::isfinite(number)) {
            // Back to the start, so that the error names the byte where the value begins.
            m_at = begin;
            Fail("a value expected");
        }
        return number;
    }

    unsigned Hex4() {
        if (m_at + 4 > m_text.size()) {
            Fail("a cut \\u escape");
        }
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = m_text[m_at++];
            if (!IsHexDigit(h)) {
                Fail("a bad \\u escape");
            }
            // Digits count from '0', letters from 'a' as 10: "00e9" gives 14 * 16 + 9 = 233.
            code =
                code * 16 + static_cast<unsigned>(IsDigit(h) ? h - '0' : FoldAscii(h) - 'a' + 10);
        }
        return code;
    }

    // The lead byte carries the high bits and tells the length, and each further byte carries six
    // bits under 0x80: 0xE9 becomes C3 A9.
    static void PutUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    std::string String() {
        // Steps over the opening quote, which the callers have seen but not taken.
        ++m_at;
        std::string out;
        for (;;) {
            if (m_at == m_text.size()) {
                Fail("an unterminated string");
            }
            const char c = m_text[m_at++];
            if (c == '"') {
                return out;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                Fail("a control character in a string");
            }
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (m_at == m_text.size()) {
                Fail("an unterminated string");
            }
            const char e = m_text[m_at++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    out.push_back(e);
                    break;
                case 'b':
                    out.push_back('\b');
                    break;
                case 'f':
                    out.push_back('\f');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'u': {
                    unsigned code = Hex4();
                    if (code >= 0xD800 && code < 0xDC00 && m_text.substr(m_at, 2) == "\\u") {
                        m_at += 2;
                        const unsigned low = Hex4();
                        if (low < 0xDC00 || low >= 0xE000) {
                            Fail("a bad surrogate pair");
                        }
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                    PutUtf8(out, code);
                    break;
                }
                default:
                    Fail("a bad escape");
            }
        }
    }

    std::string_view m_text;
    std::size_t m_at = 0;
};

// The length of the UTF-8 sequence at the start of text, or 0 when it is not valid UTF-8.
std::size_t SequenceLength(std::string_view text) {
    // Reads the first byte unchecked, so text must not be empty. An ASCII lead also gives 0, hence
    // callers deal with ASCII beforehand.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    const std::size_t length = lead < 0xC2   ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    if (length == 0 || text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
    }
    // Second bytes that the general pattern lets through but UTF-8 forbids: overlong forms after
    // E0 and F0, surrogates after ED, and code points above 0x10FFFF after F4.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90)) {
        return 0;
    }
    return length;
}

}  // namespace

JsonValue JsonValue::Parse(std::string_view text) {
    return Reader(text).Whole();
}

// Searches in order, so the first of duplicate keys wins. The pointer leads into this value's
// members and holds only while they are unchanged.
const JsonValue* JsonValue::Find(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

std::string JsonQuoted(std::string_view text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = SequenceLength(text.substr(i));
            if (length > 0) {
                // Copied whole, and the continue passes over the single step at the loop's end.
                out.append(text.substr(i, length));
                i += length;
                continue;
            }
            // A byte from 0x80 up needs exactly two bytes as a Latin-1 character: E9 becomes C3
            // A9. Only this byte is used up, and the next is judged afresh.
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(static_cast<char>(c));
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out.append(escape);
        } else {
            out.push_back(static_cast<char>(c));
        }
        ++i;
    }
    return out + '"';
}

std::string JsonNumberText(double number) {
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room and its error code needs no check.
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, number);
    return std::string(text, result.ptr);
}

}  // namespace tarnwick::kinds
