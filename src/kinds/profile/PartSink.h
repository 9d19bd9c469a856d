// What a threaded reading adds the parts of its input to: the profile's columns, as a reader's
// sink for what is read on the reading thread, and part by part for what the threads read.
#ifndef TARNWICK_KINDS_PARTSINK_H
#define TARNWICK_KINDS_PARTSINK_H

#include <cstddef>

#include "kinds/column/Column.h"
#include "kinds/csv/CsvReader.h"

namespace tarnwick::kinds {

class PartRows;
class ProfileChunk;

class PartSink : public CsvSink {
  public:
    // The columns so far.
    virtual std::size_t Size() const = 0;
    // The memory each column's kept values and statistics may take, once the first part set it.
    virtual std::size_t ColumnShare() const = 0;
    virtual Column& ColumnAt(std::size_t i) = 0;
    // A part profiled on its own, after the rows before it.
    virtual void AddChunk(const ProfileChunk& chunk) = 0;
    // ... in steps: the part's header, width and rows, then each column's values, so that the
    // columns take the parts on several threads, each column in the input's order (and none
    // while a part widens the sink).
    virtual void BeginChunk(const ProfileChunk& chunk) = 0;
    virtual void MergeColumn(std::size_t column, const ProfileChunk& chunk) = 0;
    // A part kept as rows (a table too wide to count a part per column): its width and rows,
    // then the values of columns begin to end, each group of columns on a thread of its own.
    virtual void BeginRows(const PartRows& rows) = 0;
    virtual void MergeRows(std::size_t begin, std::size_t end, const PartRows& rows) = 0;
};

}  // namespace tarnwick::kinds

#endif
