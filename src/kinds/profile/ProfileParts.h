// The parts a threaded reading cuts its input into, what a thread finds in one, and the
// profile's columns that keep no more distinct values, which the threads resolve parts against.
#ifndef TARNWICK_KINDS_PROFILEPARTS_H
#define TARNWICK_KINDS_PROFILEPARTS_H

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/column/Column.h"
#include "kinds/csv/CsvReader.h"
#include "kinds/csv/CsvSource.h"
#include "kinds/profile/PartRows.h"
#include "kinds/profile/ProfileChunk.h"

namespace tarnwick::kinds::threaded {

// The lines of bytes as the reader counts them: LF, CRLF and a lone CR each end one.
std::uint64_t CountLines(std::string_view bytes);

// Just after the last line break of bytes, never between the CR and the LF of a CRLF (a CR at
// the end may have its LF still to come); npos for none. Of the line breaks, the last with an
// even number of quotes before it, which is the end of a record where quotes are only those of
// quoted fields (bytes begin a record): a part cut inside a quoted field is read again on the
// reading thread. The last line break when none has.
std::size_t CutPoint(const std::string& bytes);

void AddFigures(CsvFigures& to, const CsvFigures& from);

// A part of the input and what its reading found.
struct Part {
    std::string bytes;
    // Read into chunk, or into rows when the reading keeps its parts as rows.
    bool byRows = false;
    ProfileChunk chunk;
    PartRows rows;
    CsvFigures figures;
    std::uint64_t lines = 0;
    std::exception_ptr error;
    bool done = false;
    Column::Scratch scratch;
};

// The profile's columns that keep no more distinct values (Column::Full), as the reading
// thread finds them after each part it adds: the threads resolve their parts' values against
// them, so that adding a part to such a column is adding up counts and sums.
class FullColumns {
  public:
    // Columns of the first record's fields, at most most of them.
    FullColumns(std::size_t width, std::size_t most) : m_columns(width), m_most(most) {}

    // Called by the thread adding to column i, after each part it adds.
    void Offer(std::size_t i, const Column& column) {
        if (i >= m_columns.size() || !column.Full() ||
            m_columns[i].column.load(std::memory_order_relaxed) != nullptr) {
            return;
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_found < m_most) {
            m_columns[i].followed = column.FollowedBeyond();
            m_columns[i].column.store(&column, std::memory_order_release);
            ++m_found;
        }
    }
    std::size_t Found() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_found;
    }

    // Before the part is read.
    void Resolve(Part& part) const {
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            const Column* column = m_columns[i].column.load(std::memory_order_acquire);
            if (column != nullptr) {
                part.chunk.Resolve(i, *column, m_columns[i].followed, part.scratch);
            }
        }
    }

  private:
    struct Slot {
        std::atomic<const Column*> column{nullptr};
        unsigned followed = 0;
    };
    std::vector<Slot> m_columns;
    std::size_t m_most;
    std::mutex m_mutex;
    std::size_t m_found = 0;
};

// The part's bytes read into its rows, or into its chunk, its values resolved against the full
// columns if any.
void Parse(Part& part, const std::string& name, const CsvOptions& options, const FullColumns* full);

// Bytes held, then the rest of a source.
class HeldThenSource : public csv::Source {
  public:
    // restEnded: the source gave its end already, and is not asked again.
    HeldThenSource(std::deque<std::string> held, csv::Source& rest, bool restEnded)
        : m_held(std::move(held)), m_rest(rest), m_restEnded(restEnded) {}
    std::size_t Fill(char* into, std::size_t room) override;

  private:
    std::deque<std::string> m_held;
    std::size_t m_at = 0;
    csv::Source& m_rest;
    bool m_restEnded;
};

}  // namespace tarnwick::kinds::threaded

#endif
