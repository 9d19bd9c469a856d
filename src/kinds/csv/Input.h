// The bytes a CSV file's profile reads: the file (or standard input) opened, decompressed when
// its first bytes are those of gzip, bzip2, xz or zstd, transcoded to UTF-8 from the encoding
// named or that a UTF-16 or UTF-32 byte order mark says, with the rows asked skipped and the
// comment lines before the header taken away. A file of another format is refused before any
// row is read, with what it looks like and what to do.
#ifndef TARNWICK_KINDS_INPUT_H
#define TARNWICK_KINDS_INPUT_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kinds/csv/CsvSource.h"

namespace tarnwick::kinds {

struct InputOptions {
    std::string encoding;        // empty: UTF-8, or what a byte order mark says
    std::uint64_t skipRows = 0;  // lines dropped before anything else is read
    bool keepComments = false;   // true: lines that begin with # before the header are data
};

struct InputFigures {
    std::string compression;  // "gzip", "bzip2", "xz", "zstd", or "" for none
    std::string encoding;     // what the text was transcoded from, "" for none
    std::uint64_t skippedRows = 0;
    std::uint64_t commentLines = 0;
    std::uint64_t bytesRead = 0;   // of the file as stored, compressed or not
    std::uint64_t bytesTotal = 0;  // its size; 0 when unknown (a pipe)
};

// Fails with "<name> looks like <what>, not CSV: <advice>" for a file of another format
// ("tips.xlsx looks like an Excel workbook (xlsx), not CSV: export or save it as CSV and
// profile that"; "Standard input looks like ..." for "-"), and with the errors of the file,
// the decompression and the transcoding.
class Input : public csv::Source {
  public:
    // read: called after each block read from the file, with the figures so far.
    using Reading = std::function<void(const InputFigures&)>;

    Input(const std::string& path, const InputOptions& options, Reading read = Reading());
    // The bytes of a source, read as the file called name would be (null: that file).
    Input(std::unique_ptr<csv::Source> bytes, const std::string& name, const InputOptions& options,
          Reading read = Reading());
    ~Input() override;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    std::size_t Fill(char* into, std::size_t room) override;

    const InputFigures& Figures() const { return m_figures; }
    // The lines taken away before the first that Fill gives: skipped rows and comments.
    std::uint64_t LinesTaken() const {
        return m_figures.skippedRows + m_figures.commentLines + m_blankLines;
    }
    // The first bytes that Fill gives (up to 64 KiB, as the delimiter is sniffed on), and
    // whether they are the whole text.
    std::string_view Start() const { return m_start; }
    bool StartIsWhole() const { return m_startIsWhole; }

  private:
    class Counted;

    void Decode(const InputOptions& options);
    void TakeLines(const InputOptions& options);
    bool IsComment();
    void SkipLine();
    // Reads ahead until bytes are held beyond m_aheadAt; false when the input ends first.
    bool Peek(std::size_t bytes);

    std::string m_name;
    InputFigures m_figures;
    std::uint64_t m_blankLines = 0;
    std::unique_ptr<csv::Source> m_source;
    // Bytes read ahead from m_source that Fill gives before reading on.
    std::string m_ahead;
    std::size_t m_aheadAt = 0;
    bool m_ended = false;
    std::string m_start;
    bool m_startIsWhole = false;
};

}  // namespace tarnwick::kinds

#endif
