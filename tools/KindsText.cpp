/*
 * Turns kinds, numbers and raw text into the strings the outputs print. Displayed splits text into
 * pieces through ShownCharacter and cuts only between them, so an escape stays whole. Width
 * measures for both Displayed and Table, which keeps cutting and padding in step. Table holds its
 * rows until Text, because a column's width is known only once the rows are in.
 */
#include "KindsText.h"

#include <algorithm>
#include <cstdio>

#include "Json.h"

namespace tarnwick_tool {

namespace {

// The character at the start of text as a table shows it on one line: line ends and tabs as
// \n, \r and \t, other control characters and bytes that are not UTF-8 as \xNN. Sets the
// number of bytes of text it stands for.
std::string ShownCharacter(std::string_view text, std::size_t& bytes) {
    const unsigned char c = static_cast<unsigned char>(text[0]);
    // Where Utf8Length gives no more than 1 for a high byte, that byte alone is escaped: 0xff
    // shows as \xff and reading goes on at the next byte.
    bytes = c >= 0x80 ? Utf8Length(text) : 1;
    if (bytes > 1) {
        return std::string(text.substr(0, bytes));
    }
    bytes = 1;
    switch (c) {
        case '\n':
            return "\\n";
        case '\r':
            return "\\r";
        case '\t':
            return "\\t";
        default:
            break;
    }
    if (c < 0x20 || c >= 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02x", c);
        return escape;
    }
    return std::string(1, static_cast<char>(c));
}

}  // namespace

// The characters of valid UTF-8 text.
std::size_t Width(const std::string& text) {
    std::size_t characters = 0;
    for (unsigned char c : text) {
        // Continuation bytes, 10xxxxxx in binary, are not counted: é takes two bytes and counts as
        // one.
        characters += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return characters;
}

std::string KindText(const KindsModel& model, int kind) {
    return kind == TARNWICK_NO_KIND ? "-" : model.Id(kind);
}

std::vector<std::string> AgainstWords(unsigned against) {
    static const std::pair<unsigned, const char*> words[] = {
        {TARNWICK_AGAINST_SHARE, "share"},
        {TARNWICK_AGAINST_CHANCE, "chance"},
        {TARNWICK_AGAINST_DISTINCT, "distinct values"},
        {TARNWICK_AGAINST_HEADER, "header"},
        {TARNWICK_AGAINST_CATEGORIES, "categories"},
        {TARNWICK_AGAINST_SHAPE, "shape"},
        {TARNWICK_AGAINST_CASE, "case"},
        {TARNWICK_AGAINST_REGIONS, "regions"}};
    std::vector<std::string> named;
    for (const auto& [bit, word] : words) {
        if ((against & bit) != 0) {
            named.emplace_back(word);
        }
    }
    return named;
}

std::string Fixed(double number) {
    char text[32];
    // Rounds, so 0.9996 gives 1.000.
    std::snprintf(text, sizeof text, "%.3f", number);
    return text;
}

double ShareOf(std::uint64_t part, std::uint64_t whole) {
    return whole == 0 ? 0.0 : static_cast<double>(part) / static_cast<double>(whole);
}

// A kind in a sentence: its id, or "no kind".
std::string KindWords(const KindsModel& model, int kind) {
    return kind == TARNWICK_NO_KIND ? "no kind" : model.Id(kind);
}

std::string JsonKind(const KindsModel& model, int kind) {
    return kind == TARNWICK_NO_KIND ? "null" : JsonExactString(model.Id(kind));
}

std::string Displayed(std::string_view text, std::size_t width) {
    std::vector<std::string> shown;
    std::size_t characters = 0;
    for (std::size_t i = 0, bytes = 0; i < text.size() && characters <= width; i += bytes) {
        shown.push_back(ShownCharacter(text.substr(i), bytes));
        characters += Width(shown.back());
    }
    std::string displayed;
    if (characters <= width) {
        for (const std::string& piece : shown) {
            displayed += piece;
        }
        return displayed;
    }
    // Three characters are kept for the dots, so width must be at least 3. With width 24, 30 plain
    // letters are read up to the 25th, then cut to 21 and the dots.
    for (std::size_t i = 0, kept = 0; kept + Width(shown[i]) <= width - 3; ++i) {
        displayed += shown[i];
        kept += Width(shown[i]);
    }
    return displayed + "...";
}

std::string Table::Text() const {
    // One width per alignment given, so a row may have fewer cells than m_right but not more.
    std::vector<std::size_t> widths(m_right.size(), 0);
    for (const auto& cells : m_cells) {
        for (std::size_t i = 0; i < cells.size(); ++i) {
            widths[i] = std::max(widths[i], Width(cells[i]));
        }
    }
    std::string text;
    for (const auto& cells : m_cells) {
        std::string line;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const std::string padding(widths[i] - Width(cells[i]), ' ');
            line += i == 0 ? "" : "  ";
            line += m_right[i] ? padding + cells[i] : cells[i] + padding;
        }
        // Takes off the padding of a left-aligned last cell; on a blank line npos + 1 is 0, so all
        // of it goes.
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + '\n';
    }
    return text;
}

}  // namespace tarnwick_tool
