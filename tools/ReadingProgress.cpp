/*
 * Shows the progress of a reading on standard error and turns a signal into a request to stop.
 * Attach enters Called and this object in the options, so the object must outlive the reading.
 * Called passes each report to Show, which returns 1 to stop and 0 to go on. The signal handler
 * only stores the signal's number, which Show and Interruption look up later.
 */
#include "ReadingProgress.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace tarnwick_tool {

namespace {

// Shared by the whole process, since a signal handler gets no object; volatile sig_atomic_t is the
// type a handler may write to.
volatile std::sig_atomic_t g_interruption = 0;

void Note(int signal) {
    g_interruption = signal;
}

// Displays are at least this far apart: a terminal need not redraw for every block.
constexpr std::chrono::milliseconds kBetweenDisplays(200);

std::string Size(std::uint64_t bytes) {
    if (bytes < 1024) {
        return std::to_string(bytes) + " B";
    }
    const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double size = static_cast<double>(bytes) / 1024;
    std::size_t unit = 0;
    // 3145728 bytes are 3072 KiB and become "3.0 MiB". Sizes beyond the last unit stay in TiB.
    while (size >= 1024 && unit + 1 < std::size(units)) {
        size /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
    return text;
}

}  // namespace

std::string ProgressText(std::uint64_t read, std::uint64_t total, std::uint64_t rows,
                         double seconds) {
    std::string text = "Reading: " + Size(read);
    if (total > 0) {
        text += " of " + Size(total) + " (" + std::to_string(read * 100 / total) + " %)";
    }
    text += ", " + std::to_string(rows) + " rows";
    // read <= total keeps the unsigned subtraction from wrapping when a file has grown since its
    // size was taken; read > 0 avoids a division by zero.
    if (total > 0 && read > 0 && read <= total && seconds >= 1) {
        // Assumes a steady rate: 12 MiB of 96 MiB in 1 second leaves 1 * 84 / 12 = 7 seconds,
        // shown as "0:07 left".
        const auto left = static_cast<std::uint64_t>(seconds * static_cast<double>(total - read) /
                                                     static_cast<double>(read));
        char time[32];
        std::snprintf(time, sizeof time, ", %llu:%02llu left",
                      static_cast<unsigned long long>(left / 60),
                      static_cast<unsigned long long>(left % 60));
        text += time;
    }
    return text;
}

ReadingProgress::ReadingProgress(bool shown)
    : m_shown(shown), m_start(std::chrono::steady_clock::now()), m_last(m_start) {
    if (!m_shown) {
        return;
    }
    // Cleared before the handlers are set, so that a signal arriving right after them is not lost.
    g_interruption = 0;
    struct sigaction noting {};
    noting.sa_handler = Note;
    sigemptyset(&noting.sa_mask);
    // A second signal, while the reading waits on a pipe that gives nothing, ends the tool.
    noting.sa_flags = SA_RESETHAND;
    sigaction(SIGINT, &noting, &m_previousInterrupt);
    sigaction(SIGTERM, &noting, &m_previousTerminate);
}

ReadingProgress::~ReadingProgress() {
    Finish();
    if (m_shown) {
        sigaction(SIGINT, &m_previousInterrupt, nullptr);
        sigaction(SIGTERM, &m_previousTerminate, nullptr);
    }
}

void ReadingProgress::Attach(TarnwickCsvOptions& options) {
    if (m_shown) {
        options.progress = Called;
        options.progressContext = this;
    }
}

void ReadingProgress::Finish() {
    if (m_displayed) {
        // Back to the first column, then the terminal's sequence that erases to the end of the
        // line.
        std::cerr << "\r\x1b[K" << std::flush;
        m_displayed = false;
    }
}

int ReadingProgress::Interruption() const {
    return m_shown ? static_cast<int>(g_interruption) : 0;
}

int ReadingProgress::Called(void* context, std::uint64_t read, std::uint64_t total,
                            std::uint64_t rows) {
    return static_cast<ReadingProgress*>(context)->Show(read, total, rows);
}

int ReadingProgress::Show(std::uint64_t read, std::uint64_t total, std::uint64_t rows) {
    // Tested before the time limit, so that a stop does not wait for the next display.
    if (g_interruption != 0) {
        // The library's message follows on a line of its own.
        Finish();
        return 1;
    }
    const auto now = std::chrono::steady_clock::now();
    // m_last begins as the start time, so a reading shorter than 200 ms shows nothing.
    if (now - m_last < kBetweenDisplays) {
        return 0;
    }
    m_last = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    // Erasing after the text removes what a longer display left behind it.
    std::cerr << '\r' << ProgressText(read, total, rows, seconds) << "\x1b[K" << std::flush;
    m_displayed = true;
    return 0;
}

}  // namespace tarnwick_tool
