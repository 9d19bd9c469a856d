// A CSV file profiled: one column accumulator per column, fed as the reader goes.
#ifndef TARNWICK_KINDS_PROFILE_H
#define TARNWICK_KINDS_PROFILE_H

#include <memory>
#include <string>
#include <vector>

#include "kinds/Column.h"
#include "kinds/CsvReader.h"

namespace tarnwick::kinds {

class Profile : public CsvSink {
  public:
    explicit Profile(const KindModel& model) : m_model(model) {}

    // Columns are named by their header fields, unless valuesOnly, when only their values
    // tell their kinds.
    void Read(const std::string& path, const CsvOptions& options, bool valuesOnly = false);
    void Header(const std::vector<std::string_view>& fields) override;
    void Row(const std::vector<std::string_view>& fields) override;

    const CsvFigures& Figures() const { return m_figures; }
    std::size_t Size() const { return m_columns.size(); }
    const std::string& HeaderOf(std::size_t i) const { return m_headers[i]; }
    Column& ColumnAt(std::size_t i) { return *m_columns[i]; }

  private:
    void Widen(std::size_t columns);

    const KindModel& m_model;
    std::vector<std::string> m_headers;
    std::vector<std::unique_ptr<Column>> m_columns;
    std::uint64_t m_rows = 0;
    bool m_valuesOnly = false;
    CsvFigures m_figures;
};

}  // namespace tarnwick::kinds

#endif
