// What the statistics of a column read in a value beyond its bytes: a number with its
// separators, a point in time with its spelling, a version's order and a value's shape.
#ifndef TARNWICK_KINDS_VALUEREADINGS_H
#define TARNWICK_KINDS_VALUEREADINGS_H

#include <string>
#include <string_view>

namespace tarnwick::kinds {

struct NumberReading {
    double value = 0;
    // The decimal separator and the separator of thousands met, 0 for none.
    char decimal = 0;
    char group = 0;
};

// A number as tables write it: a sign, digits grouped by ',', '.', '_', '\'' or a blank, a
// fraction after '.' or ',' (a comma with three digits after a short whole part groups
// thousands, as the decimal check reads it) and an exponent.
bool ReadNumberValue(std::string_view value, NumberReading& reading);

struct TimeReading {
    // Seconds from 1970-01-01 for a date or a date with a time (its zone applied), seconds of
    // the day for a time alone.
    double key = 0;
    // The spelling in strftime's directives ("%d/%m/%Y", "%Y-%m-%dT%H:%M:%S%z"; %f for a
    // fraction of a second).
    std::string spelling;
    bool hasDate = false;
    bool hasTime = false;
    // Day and month could be read either way round ("03/04/2024").
    bool ambiguous = false;
    // Only the month first reading holds ("04/13/2024"), or only the day first ("13/04/2024").
    bool monthFirst = false;
    bool dayFirst = false;
    // A day, month or hour of one digit where the directive's own form has two ("5/3/2024").
    bool unpadded = false;
};

// A date, a time of day or both, in the spellings tables commonly hold. Numbers read either
// way round are read day first unless monthFirst.
bool ReadTimeValue(std::string_view value, bool monthFirst, TimeReading& reading);

// Negative, 0 or positive as a comes before, with or after b in version order: runs of digits
// by their number, other runs by their bytes, a leading 'v' left out.
int CompareVersions(std::string_view a, std::string_view b);

// The value's shape: 'A' for an ASCII capital, 'a' for another letter (any non-ASCII
// character), '9' for a digit, other characters as they are; at most kShapeLength characters,
// then "...".
constexpr std::size_t kShapeLength = 40;
void ShapeOf(std::string_view value, std::string& shape);
// The same into a buffer of kShapeSize bytes; its length.
constexpr std::size_t kShapeSize = kShapeLength + 3;
std::size_t ShapeOf(std::string_view value, char* shape);

}  // namespace tarnwick::kinds

#endif
