// The CSV reader: one scan over blocks of the source, a state machine of quoted and unquoted
// fields that must see every byte once. The scan stays one class in one file because its
// states share the buffer, the record and the figures at every step; the sources it reads and
// the searches and checks of bytes it uses have files of their own.
#include "kinds/csv/CsvReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "kinds/csv/CsvBytes.h"
#include "kinds/csv/CsvSource.h"

namespace tarnwick::kinds {

namespace {

using csv::Broadcast;
using csv::BytesSource;
using csv::CutLength;
using csv::FileSource;
using csv::FindAnyOf;
using csv::HasHighBytes;
using csv::IsValidUtf8;
using csv::kCarriageReturns;
using csv::kLineFeeds;
using csv::kPadding;
using csv::kQuotes;
using csv::SniffDelimiter;
using csv::Source;

// Blocks of this size keep the read calls few and the partial record moved at a block's end
// small beside the block.
constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kSniffBytes = std::size_t{64} << 10;

// One read: the buffer, the record being scanned and the figures, owned by the call.
class Scan {
  public:
    // first: the room of the first read, which is all a short input in memory needs.
    Scan(Source& source, std::size_t first, const std::string& name, const CsvOptions& options,
         CsvSink& sink)
        : m_source(source),
          m_name(name),
          m_options(options),
          m_sink(sink),
          m_buffer(first + kPadding) {
        m_fieldRoom = options.maximumField == std::numeric_limits<std::size_t>::max()
                          ? options.maximumField
                          : options.maximumField + 1;
        m_line = m_fieldLine = options.firstLine;
        m_records = options.recordsBefore;
        if (options.width != 0) {
            m_first = true;
            m_width = m_figures.width = options.width;
        }
    }

    CsvFigures Run() {
        Begin();
        while (!m_stopped) {
            ScanBuffer();
            if (m_stopped || !Refill()) {
                break;
            }
        }
        if (!m_stopped) {
            Finish();
        }
        return m_figures;
    }

  private:
    enum class State { kRecordStart, kFieldStart, kUnquoted, kQuoted, kQuoteInQuoted };

    struct Field {
        std::size_t begin;  // from the record's start
        std::size_t length;
    };

    unsigned char* Data() { return reinterpret_cast<unsigned char*>(m_buffer.data()); }
    std::size_t Room() const { return m_buffer.size() - kPadding - m_end; }

    // Reads the first bytes (enough to sniff on), skips the BOM and settles the delimiter.
    void Begin() {
        bool ended = false;
        while (m_end < kSniffBytes + 3 && !ended) {
            const std::size_t got = m_source.Fill(m_buffer.data() + m_end, Room());
            m_end += got;
            m_read += got;
            ended = got == 0;
        }
        m_ended = ended;
        Data()[m_end] = '\n';
        if (!m_options.continued && m_end >= 3 &&
            std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
            m_position = m_record = 3;
        }
        const std::string_view start(m_buffer.data() + m_position,
                                     std::min(m_end - m_position, kSniffBytes));
        const char delimiter = m_options.delimiter != 0
                                   ? m_options.delimiter
                                   : SniffDelimiter(start, m_ended && start.size() < kSniffBytes);
        if (delimiter == '"' || delimiter == '\n' || delimiter == '\r') {
            throw CsvError("A quote or a line break cannot be the delimiter of " + m_name);
        }
        m_figures.delimiter = delimiter;
        m_delimiter = static_cast<unsigned char>(delimiter);
        m_delimiters = Broadcast(m_delimiter);
    }

    // Moves what the record being scanned keeps to the front when the room left is short,
    // growing the buffer only when that record fills it, and reads the next block after it;
    // false at the end of the input.
    bool Refill() {
        if (m_ended) {
            return false;
        }
        if (m_state != State::kRecordStart) {
            CheckRecordLength(m_end);
        }
        if (Room() < kBlock / 2) {
            Compact();
            if (Room() < kBlock / 2) {
                m_buffer.resize(m_end + kBlock + kPadding);
            }
        }
        const std::size_t got = m_source.Fill(m_buffer.data() + m_end, Room());
        m_end += got;
        m_read += got;
        Data()[m_end] = '\n';
        m_ended = got == 0;
        return !m_ended;
    }

    // The bytes of the input before buffer position at, which is one not yet compacted.
    std::uint64_t Offset(std::size_t at) const { return m_read - (m_end - at); }

    // Fails once the record being scanned, up to buffer position at, passes the cap.
    void CheckRecordLength(std::size_t at) const {
        if (Offset(at) - m_recordOffset <= m_options.maximumRecord) {
            return;
        }
        std::string message = "Record " + std::to_string(m_records + 1) + " (line " +
                              std::to_string(m_recordLine) + ") of " + m_name + " is longer than " +
                              std::to_string(m_options.maximumRecord) + " bytes";
        if (m_state == State::kQuoted) {
            message +=
                ": its quote opened at line " + std::to_string(m_fieldLine) + " is not closed";
        }
        throw CsvError(message);
    }

    // Packs the kept fields of the record being scanned at the buffer's start: what was cut
    // from long fields, quotes and dropped fields go.
    void Compact() {
        unsigned char* data = Data();
        std::size_t packed = 0;
        if (m_state != State::kRecordStart) {
            m_moved = true;
            for (Field& field : m_fields) {
                std::memmove(data + packed, data + m_record + field.begin, field.length);
                field.begin = packed;
                packed += field.length;
            }
            const bool inField = m_state != State::kFieldStart;
            if (inField && m_fieldKept) {
                const std::size_t length = m_fieldEnd - m_fieldBegin;
                std::memmove(data + packed, data + m_record + m_fieldBegin, length);
                m_fieldBegin = packed;
                m_fieldEnd = packed + length;
                packed += length;
            }
        }
        m_record = 0;
        m_end = m_position = m_segment = packed;
    }

    void ScanBuffer() {
        unsigned char* data = Data();
        std::size_t at = m_position;
        const std::size_t end = m_end;
        if (m_afterCr && at < end) {
            m_afterCr = false;
            // The line feed of a CRLF whose CR ended the last block.
            if (data[at] == '\n' && m_state == State::kRecordStart) {
                m_record = ++at;
            } else if (data[at] == '\n' && m_state == State::kQuoted) {
                ++at;
            }
        }
        while (true) {
            switch (m_state) {
                case State::kRecordStart: {
                    if (at == end) {
                        m_record = m_position = at;
                        return;
                    }
                    const unsigned char byte = data[at];
                    if (byte == '\n' || byte == '\r') {
                        at = LineBreak(data, at, end);
                        m_record = at;
                        continue;
                    }
                    m_record = at;
                    m_recordOffset = Offset(at);
                    m_recordLine = m_line;
                    m_fields.clear();
                    m_recordKept = 0;
                    m_fieldCount = 0;
                    m_moved = false;
                    m_state = State::kFieldStart;
                    [[fallthrough]];
                }
                case State::kFieldStart: {
                    if (at == end) {
                        m_position = at;
                        return;
                    }
                    m_fieldKept = m_fieldCount < m_options.maximumColumns &&
                                  m_recordKept < m_options.maximumKept;
                    if (data[at] == '"') {
                        m_fieldLine = m_line;
                        ++at;
                        m_fieldBegin = m_fieldEnd = at - m_record;
                        m_segment = at;
                        m_state = State::kQuoted;
                        continue;
                    }
                    m_fieldBegin = m_fieldEnd = at - m_record;
                    m_segment = at;
                    m_state = State::kUnquoted;
                    [[fallthrough]];
                }
                case State::kUnquoted: {
                    at = FindAnyOf(data, at, m_delimiters, kLineFeeds, kCarriageReturns);
                    Append(m_segment, at);
                    if (at == end) {
                        m_segment = m_position = at;
                        return;
                    }
                    const unsigned char byte = data[at];
                    EndField();
                    if (byte == m_delimiter) {
                        ++at;
                        m_state = State::kFieldStart;
                        continue;
                    }
                    CheckRecordLength(at);
                    at = LineBreak(data, at, end);
                    m_state = State::kRecordStart;
                    EndRecord();
                    m_record = at;
                    if (m_stopped) {
                        return;
                    }
                    continue;
                }
                case State::kQuoted: {
                    at = FindAnyOf(data, at, kQuotes, kLineFeeds, kCarriageReturns);
                    if (at == end) {
                        Append(m_segment, at);
                        m_segment = m_position = at;
                        return;
                    }
                    if (data[at] == '"') {
                        Append(m_segment, at);
                        ++at;
                        m_state = State::kQuoteInQuoted;
                        continue;
                    }
                    // A line break inside quotes is part of the field.
                    at = LineBreak(data, at, end);
                    continue;
                }
                case State::kQuoteInQuoted: {
                    if (at == end) {
                        m_segment = m_position = at;
                        return;
                    }
                    // A doubled quote: the second one starts the next piece of the field.
                    // Anything else closes the quotes; what follows is kept up to the delimiter.
                    m_segment = at;
                    if (data[at] == '"') {
                        ++at;
                        m_state = State::kQuoted;
                    } else {
                        m_state = State::kUnquoted;
                    }
                    continue;
                }
            }
        }
    }

    // Passes the line break at at (LF, CRLF or a lone CR), counting the line; a CR that ends
    // the block leaves its LF to be passed when the next block comes.
    std::size_t LineBreak(const unsigned char* data, std::size_t at, std::size_t end) {
        ++m_line;
        if (data[at++] == '\r') {
            if (at == end) {
                m_afterCr = true;
            } else if (data[at] == '\n') {
                ++at;
            }
        }
        return at;
    }

    // Adds bytes [begin, end) of the buffer to the field, up to one byte more than the cut, so
    // that the cut can see where the UTF-8 sequences begin.
    void Append(std::size_t begin, std::size_t end) {
        if (!m_fieldKept) {
            return;
        }
        const std::size_t room = m_fieldRoom - (m_fieldEnd - m_fieldBegin);
        const std::size_t count = std::min(end - begin, room);
        if (count == 0) {
            return;
        }
        unsigned char* to = Data() + m_record + m_fieldEnd;
        if (to != Data() + begin) {
            std::memmove(to, Data() + begin, count);
            m_moved = true;
        }
        m_fieldEnd += count;
    }

    void EndField() {
        ++m_fieldCount;
        if (m_fieldKept) {
            m_fields.push_back({m_fieldBegin, m_fieldEnd - m_fieldBegin});
            m_recordKept += m_fieldEnd - m_fieldBegin;
        }
    }

    void EndRecord() {
        const unsigned char* record = Data() + m_record;
        m_views.resize(m_fields.size());
        std::size_t extent = 0;
        for (std::size_t index = 0; index < m_fields.size(); ++index) {
            const Field& field = m_fields[index];
            std::size_t length = field.length;
            if (length > m_options.maximumField) {
                length = CutLength(record + field.begin, m_options.maximumField);
                ++m_figures.longFields;
            }
            m_views[index] =
                std::string_view(reinterpret_cast<const char*>(record + field.begin), length);
            extent = field.begin + field.length;
        }
        // Fields still in place between ASCII separators are whole characters of their record
        // when the record is valid UTF-8; otherwise each is checked.
        const bool checked = !m_moved && IsValidUtf8(record, extent);
        if (!checked && HasHighBytes(record, extent)) {
            for (const std::string_view view : m_views) {
                m_figures.invalidUtf8 +=
                    !IsValidUtf8(reinterpret_cast<const unsigned char*>(view.data()), view.size());
            }
        }
        const std::uint64_t within =
            std::min<std::uint64_t>(m_fieldCount, m_options.maximumColumns);
        m_figures.droppedFields += m_fieldCount - within;
        m_figures.cutRecords += within > m_fields.size() ? 1 : 0;
        Deliver();
    }

    void Deliver() {
        ++m_records;
        if (!m_first) {
            m_first = true;
            m_width = m_figures.width = m_fieldCount;
            if (m_options.header) {
                m_sink.Header(m_views);
                return;
            }
        }
        ++m_figures.rows;
        m_figures.raggedRows += m_fieldCount != m_width;
        m_sink.Row(m_views);
        m_stopped = m_options.sampleRows != 0 && m_figures.rows == m_options.sampleRows;
    }

    // The end of the input: the last record needs no line break; an open quote leaves it out.
    void Finish() {
        if (m_options.partial && m_state != State::kRecordStart) {
            m_figures.openRecord = m_recordOffset;
            return;
        }
        if (m_state != State::kRecordStart) {
            CheckRecordLength(m_end);
        }
        switch (m_state) {
            case State::kRecordStart:
                return;
            case State::kQuoted:
                // The rows before it stand; the open field swallowed the rest of the input.
                m_figures.unterminatedLine = m_fieldLine;
                return;
            case State::kFieldStart:
                // After a final delimiter: one more, empty field.
                m_fieldKept =
                    m_fieldCount < m_options.maximumColumns && m_recordKept < m_options.maximumKept;
                m_fieldBegin = m_fieldEnd = m_end - m_record;
                break;
            case State::kUnquoted:
            case State::kQuoteInQuoted:
                break;
        }
        EndField();
        EndRecord();
    }

    Source& m_source;
    const std::string& m_name;
    const CsvOptions& m_options;
    CsvSink& m_sink;
    CsvFigures m_figures;

    // The bytes read, then a line feed that stops every search, then room for its last word.
    std::vector<char> m_buffer;
    std::size_t m_end = 0;
    std::size_t m_position = 0;
    std::uint64_t m_read = 0;  // bytes read from the source
    bool m_ended = false;
    bool m_afterCr = false;
    unsigned char m_delimiter = ',';
    std::uint64_t m_delimiters = 0;

    State m_state = State::kRecordStart;
    std::size_t m_record = 0;          // where the record being scanned starts in the buffer
    std::uint64_t m_recordOffset = 0;  // and in the input
    std::uint64_t m_recordLine = 1;
    std::uint64_t m_records = 0;  // records delivered, the header's included
    std::size_t m_segment = 0;    // the start of the piece of the field not yet added
    std::size_t m_fieldBegin = 0;
    std::size_t m_fieldEnd = 0;
    std::size_t m_fieldRoom = 0;
    bool m_fieldKept = false;
    std::uint64_t m_fieldCount = 0;
    bool m_moved = false;  // some field of the record left the place it was read in
    std::uint64_t m_line = 1;
    std::uint64_t m_fieldLine = 1;
    std::vector<Field> m_fields;
    std::size_t m_recordKept = 0;  // the bytes of the record's kept fields
    std::vector<std::string_view> m_views;

    bool m_first = false;
    std::uint64_t m_width = 0;
    bool m_stopped = false;
};

}  // namespace

CsvFigures CsvReader::Read(const std::string& path, const CsvOptions& options, CsvSink& sink) {
    FileSource source(path);
    return Scan(source, kBlock, path, options, sink).Run();
}

CsvFigures CsvReader::ReadBytes(std::string_view bytes, const std::string& name,
                                const CsvOptions& options, CsvSink& sink) {
    BytesSource source(bytes);
    return Scan(source, std::min(kBlock, bytes.size() + 1), name, options, sink).Run();
}

CsvFigures CsvReader::ReadSource(csv::Source& source, const std::string& name,
                                 const CsvOptions& options, CsvSink& sink) {
    return Scan(source, kBlock, name, options, sink).Run();
}

}  // namespace tarnwick::kinds
