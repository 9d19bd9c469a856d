// The columns command's report to look at (--format html): one self-contained page, with no
// network and no script from elsewhere, one card per column with its kind, confidence and
// runners-up, its statistics, a chart of its top values or a histogram of its numbers and
// times, and the values that disagree with its kind.
#ifndef TARNWICK_TOOLS_COLUMNSREPORT_H
#define TARNWICK_TOOLS_COLUMNSREPORT_H

#include <ostream>
#include <string>
#include <vector>

#include "ColumnsProfile.h"
#include "KindsCommands.h"
#include "KindsModel.h"

namespace tarnwick_tool {

// The page, written to out, what the reading met (ProfileNotes) in its header; false when the
// library failed and wrote its message (before any of the page is written). Each column's card
// is made as its row is read, so that a wide table's figures are never all held.
bool ReportPage(KindsModel& model, Profile& profile, const ColumnsOptions& options,
                std::ostream& out);

}  // namespace tarnwick_tool

#endif
