// Where the CSV reader's bytes come from: a file of any kind read one block at a time, or bytes
// in memory.
#ifndef TARNWICK_KINDS_CSVSOURCE_H
#define TARNWICK_KINDS_CSVSOURCE_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "kinds/csv/CsvError.h"

namespace tarnwick::kinds::csv {

// Where the bytes come from: one call per block, never per byte.
class Source {
  public:
    virtual ~Source() = default;
    // Up to room bytes into into; 0 at the end.
    virtual std::size_t Fill(char* into, std::size_t room) = 0;
};

class BytesSource : public Source {
  public:
    explicit BytesSource(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t Fill(char* into, std::size_t room) override {
        const std::size_t count = std::min(room, m_bytes.size());
        std::memcpy(into, m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return count;
    }

  private:
    std::string_view m_bytes;
};

class FileSource : public Source {
  public:
    explicit FileSource(const std::string& path) : m_path(path) {
        struct stat status {};
        if (path == "-") {
            m_descriptor = STDIN_FILENO;
            m_owned = false;
        } else {
            do {
                m_descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            } while (m_descriptor < 0 && errno == EINTR);
            const int error = m_descriptor < 0                    ? errno
                              : fstat(m_descriptor, &status) != 0 ? errno
                              : S_ISDIR(status.st_mode)           ? EISDIR
                                                                  : 0;
            if (error != 0) {
                Close();
                throw CsvError("Cannot open file: " + path + " (" + std::strerror(error) + ")");
            }
        }
        if (fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
            m_size = static_cast<std::uint64_t>(status.st_size);
        }
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override { Close(); }

    // The size of a regular file, 0 for any other kind (a pipe, a terminal).
    std::uint64_t Size() const { return m_size; }
    // Called when a signal interrupts a read before it is tried again, so that a host may stop
    // a reading that waits on a pipe (by throwing).
    void OnInterruptedRead(std::function<void()> interrupted) {
        m_interrupted = std::move(interrupted);
    }

    std::size_t Fill(char* into, std::size_t room) override {
        ssize_t got;
        while ((got = read(m_descriptor, into, room)) < 0 && errno == EINTR) {
            if (m_interrupted) {
                m_interrupted();
            }
        }
        // A failed read is no end of the file: the rows after it would be lost unsaid.
        if (got < 0) {
            throw CsvError("Cannot read file: " + m_path);
        }
        return static_cast<std::size_t>(got);
    }

  private:
    void Close() {
        if (m_owned && m_descriptor >= 0) {
            close(m_descriptor);
        }
        m_descriptor = -1;
    }

    std::string m_path;
    int m_descriptor = -1;
    bool m_owned = true;
    std::uint64_t m_size = 0;
    std::function<void()> m_interrupted;
};

}  // namespace tarnwick::kinds::csv

#endif
