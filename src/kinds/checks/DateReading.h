// The date part of a date or time value: its day, month and year in any of the orders and
// spellings tables hold, checked against the calendar.
#ifndef TARNWICK_KINDS_DATEREADING_H
#define TARNWICK_KINDS_DATEREADING_H

#include <cstddef>

#include "kinds/checks/TimeTokens.h"
#include "kinds/checks/ValueReadings.h"

namespace tarnwick::kinds::timereading {

// Tokens [begin, end) as a date; its directives replace its numbers and words in the spelling.
// Numbers read either way round are read day first unless monthFirst; the days from
// 1970-01-01 go to days.
bool ReadDate(const Tokens& tokens, std::size_t begin, std::size_t end, bool monthFirst,
              TimeReading& reading, long long& days);

}  // namespace tarnwick::kinds::timereading

#endif
