// Standard output of the library: progress displays, warnings and summaries. Everything goes
// through the C stream, so that the host's own use of stdout keeps its place in the order.
#ifndef TARNWICK_BULWARK_CONSOLE_H
#define TARNWICK_BULWARK_CONSOLE_H

#include <string>
#include <string_view>

namespace tarnwick {

void WriteOut(std::string_view text);
void FlushOut();

// A progress display "Line: n / total" after `backspaces` backspaces, which overwrite the
// previous display on a terminal; display is the caller's buffer, reused between lines.
void WriteProgress(std::string& display, int backspaces, int line, int total);

// The C library's formats, whole however long the result (no fixed buffer).
std::string FormatNumber(const char* format, double number);

// A number in the stream's default floating format: at most six significant digits.
inline std::string DefaultFormat(double number) {
    return FormatNumber("%g", number);
}

}  // namespace tarnwick

#endif
