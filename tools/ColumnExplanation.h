// Why a column got its kind (columns --explain): the kinds its header names, the kinds of its
// distinct values with their counts, and the values that disagree most with the column's kind.
#ifndef TARNWICK_TOOLS_COLUMNEXPLANATION_H
#define TARNWICK_TOOLS_COLUMNEXPLANATION_H

#include <cstdint>
#include <string>
#include <vector>

#include "ColumnsProfile.h"
#include "KindsCommands.h"
#include "KindsModel.h"

namespace tarnwick_tool {

// A distinct value of the column, classified.
struct DistinctValue {
    std::string value;
    std::uint64_t count = 0;
    int kind = TARNWICK_NO_KIND;  // its likeliest kind
    double kindConfidence = 0;
    double columnConfidence = 0;  // its confidence in the column's kind
};

// What the values of one kind add up to in a column.
struct KindTally {
    int kind = TARNWICK_NO_KIND;
    std::uint64_t distinct = 0;
    std::uint64_t values = 0;
};

// Why a column got its kind: the kinds of its distinct values, and those that disagree most
// (up to 10, lowest confidence in the column's kind first).
struct ColumnExplanation {
    std::vector<int> named;                  // the kinds its header names
    std::vector<KindTally> kinds;            // most values first
    std::vector<DistinctValue> disagreeing;  // lowest confidence in the column's kind first
};

// The explanation of a column, against its kind or, for a column of no kind, the kind that came
// closest; false when the library failed and wrote its message.
bool Explain(KindsModel& model, TarnwickColumn* column, const ColumnRow& row,
             ColumnExplanation& explanation);

// Writes the explanation of options.explain's column to standard output; the exit status.
int RunExplanation(KindsModel& model, Profile& profile, const ColumnsOptions& options);

}  // namespace tarnwick_tool

#endif
