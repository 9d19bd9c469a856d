/*
 * Reads files through one 64 KiB block buffer and writes them through a stdio stream. ReadLine and
 * CountLineFeeds both consume the unread span from m_begin to m_end and call Fill when it is used
 * up, so they share one position in the file. A read error traps, while write errors are
 * remembered by the stream and surface in Flush or Close.
 */
#include "Bulwark/TextFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "Bulwark/Trap.h"

namespace tarnwick {

namespace {

constexpr std::size_t kStreamBuffer = 1 << 16;

}  // namespace

InputFile::~InputFile() {
    Close();
}

bool InputFile::Open(const std::string& path) {
    Close();
    m_descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0) {
        return false;
    }
    // Opening a directory read-only succeeds, so only the file's mode tells it apart.
    struct stat status;
    if (fstat(m_descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        Close();
        return false;
    }
    if (m_buffer == nullptr) {
        m_buffer.reset(new (std::nothrow) char[kStreamBuffer]);
        if (m_buffer == nullptr) {
            Close();
            TRAP("Failed to allocate memory");
        }
    }
    m_path = path;
    m_begin = m_end = 0;
    return true;
}

bool InputFile::Fill() {
    ssize_t got;
    do {
        got = read(m_descriptor, m_buffer.get(), kStreamBuffer);
    } while (got < 0 && errno == EINTR);
    // A failed read is no end of the file: taking it for one would lose the rest unsaid.
    if (got < 0) {
        TRAP("Cannot read file: ", m_path);
    }
    m_begin = 0;
    m_end = static_cast<std::size_t>(got);
    return got > 0;
}

bool InputFile::ReadLine(std::string& line) {
    line.clear();
    for (;;) {
        // An empty span means the block is used up. At the end Fill leaves both marks at 0, so a
        // further call tries to read again.
        if (m_begin == m_end && !Fill()) {
            return false;
        }
        const char* start = m_buffer.get() + m_begin;
        const std::size_t available = m_end - m_begin;
        const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t taken = lineFeed == nullptr ? available : lineFeed - start;
        // The subtraction cannot wrap, because line never grows past the maximum. A carriage
        // return before the line feed counts towards it.
        if (taken > m_maximumLineLength - line.size()) {
            TRAP("Line too long in file: ", m_path);
        }
        try {
            line.append(start, taken);
        } catch (const std::bad_alloc&) {
            TRAP("Failed to allocate memory");
        }
        m_begin += taken;
        if (lineFeed != nullptr) {
            ++m_begin;
            // Tested on the gathered line, not the block, so a break split between two blocks is
            // still removed whole.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            return true;
        }
    }
}

std::int32_t InputFile::CountLineFeeds() {
    std::int64_t count = 0;
    do {
        const char* at = m_buffer.get() + m_begin;
        const char* end = m_buffer.get() + m_end;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
            ++count;
            ++at;
        }
    } while (Fill());
    // A source that cannot go back (a pipe) is then read on from where it stands.
    lseek(m_descriptor, 0, SEEK_SET);
    m_begin = m_end = 0;
    // Counted in 64 bits and capped, so a huge file gives 2147483647 and not a negative number.
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

bool InputFile::IsSameFileAs(const std::string& path) const {
    struct stat mine;
    struct stat other;
    // Device and inode together identify a file, so links to it match too; a path that does not
    // exist gives false.
    return stat(path.c_str(), &other) == 0 && fstat(m_descriptor, &mine) == 0 &&
           mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

void InputFile::Close() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
}

OutputFile::~OutputFile() {
    if (m_file != nullptr) {
        std::fclose(m_file);
    }
}

bool OutputFile::Open(const std::string& path, bool append) {
    m_file = std::fopen(path.c_str(), append ? "ab" : "wb");
    if (m_file != nullptr) {
        // Must come before the first write, as a stream's buffering can only be set while it is
        // unused.
        std::setvbuf(m_file, nullptr, _IOFBF, kStreamBuffer);
    }
    return m_file != nullptr;
}

void OutputFile::Write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), m_file);
}

bool OutputFile::Flush() {
    // The error mark stays set, so this also catches an earlier fwrite whose result Write dropped.
    return std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
}

bool OutputFile::Close() {
    const bool written = Flush();
    // Closed even when the flush failed; clearing m_file then keeps the destructor from closing it
    // again.
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return written && closed;
}

}  // namespace tarnwick
