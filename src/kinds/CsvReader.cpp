#include "kinds/CsvReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

namespace tarnwick::kinds {

namespace {

// Blocks of this size keep the read calls few and the partial record moved at a block's end
// small beside the block.
constexpr std::size_t kBlock = std::size_t{1} << 20;
constexpr std::size_t kSniffBytes = std::size_t{64} << 10;
constexpr int kSniffRecords = 20;
constexpr char kCandidates[] = {',', ';', '\t', '|'};
constexpr int kCandidateCount = sizeof(kCandidates);

// Where the bytes come from: one call per block, never per byte.
class Source {
  public:
    virtual ~Source() = default;
    // Up to room bytes into into; 0 at the end.
    virtual std::size_t Fill(char* into, std::size_t room) = 0;
};

class BytesSource : public Source {
  public:
    explicit BytesSource(std::string_view bytes) : m_bytes(bytes) {}
    std::size_t Fill(char* into, std::size_t room) override {
        const std::size_t count = std::min(room, m_bytes.size());
        std::memcpy(into, m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return count;
    }

  private:
    std::string_view m_bytes;
};

class FileSource : public Source {
  public:
    explicit FileSource(const std::string& path) : m_path(path) {
        if (path == "-") {
            m_descriptor = STDIN_FILENO;
            m_owned = false;
            return;
        }
        do {
            m_descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (m_descriptor < 0 && errno == EINTR);
        struct stat status;
        if (m_descriptor < 0 || fstat(m_descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
            Close();
            throw CsvError("Cannot open file: " + path);
        }
    }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    ~FileSource() override { Close(); }

    std::size_t Fill(char* into, std::size_t room) override {
        ssize_t got;
        do {
            got = read(m_descriptor, into, room);
        } while (got < 0 && errno == EINTR);
        // A failed read is no end of the file: the rows after it would be lost unsaid.
        if (got < 0) {
            throw CsvError("Cannot read file: " + m_path);
        }
        return static_cast<std::size_t>(got);
    }

  private:
    void Close() {
        if (m_owned && m_descriptor >= 0) {
            close(m_descriptor);
        }
        m_descriptor = -1;
    }

    std::string m_path;
    int m_descriptor = -1;
    bool m_owned = true;
};

bool IsContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

std::size_t SequenceLength(unsigned char lead) {
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

bool HasHighBytes(const unsigned char* bytes, std::size_t size) {
    std::uint64_t any = 0;
    std::size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        any |= word;
    }
    for (; at < size; ++at) {
        any |= bytes[at];
    }
    return (any & 0x8080808080808080ULL) != 0;
}

// Well-formed UTF-8: no overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsValidUtf8(const unsigned char* bytes, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            ++at;
            continue;
        }
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        } else if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
        if (lead < 0xC2 || lead > 0xF4) {
            return false;
        }
        const std::size_t length = SequenceLength(lead);
        if (size - at < length || bytes[at + 1] < low || bytes[at + 1] > high) {
            return false;
        }
        for (std::size_t next = 2; next < length; ++next) {
            if (!IsContinuation(bytes[at + next])) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// The length to cut a field of more than maximum bytes to: maximum, or the start of the
// sequence that byte maximum continues.
std::size_t CutLength(const unsigned char* bytes, std::size_t maximum) {
    std::size_t start = maximum;
    while (start > 0 && maximum - start < 3 && IsContinuation(bytes[start])) {
        --start;
    }
    return start + SequenceLength(bytes[start]) > maximum ? start : maximum;
}

// The candidate that appears the same non-zero number of times on most of the first records,
// counted outside quotes; ties and no candidate at all go to the comma.
char SniffDelimiter(std::string_view text, bool complete) {
    int counts[kSniffRecords][kCandidateCount] = {};
    int records = 0;
    int current[kCandidateCount] = {};
    bool quoted = false;
    bool fieldStart = true;
    bool empty = true;
    const auto endRecord = [&] {
        if (!empty) {
            std::copy(current, current + kCandidateCount, counts[records++]);
        }
        std::fill(current, current + kCandidateCount, 0);
        fieldStart = true;
        empty = true;
    };
    for (std::size_t at = 0; at < text.size() && records < kSniffRecords; ++at) {
        const char byte = text[at];
        if (quoted) {
            if (byte == '"') {
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    ++at;
                } else {
                    quoted = false;
                }
            }
            continue;
        }
        if (byte == '\n' || byte == '\r') {
            endRecord();
            if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
            continue;
        }
        empty = false;
        const char* candidate = std::find(kCandidates, kCandidates + kCandidateCount, byte);
        if (candidate != kCandidates + kCandidateCount) {
            ++current[candidate - kCandidates];
            fieldStart = true;
            continue;
        }
        quoted = byte == '"' && fieldStart;
        fieldStart = false;
    }
    if (complete && !quoted && records < kSniffRecords) {
        endRecord();
    }
    char chosen = ',';
    int best = 0;
    for (int candidate = 0; candidate < kCandidateCount; ++candidate) {
        for (int record = 0; record < records; ++record) {
            const int count = counts[record][candidate];
            int same = 0;
            for (int other = 0; other < records; ++other) {
                same += count != 0 && counts[other][candidate] == count;
            }
            if (same > best) {
                best = same;
                chosen = kCandidates[candidate];
            }
        }
    }
    return chosen;
}

// One read: the buffer, the record being scanned and the figures, owned by the call.
class Scan {
  public:
    Scan(Source& source, const std::string& name, const CsvOptions& options, CsvSink& sink)
        : m_source(source), m_name(name), m_options(options), m_sink(sink) {
        m_fieldRoom = options.maximumField == std::numeric_limits<std::size_t>::max()
                          ? options.maximumField
                          : options.maximumField + 1;
    }

    CsvFigures Run() {
        m_buffer.resize(kBlock + 1);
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
    enum Class : unsigned char { kPlain, kSpecial };

    struct Field {
        std::size_t begin;  // from the record's start
        std::size_t length;
    };

    unsigned char* Data() { return reinterpret_cast<unsigned char*>(m_buffer.data()); }

    // Reads the first bytes (enough to sniff on), skips the BOM and settles the delimiter.
    void Begin() {
        bool ended = false;
        while (m_end < kSniffBytes + 3 && !ended) {
            const std::size_t got = m_source.Fill(m_buffer.data() + m_end, kBlock - m_end);
            m_end += got;
            ended = got == 0;
        }
        m_ended = ended;
        Data()[m_end] = '\n';
        if (m_end >= 3 && std::memcmp(m_buffer.data(), "\xEF\xBB\xBF", 3) == 0) {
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
        std::fill(std::begin(m_unquoted), std::end(m_unquoted), kPlain);
        std::fill(std::begin(m_quoted), std::end(m_quoted), kPlain);
        m_unquoted[m_delimiter] = m_unquoted['\n'] = m_unquoted['\r'] = kSpecial;
        m_quoted['"'] = m_quoted['\n'] = m_quoted['\r'] = kSpecial;
    }

    // Moves what the record being scanned keeps to the front when the room left is short,
    // growing the buffer only when that record fills it, and reads the next block after it;
    // false at the end of the input.
    bool Refill() {
        if (m_ended) {
            return false;
        }
        if (m_buffer.size() - 1 - m_end < kBlock / 2) {
            Compact();
            if (m_buffer.size() - 1 - m_end < kBlock / 2) {
                m_buffer.resize(m_end + kBlock + 1);
            }
        }
        const std::size_t got = m_source.Fill(m_buffer.data() + m_end, m_buffer.size() - 1 - m_end);
        m_end += got;
        Data()[m_end] = '\n';
        m_ended = got == 0;
        return !m_ended;
    }

    // Packs the kept fields of the record being scanned at the buffer's start: what was cut
    // from long fields, quotes and dropped fields go.
    void Compact() {
        unsigned char* data = Data();
        std::size_t packed = 0;
        if (m_state != State::kRecordStart) {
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
                    m_fields.clear();
                    m_fieldCount = 0;
                    m_state = State::kFieldStart;
                    [[fallthrough]];
                }
                case State::kFieldStart: {
                    if (at == end) {
                        m_position = at;
                        return;
                    }
                    m_fieldKept = m_fieldCount < m_options.maximumColumns;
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
                    while (m_unquoted[data[at]] == kPlain) {
                        ++at;
                    }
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
                    while (m_quoted[data[at]] == kPlain) {
                        ++at;
                    }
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
        }
        m_fieldEnd += count;
    }

    void EndField() {
        ++m_fieldCount;
        if (m_fieldKept) {
            m_fields.push_back({m_fieldBegin, m_fieldEnd - m_fieldBegin});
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
        if (HasHighBytes(record, extent)) {
            for (const std::string_view view : m_views) {
                m_figures.invalidUtf8 +=
                    !IsValidUtf8(reinterpret_cast<const unsigned char*>(view.data()), view.size());
            }
        }
        m_figures.droppedFields += m_fieldCount - m_fields.size();
        Deliver();
    }

    void Deliver() {
        if (!m_first) {
            m_first = true;
            m_width = m_fieldCount;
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

    // The end of the input: the last record needs no line break, an open quote is an error.
    void Finish() {
        switch (m_state) {
            case State::kRecordStart:
                return;
            case State::kQuoted:
                throw CsvError("Unterminated quote in " + m_name + " at line " +
                               std::to_string(m_fieldLine));
            case State::kFieldStart:
                // After a final delimiter: one more, empty field.
                m_fieldKept = m_fieldCount < m_options.maximumColumns;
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

    std::vector<char> m_buffer;  // the bytes read, then a line feed that stops every scan loop
    std::size_t m_end = 0;
    std::size_t m_position = 0;
    bool m_ended = false;
    bool m_afterCr = false;
    unsigned char m_delimiter = ',';
    unsigned char m_unquoted[256];
    unsigned char m_quoted[256];

    State m_state = State::kRecordStart;
    std::size_t m_record = 0;   // where the record being scanned starts in the buffer
    std::size_t m_segment = 0;  // the start of the piece of the field not yet added
    std::size_t m_fieldBegin = 0;
    std::size_t m_fieldEnd = 0;
    std::size_t m_fieldRoom = 0;
    bool m_fieldKept = false;
    std::uint64_t m_fieldCount = 0;
    std::uint64_t m_line = 1;
    std::uint64_t m_fieldLine = 1;
    std::vector<Field> m_fields;
    std::vector<std::string_view> m_views;

    bool m_first = false;
    std::uint64_t m_width = 0;
    bool m_stopped = false;
};

}  // namespace

CsvFigures CsvReader::Read(const std::string& path, const CsvOptions& options, CsvSink& sink) {
    FileSource source(path);
    return Scan(source, path, options, sink).Run();
}

CsvFigures CsvReader::ReadBytes(std::string_view bytes, const std::string& name,
                                const CsvOptions& options, CsvSink& sink) {
    BytesSource source(bytes);
    return Scan(source, name, options, sink).Run();
}

}  // namespace tarnwick::kinds
