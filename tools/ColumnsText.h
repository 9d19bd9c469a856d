// The columns command's kinds of the columns as text: the table, TSV or CSV lines with a
// header row, or JSON Lines, each with the columns' statistics after their kinds.
#ifndef TARNWICK_TOOLS_COLUMNSTEXT_H
#define TARNWICK_TOOLS_COLUMNSTEXT_H

#include <string>
#include <vector>

#include "ColumnsProfile.h"
#include "KindsModel.h"
#include "KindsText.h"

namespace tarnwick_tool {

// The table of the columns' kinds and, after a blank line, that of their statistics, each
// column's row added as it is read (cut to what the tables show), so that a wide table's
// figures are never all held.
class ColumnTables {
  public:
    explicit ColumnTables(const KindsModel& model);
    void Add(const ColumnRow& row);
    std::string Text() const;

  private:
    const KindsModel& m_model;
    Table m_kinds;
    Table m_statistics;
};
// The header line of the TSV lines (CSV where csv), and a column's line; a column's JSON line.
// Each column is written as it is read, so that a wide table's are never all held.
std::string ColumnsDelimitedHeader(bool csv);
std::string ColumnDelimitedLine(const KindsModel& model, const ColumnRow& row, bool csv);
std::string ColumnJsonLine(const KindsModel& model, const ColumnRow& row);

}  // namespace tarnwick_tool

#endif
