#include "kinds/profile/ProfileParts.h"

#include <algorithm>
#include <cstring>

namespace tarnwick::kinds::threaded {

std::uint64_t CountLines(std::string_view bytes) {
    std::uint64_t lines = static_cast<std::uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
    const char* end = bytes.data() + bytes.size();
    for (const char* at = static_cast<const char*>(std::memchr(bytes.data(), '\r', bytes.size()));
         at != nullptr; at = static_cast<const char*>(
                            std::memchr(at + 1, '\r', static_cast<std::size_t>(end - at - 1)))) {
        lines += at + 1 == end || at[1] != '\n';
    }
    return lines;
}

std::size_t CutPoint(const std::string& bytes) {
    std::size_t quotes = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '"'));
    std::size_t last = std::string::npos;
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
    if (from.unterminatedLine != 0) {
        to.unterminatedLine = from.unterminatedLine;
    }
}

void Parse(Part& part, const std::string& name, const CsvOptions& options,
           const FullColumns* full) {
    if (part.byRows) {
        part.rows = PartRows();
        part.rows.Reserve(part.bytes.size());
        part.figures = CsvReader().ReadBytes(part.bytes, name, options, part.rows);
        part.lines = CountLines(part.bytes);
        return;
    }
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
        if (count != 0) {
            return count;
        }
    }
    return m_restEnded ? 0 : m_rest.Fill(into, room);
}

}  // namespace tarnwick::kinds::threaded
