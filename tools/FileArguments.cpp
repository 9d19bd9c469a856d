/*
 * Turns file arguments into streams, paths and messages, with "-" standing for a standard stream,
 * and reads and writes files through plain descriptors. A LineReader is opened first, then asked
 * for lines until Next returns false, and then asked whether it failed. Next takes lines out of a
 * buffer and calls Fill for more bytes only when the buffer holds no complete line. A
 * TemporaryFolder needs a successful Create before it can name files. System errors are reported
 * here as they happen, so callers pass on only the false result.
 */
#include "FileArguments.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "LibraryConsole.h"

namespace tarnwick_tool {

const char* const kStandardStream = "-";

namespace {

constexpr std::size_t kChunk = 65536;
// The longest line the tool reads itself: far beyond any line of the files it parses.
constexpr std::size_t kLongestLine = 16 * 1024 * 1024;

}  // namespace

void ReportFileError(const std::string& what, const std::string& path, int error) {
    std::cerr << "tarnwick: " << what << (path.empty() ? "" : ": " + path) << ": "
              << std::strerror(error) << '\n';
}

// The library takes a path and not a descriptor, so standard input is given to it by its device
// name.
std::string InputPath(const std::string& argument) {
    return argument == kStandardStream ? "/dev/stdin" : argument;
}

// This body runs before m_leftover is destroyed, so an interruption during the removal still finds
// the folder registered. The error code form keeps a failed removal from throwing out of the
// destructor.
TemporaryFolder::~TemporaryFolder() {
    if (!m_path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
}

bool TemporaryFolder::Create() {
    if (!m_path.empty()) {
        return true;
    }
    const char* base = std::getenv("TMPDIR");
    // An empty TMPDIR counts as unset; both give "/tmp/tarnwick.XXXXXX".
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tarnwick.XXXXXX";
    int error = 0;
    // MakeFolder replaces the X characters in pattern itself, so afterwards pattern is the path of
    // the real folder. m_path is set only on success, and the destructor goes by it.
    m_leftover = RemovedOnInterruption::MakeFolder(pattern, error);
    if (m_leftover == nullptr) {
        ReportFileError("cannot create a temporary folder", pattern, error);
        return false;
    }
    m_path = pattern;
    return true;
}

std::string TemporaryFolder::PathOf(const std::string& name) const {
    return m_path + "/" + name;
}

std::string ArgumentName(const std::string& label, const std::string& argument) {
    return argument == kStandardStream ? "standard input" : label + " '" + argument + "'";
}

LineReader::LineReader(const std::string& argument, const std::string& label)
    : m_argument(argument), m_label(label) {}

LineReader::~LineReader() {
    // Descriptor 0 is standard input, which the reader does not own, and -1 means nothing was
    // opened.
    if (m_fd > 0) {
        close(m_fd);
    }
}

bool LineReader::Open() {
    m_fd = m_argument == kStandardStream ? 0 : open(m_argument.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        ReportFileError("cannot open " + ArgumentName(m_label, m_argument), "", errno);
        m_failed = true;
        return false;
    }
    return true;
}

// Reads the next piece of the input onto the buffer; false at the end or on a failure.
bool LineReader::Fill() {
    // Dropping the lines already handed out keeps the buffer to about one unfinished line and one
    // chunk. Next relies on the unread bytes moving to the front.
    if (m_start > 0) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    const std::size_t had = m_buffer.size();
    m_buffer.resize(had + kChunk);
    for (;;) {
        const ssize_t got = read(m_fd, &m_buffer[had], kChunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // The buffer was grown by a full chunk before reading; it shrinks to what really arrived,
        // or to its old size on an error.
        m_buffer.resize(had + static_cast<std::size_t>(got < 0 ? 0 : got));
        if (got < 0) {
            ReportFileError("cannot read " + ArgumentName(m_label, m_argument), "", errno);
            m_failed = true;
        }
        return got > 0;
    }
}

bool LineReader::Next(std::string& line) {
    if (m_fd < 0 || m_failed) {
        return false;
    }
    std::size_t searched = m_start;
    for (;;) {
        const std::size_t end = m_buffer.find('\n', searched);
        if (end != std::string::npos) {
            line.assign(m_buffer, m_start, end - m_start);
            m_start = end + 1;
            break;
        }
        // Checked before each further read, so an endless line stops after at most one chunk
        // beyond the limit.
        if (m_buffer.size() - m_start > kLongestLine) {
            std::cerr << "tarnwick: line " << m_lineNumber + 1 << " of "
                      << ArgumentName(m_label, m_argument) << " is too long\n";
            m_failed = true;
            return false;
        }
        // Searches only the new bytes next time. With 100 bytes buffered and 60 used, Fill moves
        // the 40 unread ones to the front and the new ones start at 40.
        searched = m_buffer.size() - m_start;
        if (m_end || !Fill()) {
            m_end = true;
            // Input that ends in a line end leaves nothing over and gives no extra empty line.
            // "a\nb" gives "b" here, marked as not ended.
            if (m_failed || m_start == m_buffer.size()) {
                return false;
            }
            line.assign(m_buffer, m_start, std::string::npos);
            m_start = m_buffer.size();
            m_lineEnded = false;
            break;
        }
    }
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    ++m_lineNumber;
    return true;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    const int to = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (to < 0) {
        ReportFileError("cannot write file", path, errno);
        return false;
    }
    std::size_t done = 0;
    int error = 0;
    // write may take only part of the text, so the loop goes on from what was taken.
    while (done < text.size()) {
        const ssize_t written = write(to, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0) {
            error = errno;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    // Some file systems report a failed write only on closing. An earlier error is kept, as it is
    // the first cause.
    if (close(to) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        ReportFileError("cannot write file", path, error);
        return false;
    }
    return true;
}

}  // namespace tarnwick_tool
