/*
 * Separates progress displays from text with a state machine that takes one character at a time
 * and keeps its state in members, so a display may be split between pieces. Characters that could
 * belong to a display wait in m_pending until DropDisplay removes them or GiveUp returns them to
 * the text. Finish must follow the last Feed, or what is still pending is lost.
 */
#include "ProgressFilter.h"

namespace tarnwick_tool {

namespace {

constexpr std::string_view kWord = "Line: ";
constexpr std::string_view kSeparator = " / ";
// A display is a few dozen characters; anything longer is not one and is passed on.
constexpr std::size_t kLongestDisplay = 256;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

void ProgressFilter::Feed(std::string_view piece, std::string& kept) {
    for (char c : piece) {
        Take(c, kept);
    }
}

void ProgressFilter::Finish(std::string& kept) {
    // No further character will show that the total has ended, so one digit of it is enough for a
    // whole display.
    if (m_phase == Phase::Total && m_matched > 0) {
        DropDisplay();
    } else if (m_phase != Phase::Text) {
        GiveUp(kept);
    }
}

void ProgressFilter::Take(char c, std::string& kept) {
    // The end of a number shows only at the next character. In "\bLine: 3 / 12\n" the line end
    // drops the display and is then itself handled below as text.
    if (m_phase == Phase::Total && m_matched > 0 && !IsDigit(c)) {
        DropDisplay();
    }
    if (m_phase != Phase::Text) {
        if (Extends(c) && m_pending.size() < kLongestDisplay) {
            m_pending += c;
            return;
        }
        // Afterwards c is treated as text, and since GiveUp clears m_atLineStart, a backspace here
        // starts no new display.
        GiveUp(kept);
    }
    if (c == '\b' && m_atLineStart) {
        m_phase = Phase::Backspaces;
        m_pending.assign(1, c);
        return;
    }
    // This line end belongs to the display. m_atLineStart stays true, so another display may
    // follow.
    if (c == '\n' && m_afterDisplay) {
        m_afterDisplay = false;
        if (m_displays != nullptr) {
            *m_displays += c;
        }
        return;
    }
    kept += c;
    m_afterDisplay = false;
    m_atLineStart = c == '\n';
}

// Whether c continues the display read so far, moving on to the next part when it does.
bool ProgressFilter::Extends(char c) {
    switch (m_phase) {
        case Phase::Backspaces:
            if (c == '\b') {
                return true;
            }
            m_phase = Phase::Word;
            m_matched = 0;
            // The first character after the backspaces is judged again as the start of the word.
            return Extends(c);
        case Phase::Word:
        case Phase::Separator: {
            const std::string_view expected = m_phase == Phase::Word ? kWord : kSeparator;
            if (c != expected[m_matched]) {
                return false;
            }
            if (++m_matched == expected.size()) {
                m_phase = m_phase == Phase::Word ? Phase::Line : Phase::Total;
                m_matched = 0;
            }
            return true;
        }
        case Phase::Line:
            if (IsDigit(c)) {
                ++m_matched;
                return true;
            }
            // The word without a number after it is no display.
            if (m_matched == 0) {
                return false;
            }
            m_phase = Phase::Separator;
            m_matched = 0;
            return Extends(c);
        case Phase::Total:
            if (IsDigit(c)) {
                ++m_matched;
                return true;
            }
            // Reached only when no digit followed the separator, as Take has already dropped a
            // display whose total has one.
            return false;
        case Phase::Text:
            break;
    }
    return false;
}

void ProgressFilter::DropDisplay() {
    if (m_displays != nullptr) {
        *m_displays += m_pending;
    }
    m_pending.clear();
    m_phase = Phase::Text;
    m_atLineStart = true;
    m_afterDisplay = true;
}

// What looked like the start of a display is text after all.
void ProgressFilter::GiveUp(std::string& kept) {
    kept += m_pending;
    m_pending.clear();
    m_phase = Phase::Text;
    m_atLineStart = false;
    m_afterDisplay = false;
}

}  // namespace tarnwick_tool
