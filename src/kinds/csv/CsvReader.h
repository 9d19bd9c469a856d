// The CSV reader the kinds layer profiles columns with. It streams a file once, whatever kind
// of file the path names, in blocks, and hands each record to a sink as views of its fields:
// quotes removed, doubled quotes undone, line breaks inside quotes kept as they are. Records end
// with LF, CRLF or a lone CR; a UTF-8 BOM at the start is skipped, and so are empty lines. A
// quote inside an unquoted field is an ordinary byte; bytes after a closing quote, up to the
// next delimiter or line end, are kept as part of the field. Only the current record is held,
// and of it at most maximumColumns fields of maximumField bytes; a record longer than
// maximumRecord bytes (its line break not counted) ends the read with an error, so memory
// stays bounded and an endless input without a line break ends.
//
// The figures count what the whole read met, the header's fields included: fields that are not
// valid UTF-8 (delivered as they are), fields cut to maximumField (never inside a UTF-8
// sequence), fields beyond maximumColumns (dropped). A row is ragged when its number of fields,
// dropped ones included, differs from the header's (without a header, the first row's).
#ifndef TARNWICK_KINDS_CSVREADER_H
#define TARNWICK_KINDS_CSVREADER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/csv/CsvError.h"

namespace tarnwick::kinds {

struct CsvOptions {
    char delimiter = 0;                 // 0: sniffed from the first lines among , ; TAB |
    bool header = true;                 // the first row is the header
    std::uint64_t sampleRows = 0;       // 0: every data row; else stop after this many data rows
    std::size_t maximumField = 65536;   // a longer field is cut to this many bytes and counted
    std::size_t maximumColumns = 4096;  // fields beyond are dropped and counted
    std::size_t maximumRecord = std::size_t{16} << 20;  // a longer record is an error
    std::uint64_t firstLine = 1;      // the number of the first line read: the input may
                                      // have taken lines before it (comments, skipped rows)
    std::uint64_t recordsBefore = 0;  // the records before it, which errors count too
    // The kept fields of a record take about this many bytes at most: the fields after the
    // one that reaches it are left out (missing, as in a short row), and the record counted.
    std::size_t maximumKept = ~std::size_t{0};
    // For a part of an input read on its own: the bytes continue the input (no BOM is looked
    // for; the delimiter is given), rows are ragged against width fields (0: the first
    // record's), and they end inside it, so a record still open at their end is no error but
    // left out, its start in CsvFigures::openRecord.
    bool continued = false;
    std::uint64_t width = 0;
    bool partial = false;
};

struct CsvFigures {
    std::uint64_t rows = 0, raggedRows = 0, invalidUtf8 = 0, longFields = 0, droppedFields = 0;
    // Records whose fields after maximumKept bytes were left out.
    std::uint64_t cutRecords = 0;
    char delimiter = ',';
    // The line where a quote opened that no byte closed, 0 for none: the rows before its
    // record were delivered, the rest of the input is that one open field and is left out.
    std::uint64_t unterminatedLine = 0;
    // The fields of the first record, which rows are ragged against.
    std::uint64_t width = 0;
    // Of a partial read: the offset in its bytes of the record left open at their end, or
    // kNoOpenRecord.
    static constexpr std::uint64_t kNoOpenRecord = ~std::uint64_t{0};
    std::uint64_t openRecord = kNoOpenRecord;
};

namespace csv {
class Source;
}

class CsvSink {
  public:
    virtual ~CsvSink() = default;
    // Once, when options.header and a first row exists.
    virtual void Header(const std::vector<std::string_view>& fields) = 0;
    // Each data row; the views are valid during the call.
    virtual void Row(const std::vector<std::string_view>& fields) = 0;
};

class CsvReader {
  public:
    // path "-" is standard input; any kind of file (regular, pipe, FIFO, device) is read once,
    // streaming. A FIFO without a writer waits here for one.
    CsvFigures Read(const std::string& path, const CsvOptions& options, CsvSink& sink);
    // Reads bytes as the file called name would be read.
    CsvFigures ReadBytes(std::string_view bytes, const std::string& name, const CsvOptions& options,
                         CsvSink& sink);
    // Reads what source gives as the file called name would be read.
    CsvFigures ReadSource(csv::Source& source, const std::string& name, const CsvOptions& options,
                          CsvSink& sink);
};

}  // namespace tarnwick::kinds

#endif
