/*
 * Writes text to standard output and turns numbers into text. A progress display builds its line
 * once, then counts the number up directly in its decimal digits and holds the stream's lock over
 * a run of displays. Confidences from 0.001 to 1 are rounded with integer digits, and what that
 * path cannot decide goes to std::to_chars.
 */
#include "Bulwark/Console.h"

#include <charconv>
#include <cmath>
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
    // Also runs when an exception ends the pass; a lock left held would block other threads'
    // output for good. The lock belongs to a thread, so the display must be destroyed on the
    // thread that showed it.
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
    // Trailing nines turn to zeros and the digit before them goes up: 199 becomes 200. If all
    // digits were nines, as in 99, a 1 is inserted in front and the number grows to 100.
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

char* WriteConfidence(char* out, double value) {
    if (value >= 0.001 && value <= 1.0) {
        // value times 10^shift lies in [1000, 10000): its rounding gives the four digits. The
        // product is within 10^4 * 2^-53 of the exact one, so a fraction further than 1e-9
        // from one half rounds as the exact value does; the rest is left to the library.
        static constexpr double kScales[] = {1e3, 1e4, 1e5, 1e6};
        // 0.0567 gets shift 2 and scales to 5670; dropping the last zero and writing one zero
        // after the point gives 0.0567.
        int shift = value >= 0.1 ? 1 : value >= 0.01 ? 2 : 3;
        if (value == 1.0) {
            shift = 0;
        }
        const double scaled = value * kScales[shift];
        const double whole = std::floor(scaled);
        const double fraction = scaled - whole;
        if (std::fabs(fraction - 0.5) > 1e-9) {
            int digits = static_cast<int>(whole) + (fraction > 0.5 ? 1 : 0);
            // 0.99996 scales to 9999.6 and rounds to 10000; as 1000 with shift 0 it is written as
            // 1.
            if (digits == 10000) {
                // Rounded up to the next power of ten: one digit fewer after the point.
                digits = 1000;
                --shift;
            }
            if (shift == 0) {
                *out = '1';
                return out + 1;
            }
            char text[4] = {
                static_cast<char>('0' + digits / 1000), static_cast<char>('0' + digits / 100 % 10),
                static_cast<char>('0' + digits / 10 % 10), static_cast<char>('0' + digits % 10)};
            int kept = 4;
            // Stops at the first digit at the latest, since digits is at least 1000 here.
            while (text[kept - 1] == '0') {
                --kept;
            }
            *out++ = '0';
            *out++ = '.';
            for (int zero = 1; zero < shift; ++zero) {
                *out++ = '0';
            }
            for (int k = 0; k < kept; ++k) {
                *out++ = text[k];
            }
            return out;
        }
    }
    // NaN fails both comparisons above and also ends here. No terminating zero is written, so
    // callers must use the returned end.
    return std::to_chars(out, out + kConfidenceRoom, value, std::chars_format::general, 4).ptr;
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
    // The extra character takes snprintf's terminating zero and is cut off afterwards.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(&text[0], text.size(), format, number);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

}  // namespace tarnwick
