#include "LibraryConsole.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "ProgressFilter.h"

namespace tarnwick_tool {

namespace {

constexpr std::size_t kChunk = 65536;

void FlushStreams() {
    std::cout.flush();
    std::fflush(stdout);
    std::cerr.flush();
}

// A copy of a descriptor that no child process inherits; -1 when fd is closed.
int Duplicate(int fd) {
    return fcntl(fd, F_DUPFD_CLOEXEC, 3);
}

bool SameFile(int first, int second) {
    struct stat a {};
    struct stat b {};
    return fstat(first, &a) == 0 && fstat(second, &b) == 0 && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

// Points fd at another open file until Restore, then gives it back what it had (or closes it
// again when it was closed).
class Redirection {
  public:
    Redirection(int fd, int to) : m_fd(fd), m_saved(Duplicate(fd)) { m_active = dup2(to, fd) >= 0; }
    ~Redirection() { Restore(); }
    Redirection(const Redirection&) = delete;
    Redirection& operator=(const Redirection&) = delete;

    bool Active() const { return m_active; }

    void Restore() {
        if (!m_active) {
            return;
        }
        m_active = false;
        if (m_saved >= 0) {
            dup2(m_saved, m_fd);
            close(m_saved);
        } else {
            close(m_fd);
        }
    }

  private:
    int m_fd;
    int m_saved;
    bool m_active = false;
};

// Writes all of text; the error number of a write that failed, or 0.
int WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = write(fd, text.data() + done, text.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

bool g_reported = false;
bool g_broken = false;

}  // namespace

bool ReportStandardOutputError(int error) {
    if (error == EPIPE) {
        // The reader has gone, as with "| head": no message, the end comes by SIGPIPE.
        g_broken = true;
        g_reported = true;
    }
    if (!g_reported) {
        g_reported = true;
        std::cerr << "tarnwick: cannot write to standard output";
        if (error != 0) {
            std::cerr << ": " << std::strerror(error);
        }
        std::cerr << '\n';
    }
    return false;
}

bool StandardOutputBroken() {
    return g_broken;
}

bool LibraryConsole::Run(const std::function<bool()>& call) {
    FlushStreams();
    if (m_choice.quiet) {
        return RunSilenced(call);
    }
    // Off a terminal the output goes through the pipe even when all of it is kept, so that
    // the forwarder sees why a write fails.
    const bool terminal = isatty(m_choice.target) != 0;
    if (!terminal || m_choice.target != 1) {
        return RunThroughPipe(call, !terminal && !m_choice.progress, nullptr);
    }
    const bool result = call();
    FlushStreams();
    return result;
}

bool LibraryConsole::RunCapturing(const std::function<bool()>& call, std::string& text) {
    FlushStreams();
    if (m_choice.quiet) {
        return RunSilenced(call);
    }
    return RunThroughPipe(call, true, &text);
}

bool LibraryConsole::RunSilenced(const std::function<bool()>& call) {
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) {
        return call();
    }
    Redirection silenced(1, null);
    close(null);
    const bool result = call();
    std::fflush(stdout);
    silenced.Restore();
    // What the library could not write to /dev/null is no failure of standard output.
    std::clearerr(stdout);
    return result;
}

bool LibraryConsole::RunThroughPipe(const std::function<bool()>& call, bool filter,
                                    std::string* capture) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return call();
    }
    const int destination = Duplicate(m_choice.target);
    const bool mergeErrors = m_choice.target == 2 || SameFile(m_choice.target, 2);
    // Asked before descriptor 1 points at the pipe.
    const bool showDisplays = m_choice.progress || isatty(m_choice.target) != 0;
    std::thread forwarder;
    try {
        forwarder = std::thread([this, from = ends[0], destination, filter, capture, showDisplays] {
            Forward(from, destination, filter, capture, showDisplays);
        });
    } catch (const std::system_error&) {
        close(ends[0]);
        close(ends[1]);
        if (destination >= 0) {
            close(destination);
        }
        return call();
    }
    bool result = false;
    {
        Redirection output(1, ends[1]);
        std::optional<Redirection> errors;
        if (mergeErrors) {
            errors.emplace(2, ends[1]);
        }
        close(ends[1]);
        result = call();
        std::fflush(stdout);
        std::cerr.flush();
    }
    // Both ends of the pipe that the library held are closed now: the forwarder sees the end.
    forwarder.join();
    close(ends[0]);
    if (destination >= 0) {
        close(destination);
    }
    return result;
}

void LibraryConsole::Forward(int from, int to, bool filter, std::string* capture,
                             bool showDisplays) {
    // Captured, the text is kept apart and the displays go on where a terminal or --progress
    // wants them.
    std::string displays;
    ProgressFilter progress(capture != nullptr && showDisplays ? &displays : nullptr);
    std::string buffer(kChunk, '\0');
    std::string kept;
    int error = 0;
    for (;;) {
        const ssize_t got = read(from, &buffer[0], buffer.size());
        if (got < 0 && errno == EINTR) {
            continue;
        }
        kept.clear();
        displays.clear();
        if (got <= 0) {
            if (filter) {
                progress.Finish(kept);
            }
        } else if (filter) {
            progress.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)), kept);
        } else {
            kept.assign(buffer.data(), static_cast<std::size_t>(got));
        }
        if (capture != nullptr) {
            *capture += kept;
            kept.swap(displays);
        }
        // After a failed write the pipe is still drained, so that the library never blocks.
        if (error == 0 && !kept.empty()) {
            error = to < 0 ? EBADF : WriteAll(to, kept);
        }
        if (got <= 0) {
            break;
        }
    }
    if (error != 0 && m_choice.target == 1 && m_standardOutputError == 0) {
        m_standardOutputError = error;
    }
}

bool StandardOutputFailed() {
    if (g_reported) {
        return true;
    }
    if (std::cout && std::ferror(stdout) == 0) {
        return false;
    }
    ReportStandardOutputError(errno);
    return true;
}

void HoldClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) {
            continue;
        }
        // Opened the other way round: /dev/null read-only refuses every write with EBADF.
        const int stand = open("/dev/null", (fd == 0 ? O_WRONLY : O_RDONLY) | O_CLOEXEC);
        if (stand >= 0 && stand != fd) {
            dup2(stand, fd);
            close(stand);
        }
    }
}

bool FinishStandardOutput() {
    const LibraryConsole none(ConsoleChoice{});
    return FinishStandardOutput(none);
}

bool FinishStandardOutput(const LibraryConsole& console) {
    if (g_reported) {
        return false;
    }
    // The C stream holds what the tool wrote through std::cout (they are in step), so its
    // flush is the one that meets a failure, with the reason in errno.
    errno = 0;
    const bool flushed = std::fflush(stdout) == 0;
    const int error = errno;
    std::cout.flush();
    if (!flushed || std::ferror(stdout) != 0 || !std::cout) {
        // A write that failed before (a line flushed at its end) left no error number: a
        // write of nothing asks the descriptor again.
        return ReportStandardOutputError(error != 0 || write(1, "", 0) == 0 ? error : errno);
    }
    if (console.StandardOutputError() != 0) {
        return ReportStandardOutputError(console.StandardOutputError());
    }
    return true;
}

}  // namespace tarnwick_tool
