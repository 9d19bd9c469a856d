/*
 * Reads numbers, dates and times from text, orders version strings and reduces values to a pattern
 * of character classes. ReadNumberValue tries a quick path, then rewrites the text with '.' as its
 * decimal mark for std::from_chars. ReadTimeValue cuts the value into tokens, finds the clock
 * among them and passes the parts to ReadDate, ReadClock and ReadZone. These append to one
 * spelling in the value's order, so they must run in that order, and their days, seconds and
 * offset are joined into one key. The tokens are views into the value, and no state is kept
 * between calls.
 */
#include "kinds/checks/ValueReadings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <vector>

#include "kinds/base/Text.h"

namespace tarnwick::kinds {

namespace {

constexpr std::string_view kGroupSeparators = ",._' ";

// Digits in groups of three after a first of one to three, joined by one separator.
bool ReadGroupedDigits(std::string_view whole, char& group, std::string& digits) {
    // Digits are appended as they are read, so after a false result the digits and group hold only
    // a part and the caller must drop them.
    group = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[i];
        if (IsDigit(c)) {
            digits.push_back(c);
            ++run;
            continue;
        }
        // The test runs at each separator and looks back at the run before it. A leading or
        // doubled separator has a run of 0 and fails, and "1'234,567" fails because the separator
        // changes.
        if (kGroupSeparators.find(c) == std::string_view::npos || (group != 0 && c != group) ||
            run == 0 || run > 3 || (group != 0 && run != 3)) {
            return false;
        }
        group = c;
        run = 0;
    }
    // This catches a short or long last group, as in "1,234,5", and a trailing separator, which
    // leaves the run at 0.
    return group == 0 || run == 3;
}

// The commonest spelling, a sign, up to 15 digits and at most one '.', read without a copy:
// both the digits and the power of ten are exact doubles, so their quotient is the correctly
// rounded value, as from_chars gives it.
bool ReadPlainNumber(std::string_view value, NumberReading& reading) {
    static constexpr double kPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                         1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    std::size_t i = !value.empty() && (value[0] == '-' || value[0] == '+') ? 1 : 0;
    std::uint64_t digits = 0;
    std::size_t count = 0;
    std::size_t fraction = 0;
    bool dot = false;
    for (; i < value.size(); ++i) {
        const char c = value[i];
        if (IsDigit(c)) {
            digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
            fraction += dot ? 1 : 0;
            // Fifteen digits stay below 2 to the power of 53, up to which a double holds whole
            // numbers exactly. Longer values are left to std::from_chars.
            if (++count > 15) {
                return false;
            }
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    // An empty value, a lone sign and a lone '.' end here with no digits.
    if (count == 0) {
        return false;
    }
    const double magnitude = static_cast<double>(digits) / kPowers[fraction];
    // The sign is applied to the double and not to the integer, so "-0" gives a negative zero.
    reading.value = !value.empty() && value[0] == '-' ? -magnitude : magnitude;
    reading.decimal = dot ? '.' : 0;
    reading.group = 0;
    return true;
}

}  // namespace

// The general path peels off the sign and the exponent, picks the decimal mark, checks the groups
// and builds a clean spelling. For "1 234,5e3" that is "1234.5e3", so the value is 1234500, the
// decimal ',' and the group a blank.
bool ReadNumberValue(std::string_view value, NumberReading& reading) {
    if (ReadPlainNumber(value, reading)) {
        return true;
    }
    std::string clean;
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        if (value.front() == '-') {
            clean.push_back('-');
        }
        value.remove_prefix(1);
    }
    std::string_view exponent;
    // The exponent is cut off before the marks are looked for, so that the count of digits after a
    // comma does not include it.
    const std::size_t e = value.find_first_of("eE");
    if (e != std::string_view::npos) {
        exponent = value.substr(e + 1);
        value = value.substr(0, e);
        const std::string_view digits =
            !exponent.empty() && (exponent[0] == '+' || exponent[0] == '-') ? exponent.substr(1)
                                                                            : exponent;
        if (!AllDigits(digits) || digits.size() > 4) {
            return false;
        }
    }
    const std::size_t dot = value.rfind('.');
    const std::size_t comma = value.rfind(',');
    std::size_t at = std::string_view::npos;
    // The last mark wins when both occur. In "1.234,567,890" that is the second comma, and the
    // mixed separators left before it then fail in ReadGroupedDigits.
    if (dot != std::string_view::npos && comma != std::string_view::npos) {
        at = std::max(dot, comma);
    } else if (dot != std::string_view::npos && value.find('.') == dot) {
        at = dot;
    } else if (comma != std::string_view::npos && value.find(',') == comma) {
        const std::string_view whole = value.substr(0, comma);
        // A single comma is ambiguous. It separates groups when exactly three digits follow and at
        // most three precede it, so "1,234" is 1234, while "1,23" is 1.23 and "1234,567" is
        // 1234.567.
        const bool groupsThousands =
            value.size() - comma - 1 == 3 && whole.size() <= 3 && AllDigits(whole);
        at = groupsThousands ? std::string_view::npos : comma;
    }
    const std::string_view whole = value.substr(0, at);
    const std::string_view fraction =
        at == std::string_view::npos ? std::string_view() : value.substr(at + 1);
    // One side of the decimal mark may be empty, as in ",5" or "5,", but not both.
    if ((whole.empty() && fraction.empty()) || (!fraction.empty() && !AllDigits(fraction))) {
        return false;
    }
    char group = 0;
    if (whole.empty()) {
        // The fraction has been checked for digits already, so what remains is the whole part, in
        // which the decimal mark may not serve as the group separator too.
        clean.push_back('0');
    } else if (!ReadGroupedDigits(whole, group, clean) ||
               (at != std::string_view::npos && group == value[at])) {
        return false;
    }
    clean.push_back('.');
    clean.append(fraction);
    if (!exponent.empty()) {
        clean.push_back('e');
        clean.append(exponent);
    }
    double number = 0;
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), number);
    // Overflow shows up as an error code, and leftover characters as an end before the end of
    // clean. Either one makes the value no number.
    if (error != std::errc() || end != clean.data() + clean.size() || !std::isfinite(number)) {
        return false;
    }
    // A decimal of 0 means that no decimal mark was found, and a group of 0 that the digits were
    // not grouped.
    reading.value = number;
    reading.decimal = at == std::string_view::npos ? 0 : value[at];
    reading.group = group;
    return true;
}

namespace {

// A run of digits, of ASCII letters, or one other byte.
struct Token {
    char type;  // 'd', 'l' or 'o'
    std::string_view text;
};

// The most tokens and runs of letters a date and time has ("Tue, 05 March 2024 10:00:00.250
// +02:00" has 21 and 2): a value with more is none, found before it is all read.
constexpr std::size_t kMostTokens = 24;
// Words beyond this count stop the cutting early, so ordinary prose is turned away after a few
// tokens.
constexpr std::size_t kMostWords = 4;

// At most kMostTokens tokens, kept where they are read: no allocation per value.
class Tokens {
  public:
    std::size_t size() const { return m_size; }
    const Token& operator[](std::size_t i) const { return m_tokens[i]; }
    void clear() { m_size = 0; }
    // There is no bounds check: the caller must keep the size below kMostTokens before it pushes.
    // Tokenize does so at the top of its loop.
    void push_back(const Token& token) { m_tokens[m_size++] = token; }

  private:
    // Only the first m_size elements hold tokens. clear resets the count alone and leaves old
    // elements in place.
    std::array<Token, kMostTokens> m_tokens;
    std::size_t m_size = 0;
};

bool Tokenize(std::string_view value, Tokens& tokens) {
    tokens.clear();
    std::size_t words = 0;
    std::size_t i = 0;
    while (i < value.size()) {
        if (tokens.size() == kMostTokens) {
            return false;
        }
        const std::size_t begin = i;
        // The first byte sets the type and the run goes on while bytes of that type follow. Other
        // bytes are never joined, so two blanks make two tokens, and a UTF-8 character beyond
        // ASCII makes one token per byte.
        const char type = IsDigit(value[i]) ? 'd' : IsAsciiLetter(value[i]) ? 'l' : 'o';
        ++i;
        while (type != 'o' && i < value.size() &&
               (type == 'd' ? IsDigit(value[i]) : IsAsciiLetter(value[i]))) {
            ++i;
        }
        tokens.push_back({type, value.substr(begin, i - begin)});
        if (type == 'l' && ++words > kMostWords) {
            return false;
        }
    }
    return true;
}

// The callers pass runs of digits, or slices of them, with at most four digits, so the result fits
// an int with ease.
int NumberOf(std::string_view digits) {
    int number = 0;
    ReadNumber(digits, number);
    return number;
}

// February is listed with 29 days, and the last line takes the 29th away in common years: 2000 is
// a leap year, 1900 is not. The month must be checked before it is used as an index.
bool IsValidDate(int year, int month, int day) {
    static constexpr int kLengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kLengths[month - 1]) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day < 29 || leap;
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day) {
    // The year is made to start in March, which puts the leap day at its end. January and February
    // thus belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // falls in era -1, with a yearOfEra of 399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // The fraction 153/5 gives the days before each month counted from March: 0 for March, 31 for
    // April, 61 for May.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era of 400 years has 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01.
    // For that date era is 4 and dayOfEra is 135080, which add up to 719468 and give 0.
    return era * 146097 + dayOfEra - 719468;
}

// The names are in lower case because NameOf compares them with a folded word, and their order
// gives the number of the month.
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> kDayNames = {
    "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};

// The index + 1 of a name in names, given in full or by its first three letters, in any
// case; the directive of that spelling goes to directive.
template <std::size_t N>
int NameOf(std::string_view word, const std::array<std::string_view, N>& names,
           const char* shortDirective, const char* longDirective, std::string_view& directive) {
    std::string folded;
    FoldCase(word, folded);
    for (std::size_t n = 0; n < N; ++n) {
        // "may" is both the full and the short name, and its length of three makes it the short
        // directive. Other lengths, such as "sept", match nothing.
        if (folded == names[n] || (folded.size() == 3 && names[n].substr(0, 3) == folded)) {
            directive = folded.size() == 3 ? shortDirective : longDirective;
            return static_cast<int>(n) + 1;
        }
    }
    return 0;
}

// Two digits are placed in 1950 to 2049: "49" gives 2049 and "50" gives 1950. Callers pass two or
// four digits.
int YearOf(std::string_view digits, std::string_view& directive) {
    const int year = NumberOf(digits);
    if (digits.size() == 2) {
        directive = "%y";
        return year + (year < 50 ? 2000 : 1900);
    }
    directive = "%Y";
    return year;
}

// Tokens [begin, end) as a date; its directives replace its numbers and words in the spelling.
bool ReadDate(const Tokens& tokens, std::size_t begin, std::size_t end, bool monthFirst,
              TimeReading& reading, long long& days) {
    // There is one slot per token. A slot left empty means that the token goes into the spelling
    // as it stands.
    std::vector<std::string_view> directives(end - begin);
    std::size_t i = begin;
    std::string_view directive;
    // A leading weekday is only recorded for the spelling. It is not compared with the weekday of
    // the date.
    if (i < end && tokens[i].type == 'l' &&
        NameOf(tokens[i].text, kDayNames, "%a", "%A", directive) != 0) {
        directives[i - begin] = directive;
        ++i;
    }
    std::vector<std::size_t> elements;
    for (; i < end; ++i) {
        // Numbers and words become elements, and separators are only checked for their kind. They
        // need not agree with each other, so "5/3-2024" is still taken apart.
        if (tokens[i].type != 'o') {
            elements.push_back(i);
        } else if (std::string_view(" -/.,").find(tokens[i].text[0]) == std::string_view::npos) {
            return false;
        }
    }
    int year = 0;
    int month = 0;
    int day = 0;
    const auto put = [&](std::size_t element, std::string_view text) {
        directives[element - begin] = text;
    };
    // Eight digits in one run are read as year, month and day, in that order.
    if (elements.size() == 1 && tokens[elements[0]].type == 'd' &&
        tokens[elements[0]].text.size() == 8) {
        const std::string_view digits = tokens[elements[0]].text;
        year = NumberOf(digits.substr(0, 4));
        month = NumberOf(digits.substr(4, 2));
        day = NumberOf(digits.substr(6, 2));
        put(elements[0], "%Y%m%d");
    } else if (elements.size() == 3) {
        // A value of 3 stands for no month name found, as the elements have the indices 0 to 2.
        std::size_t named = elements.size();
        for (std::size_t e = 0; e < 3; ++e) {
            if (tokens[elements[e]].type == 'l') {
                // The month is assigned inside the condition. A second word, or a word that names
                // no month, ends the reading.
                if (named != 3 || (month = NameOf(tokens[elements[e]].text, kMonthNames, "%b", "%B",
                                                  directive)) == 0) {
                    return false;
                }
                named = e;
                put(elements[e], directive);
            } else if (tokens[elements[e]].text.size() > 4) {
                return false;
            }
        }
        if (named != 3) {
            std::vector<std::size_t> numbers;
            for (std::size_t e = 0; e < 3; ++e) {
                if (e != named) {
                    numbers.push_back(elements[e]);
                }
            }
            // The year has four digits, else it comes last.
            const bool firstIsYear = tokens[numbers[0]].text.size() == 4;
            // In "24 March 10" neither number has four digits, so the last is the year 2010 and
            // the first is the day.
            const std::size_t yearAt = firstIsYear ? numbers[0] : numbers[1];
            const std::size_t dayAt = firstIsYear ? numbers[1] : numbers[0];
            if (tokens[dayAt].text.size() > 2 ||
                (tokens[yearAt].text.size() != 2 && tokens[yearAt].text.size() != 4)) {
                return false;
            }
            year = YearOf(tokens[yearAt].text, directive);
            put(yearAt, directive);
            day = NumberOf(tokens[dayAt].text);
            put(dayAt, "%d");
        } else {
            const std::string_view a = tokens[elements[0]].text;
            const std::string_view b = tokens[elements[1]].text;
            const std::string_view c = tokens[elements[2]].text;
            // A year of four digits in front settles the order, so neither monthFirst nor the
            // ambiguity flags come into play.
            if (a.size() == 4 && b.size() <= 2 && c.size() <= 2) {
                year = NumberOf(a);
                month = NumberOf(b);
                day = NumberOf(c);
                put(elements[0], "%Y");
                put(elements[1], "%m");
                put(elements[2], "%d");
            } else if (a.size() <= 2 && b.size() <= 2 && (c.size() == 2 || c.size() == 4)) {
                year = YearOf(c, directive);
                put(elements[2], directive);
                // Both orders are tried against the calendar. "25/03/2024" holds only with the day
                // first, "03/25/2024" only with the month first, and "05/03/2024" holds both ways
                // and is marked ambiguous.
                const bool dayFirst = IsValidDate(year, NumberOf(b), NumberOf(a));
                const bool monthFirstHolds = IsValidDate(year, NumberOf(a), NumberOf(b));
                reading.ambiguous = dayFirst && monthFirstHolds;
                reading.monthFirst = monthFirstHolds && !dayFirst;
                reading.dayFirst = dayFirst && !monthFirstHolds;
                // The caller's monthFirst decides only where both orders hold. Where neither does,
                // the month-first order is taken and the check of the date below refuses it.
                const bool readMonthFirst = !dayFirst || (monthFirst && monthFirstHolds);
                month = NumberOf(readMonthFirst ? a : b);
                day = NumberOf(readMonthFirst ? b : a);
                put(elements[0], readMonthFirst ? "%m" : "%d");
                put(elements[1], readMonthFirst ? "%d" : "%m");
            } else {
                return false;
            }
        }
    } else {
        return false;
    }
    if (!IsValidDate(year, month, day)) {
        return false;
    }
    // The spelling is appended to and not replaced, so the caller must start with an empty one. "5
    // March 2024" becomes "%d %B %Y", with unpadded set for its single digit.
    for (std::size_t t = begin; t < end; ++t) {
        const std::string_view directive = directives[t - begin];
        reading.spelling.append(directive.empty() ? tokens[t].text : directive);
        if ((directive == "%d" || directive == "%m") && tokens[t].text.size() == 1) {
            reading.unpadded = true;
        }
    }
    days = DaysFromCivil(year, month, day);
    reading.hasDate = true;
    return true;
}

bool IsTwoDigits(const Token& token) {
    return token.type == 'd' && token.text.size() == 2;
}

bool IsOther(const Tokens& tokens, std::size_t i, char c) {
    return i < tokens.size() && tokens[i].type == 'o' && tokens[i].text[0] == c;
}

// A zone from token i on: "Z", "UTC", "GMT", or +HH, +HHMM, +HH:MM; its offset in seconds.
bool ReadZone(const Tokens& tokens, std::size_t i, std::string& spelling, double& offset) {
    // The names are matched in upper case only and must be the last token. The offset is left
    // untouched, so callers set it to 0 beforehand.
    if (i + 1 == tokens.size() && tokens[i].type == 'l' &&
        (tokens[i].text == "Z" || tokens[i].text == "UTC" || tokens[i].text == "GMT")) {
        spelling.append(tokens[i].text);
        return true;
    }
    if (!IsOther(tokens, i, '+') && !IsOther(tokens, i, '-')) {
        return false;
    }
    const double sign = tokens[i].text[0] == '-' ? -1 : 1;
    if (i + 1 >= tokens.size() || tokens[i + 1].type != 'd') {
        return false;
    }
    const std::string_view digits = tokens[i + 1].text;
    int hours = 0;
    int minutes = 0;
    // Each form is tied to the number of tokens left, so nothing may follow the zone. "+02:00" is
    // four tokens from the sign on, while "+02" and "+0200" are two.
    if (digits.size() == 2 && i + 2 == tokens.size()) {
        hours = NumberOf(digits);
    } else if (digits.size() == 4 && i + 2 == tokens.size()) {
        hours = NumberOf(digits.substr(0, 2));
        minutes = NumberOf(digits.substr(2));
    } else if (digits.size() == 2 && i + 4 == tokens.size() && IsOther(tokens, i + 2, ':') &&
               IsTwoDigits(tokens[i + 3])) {
        hours = NumberOf(digits);
        minutes = NumberOf(tokens[i + 3].text);
    } else {
        return false;
    }
    if (hours > 14 || minutes > 59) {
        return false;
    }
    spelling.append("%z");
    // "-0330" gives -12600, and the callers subtract the offset to get to UTC, which here moves
    // the time later.
    offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

// Tokens from begin to the end as a time of day: H:MM[:SS[.fff]], then "AM"/"PM" and a zone,
// each after an optional blank. The seconds of the day go to seconds, the zone's to offset.
bool ReadClock(const Tokens& tokens, std::size_t begin, TimeReading& reading, double& seconds,
               double& offset) {
    // The caller must have made sure that begin is a number followed by a colon and two digits, as
    // the search for H:MM does. These three tokens are not checked again.
    std::size_t i = begin;
    const std::string_view hourDigits = tokens[i].text;
    int hours = NumberOf(hourDigits);
    reading.unpadded = reading.unpadded || hourDigits.size() == 1;
    const int minutes = NumberOf(tokens[i + 2].text);
    i += 3;
    double second = 0;
    bool hasSeconds = false;
    if (IsOther(tokens, i, ':') && i + 1 < tokens.size() && IsTwoDigits(tokens[i + 1])) {
        second = NumberOf(tokens[i + 1].text);
        hasSeconds = true;
        i += 2;
    }
    std::string_view fraction;
    // A fraction counts only after seconds. A run of more than nine digits is left unread, and
    // ReadZone then refuses the value at its mark.
    if (hasSeconds && (IsOther(tokens, i, '.') || IsOther(tokens, i, ',')) &&
        i + 1 < tokens.size() && tokens[i + 1].type == 'd' && tokens[i + 1].text.size() <= 9) {
        fraction = tokens[i + 1].text;
        double part = 0;
        std::from_chars(fraction.data(), fraction.data() + fraction.size(), part);
        // Dividing by the power of ten keeps leading zeros meaningful: ".050" is 50 / 1000, which
        // is 0.05.
        second += part / std::pow(10.0, static_cast<double>(fraction.size()));
        i += 2;
    }
    std::string rest;
    // The blank is passed over only if "AM" or "PM" follows. Otherwise i stays on it, and the
    // zone's part below handles it.
    std::size_t after = IsOther(tokens, i, ' ') ? i + 1 : i;
    bool half = false;
    if (after < tokens.size() && tokens[after].type == 'l') {
        std::string folded;
        FoldCase(tokens[after].text, folded);
        if (folded == "am" || folded == "pm") {
            if (hours < 1 || hours > 12) {
                return false;
            }
            // The remainder turns 12 into 0 before the half day is added, so 12 AM is 0, 12 PM is
            // 12 and 1 PM is 13.
            hours = hours % 12 + (folded == "pm" ? 12 : 0);
            rest.append(after > i ? " %p" : "%p");
            half = true;
            i = after + 1;
        }
    }
    // Whatever is left must be a zone that reaches the end of the tokens, otherwise the value is
    // no time.
    if (i < tokens.size()) {
        after = IsOther(tokens, i, ' ') ? i + 1 : i;
        if (after > i) {
            rest.push_back(' ');
        }
        if (!ReadZone(tokens, after, rest, offset)) {
            return false;
        }
    }
    // The bound of 61 lets a leap second with a fraction pass, such as 60.5.
    if (hours > 24 || minutes > 59 || second >= 61) {
        return false;
    }
    reading.spelling.append(half ? "%I:%M" : "%H:%M");
    if (hasSeconds) {
        reading.spelling.append(":%S");
    }
    if (!fraction.empty()) {
        // From begin on the tokens are the hour, a colon, the minutes, a colon, the seconds and
        // then the mark at index 5, so the '.' or ',' is kept as written.
        reading.spelling.push_back(tokens[begin + 5].text[0]);
        reading.spelling.append("%f");
    }
    reading.spelling.append(rest);
    seconds = hours * 3600.0 + minutes * 60.0 + second;
    reading.hasTime = true;
    return true;
}

// ISO 8601's basic form: "20000603T134714Z", "20000603T1347+0100".
bool ReadCompactDateTime(const Tokens& tokens, TimeReading& reading) {
    // The lengths tell this form apart: eight digits, a single "T", then four digits for HHMM or
    // six for HHMMSS.
    if (tokens.size() < 3 || tokens[0].type != 'd' || tokens[0].text.size() != 8 ||
        tokens[1].text != "T" || tokens[2].type != 'd' ||
        (tokens[2].text.size() != 4 && tokens[2].text.size() != 6)) {
        return false;
    }
    long long days = 0;
    if (!ReadDate(tokens, 0, 1, false, reading, days)) {
        return false;
    }
    const std::string_view clock = tokens[2].text;
    const int hours = NumberOf(clock.substr(0, 2));
    const int minutes = NumberOf(clock.substr(2, 2));
    const int seconds = clock.size() == 6 ? NumberOf(clock.substr(4, 2)) : 0;
    if (hours > 24 || minutes > 59 || seconds > 60) {
        return false;
    }
    reading.spelling.append(clock.size() == 6 ? "T%H%M%S" : "T%H%M");
    double offset = 0;
    if (tokens.size() > 3 && !ReadZone(tokens, 3, reading.spelling, offset)) {
        return false;
    }
    // The date is widened to double before it is multiplied, and the clock is added in seconds.
    // Taking off the offset makes values from different zones comparable.
    reading.key =
        static_cast<double>(days) * 86400 + hours * 3600 + minutes * 60 + seconds - offset;
    reading.hasTime = true;
    return true;
}

}  // namespace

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
    // The compact reading can fail after its date has been read, so its spelling and flags are
    // cleared before the next try.
    reading = TimeReading();
    // The clock starts at the first H:MM.
    std::size_t clock = tokens.size();
    // Two tokens after i must exist for H:MM. If none match, clock stays at the number of tokens,
    // which the code below takes as a date alone.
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
    if (clock > 0) {
        // The date ends at a "T", a blank or, as servers' logs write it, a colon.
        const Token& between = tokens[clock - 1];
        // A date needs at least one token before the separating one, so a clock at index 1 fails.
        // The separator is held back from ReadDate, which would refuse a "T" or a colon.
        if (clock < 2 || !(between.text == "T" || between.text == " " || between.text == ":") ||
            !ReadDate(tokens, 0, clock - 1, monthFirst, reading, days)) {
            return false;
        }
        reading.spelling.append(between.text);
    }
    if (!ReadClock(tokens, clock, reading, seconds, offset)) {
        return false;
    }
    // A reading without a date has days at 0, so its key is the seconds since midnight in the
    // clock's own zone.
    reading.key = static_cast<double>(days) * 86400 + seconds - (reading.hasDate ? offset : 0);
    return true;
}

// Both strings are walked in step, in runs of digits and runs of other bytes. The first run that
// differs decides, and only the sign of the result has a meaning.
int CompareVersions(std::string_view a, std::string_view b) {
    const auto withoutV = [](std::string_view text) {
        // A leading "v" is dropped only before a digit, so "v1.2" equals "1.2" while a word such
        // as "vista" keeps its letter.
        return text.size() > 1 && (text[0] == 'v' || text[0] == 'V') && IsDigit(text[1])
                   ? text.substr(1)
                   : text;
    };
    a = withoutV(a);
    b = withoutV(b);
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digits = IsDigit(a[i]);
        // Where one string has a digit and the other does not, the one with the digit counts as
        // greater.
        if (digits != IsDigit(b[j])) {
            return digits ? 1 : -1;
        }
        std::size_t endA = i;
        std::size_t endB = j;
        while (endA < a.size() && IsDigit(a[endA]) == digits) {
            ++endA;
        }
        while (endB < b.size() && IsDigit(b[endB]) == digits) {
            ++endB;
        }
        std::string_view runA = a.substr(i, endA - i);
        std::string_view runB = b.substr(j, endB - j);
        if (digits) {
            // Leading zeros are dropped down to the last digit, so "1.01" and "1.1" compare as
            // equal and "00" still leaves a "0".
            while (runA.size() > 1 && runA[0] == '0') {
                runA.remove_prefix(1);
            }
            while (runB.size() > 1 && runB[0] == '0') {
                runB.remove_prefix(1);
            }
            // Without leading zeros the longer number is the greater, so "1.10" comes after "1.9".
            // Numbers are never converted, and so a long run cannot overflow.
            if (runA.size() != runB.size()) {
                return runA.size() < runB.size() ? -1 : 1;
            }
        }
        const int order = runA.compare(runB);
        if (order != 0) {
            return order;
        }
        i = endA;
        j = endB;
    }
    // All runs so far were equal, so the string with something left is the greater: "1.2.1" comes
    // after "1.2".
    return (i < a.size()) - (j < b.size());
}

// At most kShapeLength + 3 bytes are written, for which the caller must provide room. No
// terminating zero is added, so the returned length is the only mark of the end.
std::size_t ShapeOf(std::string_view value, char* shape) {
    std::size_t length = 0;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        // Continuation bytes of UTF-8 are passed over, so a character of several bytes counts once
        // and gives one 'a'.
        if ((c & 0xC0) == 0x80) {
            continue;
        }
        // The dots are added only when a character beyond the limit turns up, so a value of
        // exactly kShapeLength characters is kept whole.
        if (characters++ == kShapeLength) {
            shape[length++] = '.';
            shape[length++] = '.';
            shape[length++] = '.';
            return length;
        }
        if (c >= 0x80 || IsLower(static_cast<char>(c))) {
            shape[length++] = 'a';
        } else if (IsUpper(static_cast<char>(c))) {
            shape[length++] = 'A';
        } else if (IsDigit(static_cast<char>(c))) {
            shape[length++] = '9';
        } else {
            // Other ASCII bytes stay as they are, so that "Ab-12" becomes "Aa-99".
            shape[length++] = static_cast<char>(c);
        }
    }
    return length;
}

void ShapeOf(std::string_view value, std::string& shape) {
    char buffer[kShapeSize];
    // The length is passed to assign because the buffer has no terminating zero.
    shape.assign(buffer, ShapeOf(value, buffer));
}

}  // namespace tarnwick::kinds
