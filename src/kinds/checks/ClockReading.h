// The time of day part of a date or time value, with its zone.
#ifndef TARNWICK_KINDS_CLOCKREADING_H
#define TARNWICK_KINDS_CLOCKREADING_H

#include <cstddef>
#include <string>

#include "kinds/checks/TimeTokens.h"
#include "kinds/checks/ValueReadings.h"

namespace tarnwick::kinds::timereading {

// A zone from token i on: "Z", "UTC", "GMT", or +HH, +HHMM, +HH:MM; its offset in seconds.
bool ReadZone(const Tokens& tokens, std::size_t i, std::string& spelling, double& offset);

// Tokens from begin to the end as a time of day: H:MM[:SS[.fff]], then "AM"/"PM" and a zone,
// each after an optional blank. The seconds of the day go to seconds, the zone's to offset.
bool ReadClock(const Tokens& tokens, std::size_t begin, TimeReading& reading, double& seconds,
               double& offset);

}  // namespace tarnwick::kinds::timereading

#endif
