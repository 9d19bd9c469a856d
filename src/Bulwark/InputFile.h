// A text file read line by line, with every failure noticed. An input is read from
// its source once, whatever kind of file the path names (a regular file, a pipe, a FIFO, a
// device): the counting pass keeps what a source that cannot be read twice gave, so that the
// line pass reads the very bytes that were counted.
#ifndef TARNWICK_BULWARK_INPUTFILE_H
#define TARNWICK_BULWARK_INPUTFILE_H

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "Bulwark/SpooledCopy.h"

namespace tarnwick {

class InputFile {
  public:
    // No line of a text file of this system comes near this; an endless source (a device
    // that never sends a line feed) is refused here instead of filling the memory.
    static constexpr std::size_t kMaximumLineLength = std::size_t{1} << 30;
    // What a source that cannot be read twice gave is kept in memory up to this size, beyond
    // it in an unnamed temporary file.
    static constexpr std::size_t kSpoolMemory = std::size_t{1} << 20;

    explicit InputFile(std::size_t maximumLineLength = kMaximumLineLength,
                       std::size_t spoolMemory = kSpoolMemory)
        : m_copy(spoolMemory), m_maximumLineLength(maximumLineLength) {}
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile();

    // False when the path cannot be opened for reading or names a directory. A FIFO without
    // a writer waits here for one, as every reader of a FIFO does.
    bool Open(const std::string& path);
    // Reads bytes already in memory, which the caller keeps alive, as the file at path would
    // be read.
    void OpenBytes(std::string_view bytes, const std::string& path);
    // Reads one line without its line break (a carriage return before the line feed is part
    // of the break), and the first without a UTF-8 byte-order mark before it; the line stays
    // valid until the next read. Returns false when the read
    // met the end of the input: the line then holds the last piece, which is empty after a
    // final line break.
    bool ReadLine(std::string_view& line) {
        const bool more = ReadRawLine(line);
        if (m_atFirstLine) {
            DropByteOrderMark(line);
        }
        return more;
    }
    // Counts the line feeds of the whole input, holding every line to the length bound, then
    // starts the reading again at its first byte: a regular file is read again up to where
    // the count ended, any other source from the copy kept while counting. Called before the
    // first ReadLine.
    std::int32_t CountLineFeeds();
    // The whole input as the network loader takes it: every line, the final piece included,
    // followed by a line feed.
    std::string ReadText();
    // True when writing to path would destroy this input: path names the same regular file
    // or the same pipe, however it is spelled. A device read and written is no such case.
    bool IsSameFileAs(const std::string& path) const;
    void Close();

  private:
    // ReadLine as the bytes give it, the byte-order mark included.
    bool ReadRawLine(std::string_view& line);
    void DropByteOrderMark(std::string_view& firstLine);
    // Reads the next block into the buffer; false at the end of the input.
    bool Fill();
    // One read of the source itself: the bytes read, 0 at its end.
    std::size_t ReadSource(char* into, std::size_t size);
    // Holds the lines of one block of the counting pass to the bound; returns its line feeds.
    std::int64_t CountBlock(const char* begin, const char* end);
    void CheckLineLength(std::uint64_t length) const;
    void StartFromTheKeptCopy(std::uint64_t total);

    int m_descriptor = -1;
    bool m_regular = false;
    std::string m_path;
    bool m_atFirstLine = false;
    // What the line pass reads: a descriptor (the source, or the temporary file), or the
    // bytes kept in memory when m_reading is -1.
    int m_reading = -1;
    bool m_bounded = false;
    std::uint64_t m_remaining = 0;
    std::unique_ptr<char[]> m_buffer;
    const char* m_data = nullptr;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    // The pieces of a line that spans blocks.
    std::string m_carry;
    // The counting pass: the length of the line it is in, and the copy of a source that
    // cannot be read twice.
    std::uint64_t m_lineLength = 0;
    SpooledCopy m_copy;
    std::size_t m_maximumLineLength;
};

}  // namespace tarnwick

#endif
