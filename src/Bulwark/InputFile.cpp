/*
 * Reads a file, or bytes already in memory, as lines, and can count the line feeds of an opened
 * file beforehand. The span from m_begin to m_end in m_data is the unread part of the current
 * block, whichever source supplied it; Fill replaces it when it is used up. After counting, a
 * regular file is rewound and any other source is replayed from a copy kept during the count. Read
 * failures and overlong lines end in a trap that names the path.
 */
#include "Bulwark/InputFile.h"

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
constexpr const char* kCannotReadFile = "Cannot read file: ";
// A UTF-8 byte-order mark: editors put it before the first line, and it is no part of it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

int OpenRetrying(const char* path, int flags) {
    int descriptor;
    // A signal can interrupt open while it waits, for instance on a FIFO; that is no reason to
    // report the file as unopenable.
    do {
        descriptor = open(path, flags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Counted in byte lanes that cannot overflow within a round, which compilers turn into vector
// compares without any particular instruction set.
std::int64_t LineFeedsIn(const char* begin, const char* end) {
    constexpr std::size_t kLanes = 32;
    // A lane grows by at most 1 per round, so 255 rounds just fit an unsigned char. One batch
    // covers 32 * 255 = 8160 bytes; std::count takes the shorter rest.
    constexpr std::size_t kRounds = 255;
    std::int64_t count = 0;
    while (static_cast<std::size_t>(end - begin) >= kLanes * kRounds) {
        unsigned char lanes[kLanes] = {};
        for (std::size_t round = 0; round < kRounds; ++round) {
            for (std::size_t lane = 0; lane < kLanes; ++lane) {
                lanes[lane] += begin[round * kLanes + lane] == '\n';
            }
        }
        for (const unsigned char lane : lanes) {
            count += lane;
        }
        begin += kLanes * kRounds;
    }
    return count + std::count(begin, end, '\n');
}

}  // namespace

InputFile::~InputFile() {
    Close();
}

bool InputFile::Open(const std::string& path) {
    Close();
    m_descriptor = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_descriptor < 0) {
        return false;
    }
    struct stat status;
    // A directory can be opened for reading but not read, so it is turned away here as a failed
    // open.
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
    m_regular = S_ISREG(status.st_mode);
    m_path = path;
    m_atFirstLine = true;
    m_reading = m_descriptor;
    m_bounded = false;
    m_data = m_buffer.get();
    m_begin = m_end = 0;
    return true;
}

// The bytes are viewed, not copied, so they must outlive the reading. With m_reading at -1, Fill
// reports the end once they are used up.
void InputFile::OpenBytes(std::string_view bytes, const std::string& path) {
    Close();
    m_regular = true;
    m_path = path;
    m_atFirstLine = true;
    m_reading = -1;
    m_data = bytes.data();
    m_begin = 0;
    m_end = bytes.size();
}

std::size_t InputFile::ReadSource(char* into, std::size_t size) {
    ssize_t got;
    do {
        got = read(m_reading, into, size);
    } while (got < 0 && errno == EINTR);
    // A failed read is no end of the file: taking it for one would lose the rest unsaid.
    if (got < 0) {
        TRAP(kCannotReadFile, m_path);
    }
    return static_cast<std::size_t>(got);
}

bool InputFile::Fill() {
    if (m_reading < 0 || (m_bounded && m_remaining == 0)) {
        return false;
    }
    // Asking for no more than m_remaining keeps the subtraction below from wrapping and leaves
    // bytes appended after the count unread.
    const std::size_t wanted =
        m_bounded ? static_cast<std::size_t>(std::min<std::uint64_t>(m_remaining, kStreamBuffer))
                  : kStreamBuffer;
    const std::size_t got = ReadSource(m_buffer.get(), wanted);
    // Bytes that were counted and are gone now (a file cut short meanwhile) are a failed read.
    if (got == 0 && m_bounded) {
        TRAP(kCannotReadFile, m_path);
    }
    m_remaining -= m_bounded ? got : 0;
    m_data = m_buffer.get();
    m_begin = 0;
    m_end = got;
    return got > 0;
}

void InputFile::DropByteOrderMark(std::string_view& firstLine) {
    m_atFirstLine = false;
    // A line shorter than the mark gives a shorter view, which simply compares unequal.
    if (firstLine.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        firstLine.remove_prefix(kByteOrderMark.size());
    }
}

// A line inside one block is returned as a view of that block; one that crosses blocks is gathered
// in m_carry. Either view holds only until the next read or Close. True means a line feed ended
// the line, false that the source did: "a\nb" gives "a" with true, then "b" with false, while
// "a\n" ends with an empty line and false.
bool InputFile::ReadRawLine(std::string_view& line) {
    bool carried = false;
    m_carry.clear();
    for (;;) {
        if (m_begin == m_end && !Fill()) {
            line = carried ? std::string_view(m_carry) : std::string_view();
            return false;
        }
        const char* start = m_data + m_begin;
        const std::size_t available = m_end - m_begin;
        const char* lineFeed = static_cast<const char*>(std::memchr(start, '\n', available));
        const std::size_t taken = lineFeed == nullptr ? available : lineFeed - start;
        // m_carry never exceeds the maximum, so this subtraction cannot wrap, as adding the two
        // lengths might.
        if (taken > m_maximumLineLength - m_carry.size()) {
            TRAP("Line too long in file: ", m_path);
        }
        m_begin += taken;
        if (lineFeed != nullptr && !carried) {
            line = std::string_view(start, taken);
        } else {
            try {
                m_carry.append(start, taken);
            } catch (const std::bad_alloc&) {
                TRAP("Failed to allocate memory");
            }
            carried = true;
            line = m_carry;
        }
        if (lineFeed != nullptr) {
            ++m_begin;
            // Checked on the joined line, so a carriage return that ended the previous block is
            // dropped too. A last line without a line feed keeps its own.
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            return true;
        }
    }
}

void InputFile::CheckLineLength(std::uint64_t length) const {
    if (length > m_maximumLineLength) {
        TRAP("Line too long in file: ", m_path);
    }
}

// m_lineLength carries the unfinished line from block to block: "ab" leaves 2, then "c\nde" checks
// 2 + 1 = 3 and leaves 2 for "de".
std::int64_t InputFile::CountBlock(const char* begin, const char* end) {
    const char* first = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    if (first == nullptr) {
        m_lineLength += static_cast<std::uint64_t>(end - begin);
        CheckLineLength(m_lineLength);
        return 0;
    }
    CheckLineLength(m_lineLength + static_cast<std::uint64_t>(first - begin));
    const char* last = static_cast<const char*>(memrchr(first, '\n', end - first));
    // The lines between the first and the last line feed are shorter than their span.
    if (static_cast<std::size_t>(last - first) > m_maximumLineLength) {
        for (const char* at = first; at != last;) {
            // Always finds one, because last itself is a line feed within the searched bytes.
            const char* next = static_cast<const char*>(std::memchr(at + 1, '\n', last - at));
            CheckLineLength(static_cast<std::uint64_t>(next - at - 1));
            at = next;
        }
    }
    m_lineLength = static_cast<std::uint64_t>(end - last - 1);
    CheckLineLength(m_lineLength);
    return LineFeedsIn(first, last + 1);
}

void InputFile::StartFromTheKeptCopy(std::uint64_t total) {
    // A copy in a file is read block by block like the source, bounded by total; a copy in memory
    // becomes one single block that needs no Fill.
    if (m_copy.InFile()) {
        m_reading = m_copy.Rewound();
        if (m_reading < 0) {
            TRAP(kCannotReadFile, m_path);
        }
        m_bounded = true;
        m_remaining = total;
        m_data = m_buffer.get();
        m_begin = m_end = 0;
        return;
    }
    m_reading = -1;
    m_data = m_copy.Memory().data();
    m_begin = 0;
    m_end = m_copy.Memory().size();
}

// Call this before reading the first line: counting starts where the descriptor stands, but the
// lines afterwards start at byte 0. A last line without a line feed is not counted.
std::int32_t InputFile::CountLineFeeds() {
    std::int64_t count = 0;
    std::uint64_t total = 0;
    m_lineLength = 0;
    for (std::size_t got; (got = ReadSource(m_buffer.get(), kStreamBuffer)) > 0;) {
        const char* block = m_buffer.get();
        count += CountBlock(block, block + got);
        if (!m_regular && !m_copy.Keep(block, got, m_path)) {
            TRAP(kCannotReadFile, m_path);
        }
        total += got;
    }
    if (m_regular) {
        if (lseek(m_descriptor, 0, SEEK_SET) != 0) {
            TRAP(kCannotReadFile, m_path);
        }
        // Holds later reads to the counted bytes, so that the lines agree with the count even if
        // the file grows meanwhile.
        m_bounded = true;
        m_remaining = total;
        m_begin = m_end = 0;
    } else {
        StartFromTheKeptCopy(total);
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(count, INT32_MAX));
}

std::string InputFile::ReadText() {
    // An endless source meets the bound in the counting pass, without filling the memory.
    if (!m_regular) {
        CountLineFeeds();
    }
    std::string text;
    std::string_view line;
    bool more = true;
    try {
        while (more) {
            more = ReadLine(line);
            // The piece that comes with false is added as well, and each piece gets a line feed,
            // so the text ends in one even where the file does not.
            text += line;
            text += '\n';
        }
    } catch (const std::bad_alloc&) {
        TRAP("Failed to allocate memory");
    }
    return text;
}

bool InputFile::IsSameFileAs(const std::string& path) const {
    struct stat mine;
    struct stat other;
    // Device and inode identify the file, so links and other spellings of the path are recognised.
    // A path that does not exist yet gives false, as do sources such as /dev/null, which writing
    // does not destroy.
    if (fstat(m_descriptor, &mine) != 0 || stat(path.c_str(), &other) != 0) {
        return false;
    }
    const bool destroyable = S_ISREG(mine.st_mode) || S_ISFIFO(mine.st_mode);
    return destroyable && mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

void InputFile::Close() {
    if (m_descriptor >= 0) {
        close(m_descriptor);
        m_descriptor = -1;
    }
    m_copy.Clear();
    m_reading = -1;
    // m_data may still point into the kept copy or a caller's bytes, so it returns to the own
    // buffer, which stays allocated for the next Open.
    m_data = m_buffer.get();
    m_begin = m_end = 0;
}

}  // namespace tarnwick
