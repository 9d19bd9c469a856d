// A content offered under a path of one kind for the length of one call: a regular file, a
// pipe named by /dev/fd, a FIFO, or standard input. A thread writes it into the pipe or FIFO
// while the code under test reads; whatever that code did, the thread ends.
#ifndef TARNWICK_TESTS_OFFEREDINPUT_H
#define TARNWICK_TESTS_OFFEREDINPUT_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/TempDir.h"

namespace tarnwick::testing {

enum class InputKind { kRegular, kPipe, kFifo, kStandardInput };

inline const char* NameOf(InputKind kind) {
    const char* const names[] = {"RegularFile", "Pipe", "Fifo", "StandardInput"};
    return names[static_cast<int>(kind)];
}

inline void PrintTo(InputKind kind, std::ostream* out) {
    *out << NameOf(kind);
}

inline void WriteWhole(int descriptor, const std::string& content) {
    for (std::size_t at = 0; at < content.size();) {
        const ssize_t written = write(descriptor, content.data() + at, content.size() - at);
        if (written <= 0) {
            return;
        }
        at += static_cast<std::size_t>(written);
    }
}

class OfferedInput {
  public:
    // name: the file's or FIFO's name in folder; standardInput: how the code under test names
    // standard input ("/dev/stdin", or "-").
    OfferedInput(InputKind kind, const TempDir& folder, const std::string& name,
                 std::string content, const std::string& standardInput = "/dev/stdin") {
        // A reader that stops early fails the writer's write instead of ending the program.
        std::signal(SIGPIPE, SIG_IGN);
        if (kind == InputKind::kRegular) {
            m_path = folder.Write(name, content);
        } else if (kind == InputKind::kFifo) {
            m_path = folder.Path(name);
            if (mkfifo(m_path.c_str(), 0600) != 0) {
                throw std::runtime_error("no FIFO");
            }
            m_writer = std::thread([this, content = std::move(content)] { FeedFifo(content); });
        } else {
            int ends[2];
            if (pipe(ends) != 0) {
                throw std::runtime_error("no pipe");
            }
            m_read = ends[0];
            m_writer = std::thread([content = std::move(content), end = ends[1]] {
                WriteWhole(end, content);
                close(end);
            });
            if (kind == InputKind::kStandardInput) {
                m_savedInput = dup(STDIN_FILENO);
                dup2(m_read, STDIN_FILENO);
                m_path = standardInput;
            } else {
                m_path = "/dev/fd/" + std::to_string(m_read);
            }
        }
    }
    OfferedInput(const OfferedInput&) = delete;
    OfferedInput& operator=(const OfferedInput&) = delete;
    ~OfferedInput() {
        m_stop = true;
        if (m_savedInput >= 0) {
            dup2(m_savedInput, STDIN_FILENO);
            close(m_savedInput);
        }
        if (m_read >= 0) {
            close(m_read);
        }
        if (m_writer.joinable()) {
            m_writer.join();
        }
    }

    const std::string& Path() const { return m_path; }

  private:
    // Opens the FIFO only once a reader has it open, so that a call that never opens it
    // leaves no writer waiting.
    void FeedFifo(const std::string& content) {
        int end = -1;
        while (!m_stop && (end = open(m_path.c_str(), O_WRONLY | O_NONBLOCK)) < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (end < 0) {
            return;
        }
        fcntl(end, F_SETFL, fcntl(end, F_GETFL) & ~O_NONBLOCK);
        WriteWhole(end, content);
        close(end);
    }

    std::string m_path;
    int m_read = -1;
    int m_savedInput = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

}  // namespace tarnwick::testing

#endif
