// What the columns command notes beside its columns: what the reading met beyond plain rows,
// and a delimiter given that leaves one column.
#ifndef TARNWICK_TOOLS_COLUMNSNOTES_H
#define TARNWICK_TOOLS_COLUMNSNOTES_H

#include <cstdint>
#include <string>
#include <vector>

#include "ColumnsProfile.h"

namespace tarnwick_tool {

// What the reading met beyond plain rows, as one sentence; empty when it met nothing. capped:
// the indexes of the columns that met more distinct values than they keep.
std::string ReadingNote(const TarnwickCsvFigures& figures, const TarnwickCsvInput& input,
                        std::uint64_t cutRecords, const std::vector<int>& capped);

// A delimiter given that left one column where another splits the rows; empty otherwise.
std::string DelimiterNote(const TarnwickCsvFigures& figures, const TarnwickCsvInput& input);

// The notes of a profile whose rows were read by EachRow: what the reading met, the delimiter.
std::vector<std::string> ProfileNotes(const Profile& profile);

// The notes that are not empty: after the table on standard output ("Note: ...."), or on
// standard error ("tarnwick: note: ...") with the other formats.
void WriteNotes(const std::vector<std::string>& notes, bool table);

}  // namespace tarnwick_tool

#endif
