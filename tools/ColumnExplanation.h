// Why a column got its kind (columns --explain): the kinds its header names, the kinds of its
// distinct values with their counts, and the values that disagree most with the column's kind.
#ifndef TARNWICK_TOOLS_COLUMNEXPLANATION_H
#define TARNWICK_TOOLS_COLUMNEXPLANATION_H

#include "ColumnsProfile.h"
#include "KindsCommands.h"
#include "KindsModel.h"

namespace tarnwick_tool {

// Writes the explanation of options.explain's column to standard output; the exit status.
int RunExplanation(KindsModel& model, Profile& profile, const ColumnsOptions& options);

}  // namespace tarnwick_tool

#endif
