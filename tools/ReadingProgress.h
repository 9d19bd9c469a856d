// The progress of a profile's reading on standard error: the bytes read of the file's size,
// the rows and the time left, on one line that each display overwrites and that is cleared
// when the reading ends. While it is shown, SIGINT (Ctrl-C) and SIGTERM stop the reading at
// its next block, and the tool then ends by that signal; a second one ends it at once.
#ifndef TARNWICK_TOOLS_READINGPROGRESS_H
#define TARNWICK_TOOLS_READINGPROGRESS_H

#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>

#include "tarnwick/kinds.h"

namespace tarnwick_tool {

// "Reading: 12.0 MiB of 96.0 MiB (12 %), 48000 rows, 0:07 left"; without a size (a pipe) the
// bytes and rows alone, and the time left only once a second has passed.
std::string ProgressText(std::uint64_t read, std::uint64_t total, std::uint64_t rows,
                         double seconds);

class ReadingProgress {
  public:
    // shown: whether to show the display and take the signals; otherwise this does nothing.
    explicit ReadingProgress(bool shown);
    ~ReadingProgress();
    ReadingProgress(const ReadingProgress&) = delete;
    ReadingProgress& operator=(const ReadingProgress&) = delete;

    // Points the options' progress callback here.
    void Attach(TarnwickCsvOptions& options);
    // Clears the display.
    void Finish();
    // The signal that stopped the reading, 0 for none.
    int Interruption() const;

  private:
    static int Called(void* context, std::uint64_t read, std::uint64_t total, std::uint64_t rows);
    int Show(std::uint64_t read, std::uint64_t total, std::uint64_t rows);

    bool m_shown;
    bool m_displayed = false;
    std::chrono::steady_clock::time_point m_start;
    std::chrono::steady_clock::time_point m_last;
    struct sigaction m_previousInterrupt {};
    struct sigaction m_previousTerminate {};
};

}  // namespace tarnwick_tool

#endif
