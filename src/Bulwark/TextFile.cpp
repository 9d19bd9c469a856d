#include "Bulwark/TextFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Bulwark/Trap.h"

namespace tarnwick {

namespace {

constexpr std::size_t kStreamBuffer = 1 << 16;

}  // namespace

InputFile::~InputFile() {
    Close();
    std::free(m_buffer);
}

bool InputFile::Open(const std::string& path) {
    Close();
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) {
        return false;
    }
    struct stat status;
    if (fstat(fileno(m_file), &status) != 0 || S_ISDIR(status.st_mode)) {
        Close();
        return false;
    }
    m_path = path;
    return true;
}

bool InputFile::ReadLine(std::string& line) {
    errno = 0;
    const ssize_t length = getline(&m_buffer, &m_capacity, m_file);
    // getline also gives up when it cannot grow its buffer; that is no end of the file, and
    // taking it for one would lose the rest of the file without a word.
    if (length < 0 && errno == ENOMEM && !std::feof(m_file)) {
        TRAP("Failed to allocate memory");
    }
    if (length < 0 && std::ferror(m_file)) {
        TRAP("Cannot read file: ", m_path);
    }
    if (length <= 0) {
        line.clear();
        return false;
    }
    std::size_t end = static_cast<std::size_t>(length);
    if (m_buffer[end - 1] != '\n') {
        line.assign(m_buffer, end);
        return false;
    }
    --end;
    if (end > 0 && m_buffer[end - 1] == '\r') {
        --end;
    }
    line.assign(m_buffer, end);
    return true;
}

std::int32_t InputFile::CountLineFeeds() {
    std::int32_t count = 0;
    const std::unique_ptr<char[]> chunk(new char[kStreamBuffer]);
    std::size_t got;
    while ((got = std::fread(chunk.get(), 1, kStreamBuffer, m_file)) > 0) {
        const char* at = chunk.get();
        const char* end = at + got;
        while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr) {
            ++count;
            ++at;
        }
    }
    if (std::ferror(m_file)) {
        TRAP("Cannot read file: ", m_path);
    }
    std::rewind(m_file);
    return count;
}

bool InputFile::IsSameFileAs(const std::string& path) const {
    struct stat mine;
    struct stat other;
    return stat(path.c_str(), &other) == 0 && fstat(fileno(m_file), &mine) == 0 &&
           mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

void InputFile::Close() {
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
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
        std::setvbuf(m_file, nullptr, _IOFBF, kStreamBuffer);
    }
    return m_file != nullptr;
}

void OutputFile::Write(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), m_file);
}

bool OutputFile::Flush() {
    return std::fflush(m_file) == 0 && std::ferror(m_file) == 0;
}

bool OutputFile::Close() {
    const bool written = Flush();
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return written && closed;
}

}  // namespace tarnwick
