// The one failure of the CSV reader and of the sources it reads: a message for the host.
#ifndef TARNWICK_KINDS_CSVERROR_H
#define TARNWICK_KINDS_CSVERROR_H

#include <stdexcept>

namespace tarnwick::kinds {

// "Cannot open file: <path> (<reason>)", "Cannot read file: <path>",
// "A quote or a line break cannot be the delimiter of <path>" for such a delimiter given, or
// "Record <r> (line <n>) of <path> is longer than <maximumRecord> bytes", r counting the
// header, with ": its quote opened at line <m> is not closed" when a quoted field is open.
class CsvError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tarnwick::kinds

#endif
