// The reading of a date, a time of day or both: the value's tokens, its compact form or its
// date and clock found among them.
#include "kinds/checks/ClockReading.h"
#include "kinds/checks/DateReading.h"
#include "kinds/checks/TimeTokens.h"
#include "kinds/checks/ValueReadings.h"

namespace tarnwick::kinds {

namespace {

using timereading::IsOther;
using timereading::IsTwoDigits;
using timereading::NumberOf;
using timereading::ReadClock;
using timereading::ReadDate;
using timereading::ReadZone;
using timereading::Token;
using timereading::Tokenize;
using timereading::Tokens;

// ISO 8601's basic form: "20000603T134714Z", "20000603T1347+0100".
bool ReadCompactDateTime(const Tokens& tokens, TimeReading& reading) {
    if (tokens.size() < 3 || tokens[0].type != 'd' || tokens[0].text.size() != 8 ||
        tokens[1].text != "T" || tokens[2].type != 'd' ||
        (tokens[2].text.size() != 4 && tokens[2].text.size() != 6)) {
        return false;
    }
    long long days = 0;
    // Only the first token is passed, so ReadDate takes its branch for eight digits, where the
    // order is fixed and monthFirst has no effect.
    if (!ReadDate(tokens, 0, 1, false, reading, days)) {
        return false;
    }
    const std::string_view clock = tokens[2].text;
    const int hours = NumberOf(clock.substr(0, 2));
    const int minutes = NumberOf(clock.substr(2, 2));
    const int seconds = clock.size() == 6 ? NumberOf(clock.substr(4, 2)) : 0;
    // A second of 60 is let through for leap seconds.
    if (hours > 24 || minutes > 59 || seconds > 60) {
        return false;
    }
    reading.spelling.append(clock.size() == 6 ? "T%H%M%S" : "T%H%M");
    double offset = 0;
    // ReadZone must come after the clock's directives are appended, because it adds its own to the
    // end of the same spelling.
    if (tokens.size() > 3 && !ReadZone(tokens, 3, reading.spelling, offset)) {
        return false;
    }
    // The key counts seconds from 1970-01-01 in UTC. For "20000603T1347+0100" the offset is 3600,
    // so the key is that of 12:47 UTC.
    reading.key =
        static_cast<double>(days) * 86400 + hours * 3600 + minutes * 60 + seconds - offset;
    reading.hasTime = true;
    return true;
}

// C's asctime and certificates put the clock between the day and the year ("May  5 09:37:37
// 2011 GMT"): clock is the clock's first token, after a blank.
bool ReadClockInsideDate(const Tokens& tokens, std::size_t clock, bool monthFirst,
                         TimeReading& reading) {
    // The clock reaches to the next blank. In the example above it starts at token 5 and end is
    // 10, so the year is token 11 and the zone token 13.
    std::size_t end = clock;
    while (end < tokens.size() && !IsOther(tokens, end, ' ')) {
        ++end;
    }
    const std::size_t year = end + 1;
    // The year must have four digits and be the last token, or be followed by a blank and at least
    // one more token for the zone.
    if (clock < 2 || year >= tokens.size() || tokens[year].type != 'd' ||
        tokens[year].text.size() != 4 ||
        (year + 1 < tokens.size() &&
         (!IsOther(tokens, year + 1, ' ') || year + 2 >= tokens.size()))) {
        return false;
    }
    // The date is put together again without the clock, as "May  5 2011", so that ReadDate can
    // read it as an ordinary date.
    Tokens date;
    for (std::size_t i = 0; i + 1 < clock; ++i) {
        date.push_back(tokens[i]);
    }
    date.push_back(tokens[clock - 1]);
    date.push_back(tokens[year]);
    long long days = 0;
    // The ending " %Y" shows that a blank stood before the clock and that the last number was
    // taken as the year. Only then can it be cut off and put back behind the clock.
    if (!ReadDate(date, 0, date.size(), monthFirst, reading, days) || reading.spelling.size() < 3 ||
        reading.spelling.compare(reading.spelling.size() - 3, 3, " %Y") != 0) {
        return false;
    }
    reading.spelling.resize(reading.spelling.size() - 3);
    reading.spelling.push_back(' ');
    // ReadClock reads to the end of the tokens it gets, so it needs a copy that stops before the
    // year.
    Tokens time;
    for (std::size_t i = clock; i < end; ++i) {
        time.push_back(tokens[i]);
    }
    double seconds = 0;
    double offset = 0;
    if (!ReadClock(time, 0, reading, seconds, offset)) {
        return false;
    }
    reading.spelling.append(" %Y");
    if (year + 1 < tokens.size()) {
        reading.spelling.push_back(' ');
        if (!ReadZone(tokens, year + 2, reading.spelling, offset)) {
            return false;
        }
    }
    reading.key = static_cast<double>(days) * 86400 + seconds - offset;
    return true;
}

}  // namespace

// Three layouts are tried in turn: the compact form, a clock inside the date, and a date followed
// by a clock. Each try starts from a fresh reading, as a failed one can leave directives and flags
// behind.
bool ReadTimeValue(std::string_view value, bool monthFirst, TimeReading& reading) {
    reading = TimeReading();
    if (value.size() < 4 || value.size() > 48) {
        return false;
    }
    Tokens tokens;
    if (!Tokenize(value, tokens)) {
        return false;
    }
    if (ReadCompactDateTime(tokens, reading)) {
        return true;
    }
    reading = TimeReading();
    // The clock starts at the first H:MM.
    std::size_t clock = tokens.size();
    // The search stops at the first match, since in "10:20:30" the pair 20:30 would match too. The
    // limit of two digits keeps the year in "06/Mar/2024:10:00:00" from being taken as the hour.
    for (std::size_t i = 0; i + 2 < tokens.size(); ++i) {
        if (tokens[i].type == 'd' && tokens[i].text.size() <= 2 && IsOther(tokens, i + 1, ':') &&
            IsTwoDigits(tokens[i + 2])) {
            clock = i;
            break;
        }
    }
    long long days = 0;
    double seconds = 0;
    double offset = 0;
    if (clock == tokens.size()) {
        if (!ReadDate(tokens, 0, tokens.size(), monthFirst, reading, days)) {
            return false;
        }
        reading.key = static_cast<double>(days) * 86400;
        return true;
    }
    if (clock > 0 && ReadClockInsideDate(tokens, clock, monthFirst, reading)) {
        return true;
    }
    reading = TimeReading();
    if (clock > 0) {
        // The date ends at a "T", a blank or, as servers' logs write it, a colon.
        const Token& between = tokens[clock - 1];
        if (clock < 2 || !(between.text == "T" || between.text == " " || between.text == ":") ||
            !ReadDate(tokens, 0, clock - 1, monthFirst, reading, days)) {
            return false;
        }
        // ReadDate stopped before this token, so its text is added here to keep the spelling
        // complete.
        reading.spelling.append(between.text);
    }
    if (!ReadClock(tokens, clock, reading, seconds, offset)) {
        return false;
    }
    // Without a date the key is the time of day as written, and the zone's offset is left out.
    reading.key = static_cast<double>(days) * 86400 + seconds - (reading.hasDate ? offset : 0);
    return true;
}

}  // namespace tarnwick::kinds
