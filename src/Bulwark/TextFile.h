// Text files read line by line and written with every failure noticed: the readers take
// lines of any length, the writer reports a write or close that did not reach the file.
#ifndef TARNWICK_BULWARK_TEXTFILE_H
#define TARNWICK_BULWARK_TEXTFILE_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tarnwick {

class InputFile {
  public:
    InputFile() = default;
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
    std::FILE* m_file = nullptr;
    std::string m_path;
    char* m_buffer = nullptr;
    std::size_t m_capacity = 0;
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
