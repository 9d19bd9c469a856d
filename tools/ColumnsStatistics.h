// The statistics of the columns command's columns in each of its formats: a table of their
// own after the kinds, fields after the kinds' in TSV, CSV and JSON.
#ifndef TARNWICK_TOOLS_COLUMNSSTATISTICS_H
#define TARNWICK_TOOLS_COLUMNSSTATISTICS_H

#include <string>
#include <vector>

#include "ColumnsProfile.h"
#include "KindsModel.h"
#include "KindsText.h"

namespace tarnwick_tool {

// The names of the statistics fields, in their order in every format.
const std::vector<const char*>& StatisticsFieldNames();
// The table of the columns' statistics, a row added as each column is read.
Table StatisticsTable();
void AddStatisticsRow(Table& table, const ColumnRow& row);
// Adds the fields of a row's statistics to a TSV or CSV line: lists as JSON text.
void AddStatisticsFields(DelimitedRow& line, const ColumnStatisticsRow& row);
// The statistics fields of a JSON object, each after a comma.
std::string StatisticsJson(const ColumnStatisticsRow& row);
// A number as the table shows it: six significant digits.
std::string Short(double number);

}  // namespace tarnwick_tool

#endif
