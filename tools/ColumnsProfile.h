// A CSV file profiled for the columns command, through the kinds library: each column's
// figures and examples, read once.
#ifndef TARNWICK_TOOLS_COLUMNSPROFILE_H
#define TARNWICK_TOOLS_COLUMNSPROFILE_H

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "KindsCommands.h"
#include "KindsModel.h"

namespace tarnwick_tool {

// The delimiter as the command line spells it: one character, or \t or tab for a tab.
bool ParseDelimiter(const std::string& text, char& delimiter);

// A column's statistics beside its kind, copied out of the library.
struct ColumnStatisticsRow {
    TarnwickColumnStats stats{};
    bool hasRange = false;
    std::string minimum;
    std::string maximum;
    // Each list of TARNWICK_LIST_*: texts with their counts.
    std::vector<std::pair<std::string, std::uint64_t>> lists[TARNWICK_LISTS];
};

// A column of the profile with everything the outputs show of it.
struct ColumnRow {
    int index = 0;
    std::string header;
    TarnwickColumnSummary summary{};
    // The kind the column was weighed for, the probability of it, what counted against it.
    int closest = TARNWICK_NO_KIND;
    double closestProbability = 0;
    unsigned against = 0;
    std::vector<std::string> examples;
    ColumnStatisticsRow statistics;
};

// The statistics of a column, its values ordered as values of kind; false when the library
// failed and wrote its message.
bool ReadStatistics(TarnwickColumn* column, int kind, ColumnStatisticsRow& row);

class Profile {
  public:
    Profile() = default;
    ~Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The file profiled; false when the library failed and wrote its message. ReadRows then
    // holds every column's row, or ReadRow gives one at a time (a wide table's figures need not
    // all be held at once).
    bool Read(KindsModel& model, const ColumnsOptions& options);
    bool ReadRows();
    int Columns() const { return m_columns; }
    bool ReadRow(int i, ColumnRow& row);
    // Each column's row in turn, read once, handed to take and let go; false when the library
    // failed and wrote its message, or take returned false. Keeps the indexes of the columns
    // that met more distinct values than they keep (Capped).
    bool EachRow(const std::function<bool(const ColumnRow&)>& take);
    const std::vector<int>& Capped() const { return m_capped; }
    const std::vector<ColumnRow>& Rows() const { return m_rows; }
    const TarnwickCsvFigures& Figures() const { return m_figures; }
    const TarnwickCsvInput& Input() const { return m_input; }
    // Records cut to the memory's share of one.
    std::uint64_t CutRecords() const { return m_cutRecords; }
    // The accumulator of column i, which the profile owns; null when the library failed.
    TarnwickColumn* Column(int i);
    // The columns' Table Schema, and what of a schema no longer holds for them; false when the
    // library failed and wrote its message.
    bool Schema(std::string& schema);
    bool Check(const std::string& schema, std::vector<std::string>& failures);

  private:
    TarnwickProfile* m_profile = nullptr;
    int m_columns = 0;
    TarnwickCsvFigures m_figures{};
    TarnwickCsvInput m_input{};
    std::uint64_t m_cutRecords = 0;
    std::vector<ColumnRow> m_rows;
    std::vector<int> m_capped;
};

}  // namespace tarnwick_tool

#endif
