/*
 * Cuts input into parts at record ends, parses each part on its own and adds up what the readings
 * found. CutPoint picks where a part stops, and Parse fills the part's rows or chunk together with
 * its figures and line count. HeldThenSource joins bytes already taken to what remains of their
 * source, so that one reader can go through both.
 */
#include "kinds/profile/ProfileParts.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::kinds::threaded {

namespace {

// Calls each with every place of byte in bytes. Line breaks and quotes are sparse in most
// inputs, and memchr passes the bytes between them many at a time.
template <class Each>
void ForEachByte(std::string_view bytes, char byte, Each each) {
    const char* end = bytes.data() + bytes.size();
    for (const char* at = static_cast<const char*>(std::memchr(bytes.data(), byte, bytes.size()));
         at != nullptr; at = static_cast<const char*>(
                            std::memchr(at + 1, byte, static_cast<std::size_t>(end - at - 1)))) {
        each(at);
    }
}

}  // namespace

std::uint64_t CountLines(std::string_view bytes) {
    std::uint64_t lines = 0;
    ForEachByte(bytes, '\n', [&lines](const char*) { ++lines; });
    const char* end = bytes.data() + bytes.size();
    // A CR counts only when no LF follows, as that LF was counted above: "a\r\nb\rc\n" gives 2 for
    // the LFs and 1 for the lone CR.
    ForEachByte(bytes, '\r',
                [&lines, end](const char* at) { lines += at + 1 == end || at[1] != '\n'; });
    return lines;
}

std::size_t CutPoint(const std::string& bytes) {
    std::size_t quotes = 0;
    ForEachByte(bytes, '"', [&quotes](const char*) { ++quotes; });
    std::size_t last = std::string::npos;
    // Going backwards, quotes holds the number of quotes before i. In "a\n\"x\ny" the break at 4
    // has one quote before it and is only remembered, while the break at 1 has none, so the cut is
    // 2.
    for (std::size_t i = bytes.size(); i-- > 0;) {
        if (bytes[i] == '"') {
            --quotes;
        } else if (bytes[i] == '\n' || (bytes[i] == '\r' && i + 1 < bytes.size())) {
            if (quotes % 2 == 0) {
                return i + 1;
            }
            last = last == std::string::npos ? i + 1 : last;
        }
    }
    return last;
}

void AddFigures(CsvFigures& to, const CsvFigures& from) {
    to.rows += from.rows;
    to.raggedRows += from.raggedRows;
    to.invalidUtf8 += from.invalidUtf8;
    to.longFields += from.longFields;
    to.droppedFields += from.droppedFields;
    to.cutRecords += from.cutRecords;
    // A later part's line replaces an earlier one, but a part without any leaves it alone.
    if (from.unterminatedLine != 0) {
        to.unterminatedLine = from.unterminatedLine;
    }
}

void Parse(Part& part, const std::string& name, const CsvOptions& options,
           const FullColumns* full) {
    if (part.byRows) {
        part.rows.Clear();
        part.figures = CsvReader().ReadBytes(part.bytes, name, options, part.rows);
        part.lines = CountLines(part.bytes);
        return;
    }
    // A fresh chunk drops the last part's tallies and column ties, so resolving has to follow this
    // and come before the reading.
    part.chunk = ProfileChunk();
    if (full != nullptr) {
        full->Resolve(part);
    }
    part.figures = CsvReader().ReadBytes(part.bytes, name, options, part.chunk);
    part.lines = CountLines(part.bytes);
}

std::size_t HeldThenSource::Fill(char* into, std::size_t room) {
    while (!m_held.empty()) {
        std::string& first = m_held.front();
        const std::size_t count = std::min(room, first.size() - m_at);
        std::memcpy(into, first.data() + m_at, count);
        m_at += count;
        if (m_at == first.size()) {
            m_held.pop_front();
            m_at = 0;
        }
        // A count of 0 would tell the reader that the input ended, so an empty held string is
        // passed over.
        if (count != 0) {
            return count;
        }
    }
    return m_restEnded ? 0 : m_rest.Fill(into, room);
}

}  // namespace tarnwick::kinds::threaded
