// The columns command's kinds of the columns as text: the table, TSV or CSV lines with a
// header row, or JSON Lines, each with the columns' statistics after their kinds.
#ifndef TARNWICK_TOOLS_COLUMNSTEXT_H
#define TARNWICK_TOOLS_COLUMNSTEXT_H

#include <string>
#include <vector>

#include "ColumnsProfile.h"
#include "KindsModel.h"

namespace tarnwick_tool {

std::string ColumnsTableText(const KindsModel& model, const std::vector<ColumnRow>& rows);
// TSV lines, or CSV lines where csv.
std::string ColumnsDelimitedText(const KindsModel& model, const std::vector<ColumnRow>& rows,
                                 bool csv);
std::string ColumnsJsonText(const KindsModel& model, const std::vector<ColumnRow>& rows);

}  // namespace tarnwick_tool

#endif
