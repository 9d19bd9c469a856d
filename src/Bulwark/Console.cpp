#include "Bulwark/Console.h"

#include <cstdio>

namespace tarnwick {

void WriteOut(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

ProgressDisplay::ProgressDisplay(int backspaces, int total)
    : m_text(static_cast<std::size_t>(backspaces), '\b') {
    m_text += "Line: ";
    m_numberBegin = m_text.size();
    m_text += '0';
    m_numberEnd = m_text.size();
    m_text += " / ";
    m_text += std::to_string(total);
}

ProgressDisplay::~ProgressDisplay() {
    if (m_locked) {
        funlockfile(stdout);
    }
}

void ProgressDisplay::ShowNext() {
    if (m_shownUnderLock == kDisplaysPerLock) {
        funlockfile(stdout);
        m_locked = false;
        m_shownUnderLock = 0;
    }
    if (!m_locked) {
        flockfile(stdout);
        m_locked = true;
    }
    ++m_shownUnderLock;
    std::size_t digit = m_numberEnd;
    while (digit > m_numberBegin && m_text[digit - 1] == '9') {
        m_text[--digit] = '0';
    }
    if (digit == m_numberBegin) {
        m_text.insert(m_numberBegin, 1, '1');
        ++m_numberEnd;
    } else {
        ++m_text[digit - 1];
    }
    fwrite_unlocked(m_text.data(), 1, m_text.size(), stdout);
}

void FlushOut() {
    std::fflush(stdout);
}

std::string FormatNumber(const char* format, double number) {
    char buffer[64];
    const int length = std::snprintf(buffer, sizeof buffer, format, number);
    if (length < 0) {
        return std::string();
    }
    if (length < static_cast<int>(sizeof buffer)) {
        return std::string(buffer, length);
    }
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, number);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace tarnwick
