#include "Bulwark/Console.h"

#include <cstdio>

namespace tarnwick {

void WriteOut(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
}

void WriteProgress(std::string& display, int backspaces, int line, int total) {
    display.assign(static_cast<std::size_t>(backspaces), '\b');
    display += "Line: ";
    display += std::to_string(line);
    display += " / ";
    display += std::to_string(total);
    WriteOut(display);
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
