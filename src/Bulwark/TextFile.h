// Text files read line by line and written with every failure noticed: the readers take
// lines of any length, the writer reports a write or close that did not reach the file.
#ifndef TARNWICK_BULWARK_TEXTFILE_H
#define TARNWICK_BULWARK_TEXTFILE_H

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick {

class InputFile {
  public:
    // No line of a text file of this system comes near this; an endless source (a device
    // that never sends a line feed) is refused here instead of filling the memory.
    static constexpr std::size_t kMaximumLineLength = std::size_t{1} << 30;

    explicit InputFile(std::size_t maximumLineLength = kMaximumLineLength)
        : m_maximumLineLength(maximumLineLength) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // False when the path cannot be opened for reading or names a directory.
    bool Open(const std::string& path);
    // Reads one line without its line break (a carriage return before the line feed is part
    // of the break). Returns false when the read met the end of the file: the line then holds
    // the last piece, which is empty after a final line break.
    bool ReadLine(std::string& line);
    // Counts the line feeds of the whole file, then goes back to its start.
    std::int32_t CountLineFeeds();
    // True when path names this very file, however it is spelled.
    bool IsSameFileAs(const std::string& path) const;
    void Close();

  private:
    // Reads the next block into the buffer; false at the end of the file.
    bool Fill();

    int m_descriptor = -1;
    std::string m_path;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::size_t m_maximumLineLength;
};

class OutputFile {
  public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Creates or empties the file, or opens it for appending.
    bool Open(const std::string& path, bool append = false);
    void Write(std::string_view text);
    // False when anything written so far failed to reach the file.
    bool Flush();
    // False when anything written failed or the file could not be closed.
    bool Close();

  private:
    std::FILE* m_file = nullptr;
};

}  // namespace tarnwick

#endif
