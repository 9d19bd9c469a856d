#include "Bulwark/OutputFile.h"

#include "Bulwark/Trap.h"

namespace tarnwick {

namespace {

// The buffer of the stream, as large as the blocks inputs are read in.
constexpr std::size_t kStreamBuffer = 1 << 16;
constexpr const char* kCannotWriteFile = "Cannot write file: ";

}  // namespace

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
    m_keepCopy = false;
    m_copy.clear();
    return m_file != nullptr;
}

void OutputFile::Write(std::string_view text) {
    // An empty view may hold no pointer at all, which fwrite must not be given.
    if (text.empty()) {
        return;
    }
    // The file is this object's alone: no other thread can be writing to it.
    fwrite_unlocked(text.data(), 1, text.size(), m_file);
    if (m_keepCopy) {
        m_copy.append(text);
    }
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

void FlushWritten(OutputFile& file, const std::string& path) {
    if (!file.Flush()) {
        TRAP(kCannotWriteFile, path);
    }
}

void CloseWritten(OutputFile& file, const std::string& path) {
    if (!file.Close()) {
        TRAP(kCannotWriteFile, path);
    }
}

}  // namespace tarnwick
