// Standard output of the library: progress displays, warnings and summaries. Everything goes
// through the C stream, so that the host's own use of stdout keeps its place in the order.
#ifndef TARNWICK_BULWARK_CONSOLE_H
#define TARNWICK_BULWARK_CONSOLE_H

#include <string>
#include <string_view>

namespace tarnwick {

void WriteOut(std::string_view text);
void FlushOut();

// The progress display of a pass over a file: "Line: n / total" after a run of backspaces,
// which overwrite the previous display on a terminal. The text is built once; from one line
// to the next only its number changes, counted up in place. Standard output's lock is taken
// once for a run of displays rather than twice for each: other threads wait at most for that
// run, and this thread's own writes (a trap's flush of standard output) pass.
class ProgressDisplay {
  public:
    ProgressDisplay(int backspaces, int total);
    ProgressDisplay(const ProgressDisplay&) = delete;
    ProgressDisplay& operator=(const ProgressDisplay&) = delete;
    ~ProgressDisplay();
    // Shows the next line number, 1 first.
    void ShowNext();

  private:
    static constexpr int kDisplaysPerLock = 512;

    std::string m_text;
    std::size_t m_numberBegin;
    std::size_t m_numberEnd;
    int m_shownUnderLock = 0;
    bool m_locked = false;
};

// The C library's formats, whole however long the result (no fixed buffer).
std::string FormatNumber(const char* format, double number);

// Room that WriteConfidence needs at most.
constexpr std::size_t kConfidenceRoom = 32;

// A confidence as printf's "%.4g" writes it (four significant digits, the shortest general
// notation), written at out, which has kConfidenceRoom characters; returns the end. A value
// from 0.001 to 1 is rounded by its own digits, the rest by the C++ library.
char* WriteConfidence(char* out, double value);

// A number in the stream's default floating format: at most six significant digits.
inline std::string DefaultFormat(double number) {
    return FormatNumber("%g", number);
}

}  // namespace tarnwick

#endif
