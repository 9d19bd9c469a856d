// A part of a CSV input profiled on its own: per column, the empty values and the others
// counted by distinct value in the order first seen, with no bound but the part's own size,
// so that adding the parts to the profile in the input's order gives the columns one reading of
// the whole input would.
#ifndef TARNWICK_KINDS_PROFILECHUNK_H
#define TARNWICK_KINDS_PROFILECHUNK_H

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/column/Column.h"
#include "kinds/column/DistinctValues.h"
#include "kinds/csv/CsvReader.h"

namespace tarnwick::kinds {

class ProfileChunk : public CsvSink {
  public:
    // Empty values by their marker ("" for a field missing or blank, "NA", ...), as the
    // column's statistics count them, and the others.
    struct Tally {
        DistinctValues empty;
        DistinctValues values;
        // The values resolved against the profile's column as they come (Resolve), in place of
        // values.
        std::unique_ptr<Column::Resolved> resolved;
        const Column* full = nullptr;
        Column::Scratch* scratch = nullptr;
    };

    void Header(const std::vector<std::string_view>& fields) override;
    void Row(const std::vector<std::string_view>& fields) override;

    // The header's fields, when the part began the input and had one.
    const std::vector<std::string>& HeaderFields() const { return m_header; }
    bool HasHeader() const { return m_hasHeader; }
    std::uint64_t Rows() const { return m_rows; }
    // The fields of the first record it was given, header or row; 0 for none.
    std::size_t FirstWidth() const { return m_firstWidth; }
    // Per column, its values from the part's first row on.
    const std::vector<Tally>& Columns() const { return m_columns; }
    std::size_t Footprint() const;
    // Column i's values to be resolved against the profile's column, which is full
    // (Column::Full), with the orders it follows beyond its kept values; before the first row.
    void Resolve(std::size_t i, const Column& full, unsigned followed, Column::Scratch& scratch);

  private:
    void Widen(std::size_t columns);
    void Add(Tally& tally, std::string_view trimmed, std::uint64_t hash);
    static void Count(DistinctValues& values, std::string_view value, std::uint64_t hash,
                      std::uint64_t count);

    std::vector<std::string> m_header;
    bool m_hasHeader = false;
    std::vector<Tally> m_columns;
    std::uint64_t m_rows = 0;
    std::size_t m_firstWidth = 0;
    std::vector<std::string_view> m_trimmed;
    std::vector<std::uint64_t> m_hashes;
};

}  // namespace tarnwick::kinds

#endif
