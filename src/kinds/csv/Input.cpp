#include "kinds/csv/Input.h"

#include <algorithm>

#include "kinds/csv/Decompression.h"
#include "kinds/csv/InputForm.h"
#include "kinds/csv/Transcoding.h"

namespace tarnwick::kinds {

namespace {

// Enough for every magic number, the first entry's name of a zip file and what the delimiter
// is sniffed on.
constexpr std::size_t kHead = std::size_t{64} << 10;
// A file compressed more often than this is refused as what it still is.
constexpr int kMostLayers = 3;

std::string ReadAhead(csv::Source& source, std::size_t bytes, bool& ended) {
    std::string head(bytes, '\0');
    std::size_t have = 0;
    ended = false;
    while (have < bytes && !ended) {
        const std::size_t got = source.Fill(&head[have], bytes - have);
        have += got;
        ended = got == 0;
    }
    head.resize(have);
    return head;
}

// The bytes read ahead from a source, then the rest of it.
class Replay : public csv::Source {
  public:
    Replay(std::string ahead, std::unique_ptr<csv::Source> rest)
        : m_ahead(std::move(ahead)), m_rest(std::move(rest)) {}

    std::size_t Fill(char* into, std::size_t room) override {
        if (m_at == m_ahead.size()) {
            return m_rest->Fill(into, room);
        }
        const std::size_t count = std::min(room, m_ahead.size() - m_at);
        std::copy_n(m_ahead.data() + m_at, count, into);
        m_at += count;
        return count;
    }

  private:
    std::string m_ahead;
    std::size_t m_at = 0;
    std::unique_ptr<csv::Source> m_rest;
};

[[noreturn]] void Refuse(const std::string& name, const input::Refusal& refusal,
                         const std::string& compression) {
    throw CsvError((name == "-" ? std::string("Standard input") : name) + " looks like " +
                   refusal.looksLike +
                   (compression.empty() ? "" : " compressed with " + compression) +
                   ", not CSV: " + refusal.advice);
}

// The line at the start of text, without its line end.
std::string_view FirstLine(std::string_view text) {
    return text.substr(0, std::min(text.find_first_of("\r\n"), text.size()));
}

// A line that begins with # before the header is a comment, but for a header whose first
// column's name begins with #: # followed by a delimiter ("#,name"), or by no blank in a line
// of more than one field that the line after it has at least ("#id,name" over "1,Ada", or
// over the ragged "1,Ada, Lady Lovelace"). next is empty when the line after it is not at
// hand.
bool IsComment(std::string_view line, std::string_view next) {
    if (line.empty() || line[0] != '#') {
        return false;
    }
    constexpr std::string_view kDelimiters = ",;\t|";
    if (line.size() > 1 && kDelimiters.find(line[1]) != std::string_view::npos) {
        return false;
    }
    if (line.size() < 2 || line[1] == ' ' || line[1] == '\t' || line[1] == '#' || next.empty() ||
        next[0] == '#') {
        return true;
    }
    for (const char delimiter : kDelimiters) {
        const std::size_t fields = input::FieldsOfFirstRecord(line, delimiter);
        if (fields > 1 && input::FieldsOfFirstRecord(next, delimiter) >= fields) {
            return false;
        }
    }
    return true;
}

}  // namespace

// The file as stored, each block counted as it is read.
class Input::Counted : public csv::Source {
  public:
    Counted(std::unique_ptr<csv::Source> file, InputFigures& figures, Reading read)
        : m_file(std::move(file)), m_figures(figures), m_read(std::move(read)) {}

    std::size_t Fill(char* into, std::size_t room) override {
        const std::size_t got = m_file->Fill(into, room);
        m_figures.bytesRead += got;
        Report();
        return got;
    }

    // The progress, as after a block read; it may stop the reading by throwing.
    void Report() const {
        if (m_read) {
            m_read(m_figures);
        }
    }

  private:
    std::unique_ptr<csv::Source> m_file;
    InputFigures& m_figures;
    Reading m_read;
};

Input::Input(const std::string& path, const InputOptions& options, Reading read)
    : Input(nullptr, path, options, std::move(read)) {}

Input::Input(std::unique_ptr<csv::Source> bytes, const std::string& name,
             const InputOptions& options, Reading read)
    : m_name(name) {
    if (bytes != nullptr) {
        m_source = std::make_unique<Counted>(std::move(bytes), m_figures, std::move(read));
    } else {
        auto file = std::make_unique<csv::FileSource>(name);
        csv::FileSource& opened = *file;
        m_figures.bytesTotal = opened.Size();
        auto counted = std::make_unique<Counted>(std::move(file), m_figures, std::move(read));
        // A signal while the reading waits on a pipe reports the progress too, which may stop it.
        opened.OnInterruptedRead([&reporter = *counted] { reporter.Report(); });
        m_source = std::move(counted);
    }
    Decode(options);
    TakeLines(options);
    Peek(kHead);
    m_start = m_ahead.substr(m_aheadAt, kHead);
    m_startIsWhole = m_ended && m_ahead.size() - m_aheadAt <= kHead;
}

Input::~Input() = default;

void Input::Decode(const InputOptions& options) {
    bool ended = false;
    std::string head = ReadAhead(*m_source, kHead, ended);
    for (int layer = 0;; ++layer) {
        const input::Compression compression = input::CompressionOf(head);
        if (compression == input::Compression::kNone) {
            break;
        }
        if (layer == kMostLayers) {
            Refuse(m_name, {"data compressed more than three times over", "decompress it first"},
                   m_figures.compression);
        }
        m_figures.compression +=
            (m_figures.compression.empty() ? "" : "+") + std::string(CompressionName(compression));
        m_source = input::Decompressing(
            compression, std::make_unique<Replay>(std::move(head), std::move(m_source)), m_name);
        head = ReadAhead(*m_source, kHead, ended);
    }
    if (const input::Refusal refusal = input::RefusalOfBinary(head); refusal.Refused()) {
        Refuse(m_name, refusal, m_figures.compression);
    }
    std::string encoding = input::IsUtf8(options.encoding) ? std::string() : options.encoding;
    if (options.encoding.empty()) {
        const input::Bom bom = input::BomOf(head);
        head.erase(0, bom.length);
        encoding = bom.encoding;
    }
    if (!encoding.empty()) {
        m_figures.encoding = encoding;
        m_source = input::Transcoding(
            encoding, std::make_unique<Replay>(std::move(head), std::move(m_source)), m_name);
        head = ReadAhead(*m_source, kHead, ended);
    }
    // A UTF-8 mark goes here, so that the comment lines after it are seen as such.
    if (head.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        head.erase(0, 3);
    }
    if (const input::Refusal refusal = input::RefusalOfText(head); refusal.Refused()) {
        Refuse(m_name, refusal, m_figures.compression);
    }
    m_ahead = std::move(head);
    m_ended = ended;
}

// Lines end as the reader ends them: LF, CRLF or a lone CR. Empty lines among the comments
// are taken too (the reader would pass them), counted only as lines.
void Input::TakeLines(const InputOptions& options) {
    bool taking = true;
    while (taking && Peek(1)) {
        if (m_figures.skippedRows < options.skipRows) {
            ++m_figures.skippedRows;
        } else if (m_ahead[m_aheadAt] == '\r' || m_ahead[m_aheadAt] == '\n') {
            ++m_blankLines;
        } else if (!options.keepComments && m_ahead[m_aheadAt] == '#' && IsComment()) {
            ++m_figures.commentLines;
        } else {
            taking = false;
            continue;
        }
        SkipLine();
    }
}

// Whether the line at m_aheadAt, which begins with #, is a comment; only its first block and
// the line after it, when both lie within it, are looked at.
bool Input::IsComment() {
    Peek(kHead);
    const std::string_view held = std::string_view(m_ahead).substr(m_aheadAt, kHead);
    const std::string_view line = FirstLine(held);
    std::string_view rest = held.substr(line.size());
    rest.remove_prefix(std::min(rest.find_first_not_of("\r\n"), rest.size()));
    const std::string_view next = FirstLine(rest);
    const bool whole = next.size() < rest.size() || (m_ended && held.size() < kHead);
    return kinds::IsComment(line, whole ? next : std::string_view());
}

// Passes the line at m_aheadAt with its line end, holding no more of it than a block.
void Input::SkipLine() {
    while (Peek(1)) {
        const std::size_t end = m_ahead.find_first_of("\r\n", m_aheadAt);
        if (end == std::string::npos) {
            m_aheadAt = m_ahead.size();
            continue;
        }
        m_aheadAt = end + 1;
        if (m_ahead[end] == '\r' && Peek(1) && m_ahead[m_aheadAt] == '\n') {
            ++m_aheadAt;
        }
        return;
    }
}

bool Input::Peek(std::size_t bytes) {
    while (m_ahead.size() - m_aheadAt < bytes && !m_ended) {
        m_ahead.erase(0, m_aheadAt);
        m_aheadAt = 0;
        const std::size_t have = m_ahead.size();
        const std::size_t room = std::max(bytes - have, kHead);
        m_ahead.resize(have + room);
        const std::size_t got = m_source->Fill(&m_ahead[have], room);
        m_ahead.resize(have + got);
        m_ended = got == 0;
    }
    return m_ahead.size() - m_aheadAt >= bytes;
}

std::size_t Input::Fill(char* into, std::size_t room) {
    if (m_aheadAt < m_ahead.size()) {
        const std::size_t count = std::min(room, m_ahead.size() - m_aheadAt);
        std::copy_n(m_ahead.data() + m_aheadAt, count, into);
        m_aheadAt += count;
        if (m_aheadAt == m_ahead.size()) {
            std::string().swap(m_ahead);
            m_aheadAt = 0;
        }
        return count;
    }
    return m_ended ? 0 : m_source->Fill(into, room);
}

}  // namespace tarnwick::kinds
