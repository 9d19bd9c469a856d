// A part of a CSV input kept as its rows' trimmed fields, for a table too wide to count each
// part's values per column: the columns are taken in groups, each group adding the part's
// values straight to its columns on a thread of its own, so that no part holds a tally per
// column and every column takes its values one by one in the input's order, as on one thread.
#ifndef TARNWICK_KINDS_PARTROWS_H
#define TARNWICK_KINDS_PARTROWS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/csv/CsvReader.h"

namespace tarnwick::kinds {

class PartRows : public CsvSink {
  public:
    // What a field takes beside its bytes.
    static constexpr std::size_t kFieldBytes = 2 * sizeof(std::uint32_t);

    // A part after the input's first: it has no header.
    // Room for the trimmed fields of that many bytes of input (at most what they take), and
    // for about that many fields and rows; what is kept is dropped, the room is not.
    void Reserve(std::size_t bytes, std::size_t fields, std::size_t rows) {
        m_bytes.reserve(bytes);
        m_fields.reserve(fields);
        m_rowEnds.reserve(rows);
    }
    void Clear() {
        m_bytes.clear();
        m_fields.clear();
        m_rowEnds.clear();
        m_width = 0;
    }
    void Header(const std::vector<std::string_view>& fields) override;
    void Row(const std::vector<std::string_view>& fields) override;

    std::uint64_t Rows() const { return m_rowEnds.size(); }
    // The fields of the widest row.
    std::size_t Width() const { return m_width; }
    std::size_t Fields(std::size_t row) const { return End(row) - Begin(row); }
    // Field i of a row, its blanks trimmed.
    std::string_view Field(std::size_t row, std::size_t i) const {
        const Span& span = m_fields[Begin(row) + i];
        return std::string_view(m_bytes.data() + span.offset, span.length);
    }
    std::size_t Footprint() const {
        return m_bytes.capacity() + m_fields.capacity() * sizeof(Span) +
               m_rowEnds.capacity() * sizeof(std::size_t);
    }

  private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;
    };
    std::size_t Begin(std::size_t row) const { return row == 0 ? 0 : m_rowEnds[row - 1]; }
    std::size_t End(std::size_t row) const { return m_rowEnds[row]; }

    std::string m_bytes;
    std::vector<Span> m_fields;
    std::vector<std::size_t> m_rowEnds;
    std::size_t m_width = 0;
};

}  // namespace tarnwick::kinds

#endif
