// The reading of a date from the tokens of a value.
#include "kinds/checks/DateReading.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/base/Text.h"

namespace tarnwick::kinds::timereading {

namespace {

// Turns a run of tokens into a day count and, alongside it, a pattern of date directives such as
// "%d/%m/%Y". ReadDate sets a leading weekday aside, collects the remaining numbers and words, and
// picks a layout from their count and lengths: eight digits, a named month with two numbers, or
// three numbers. IsValidDate serves twice, first to settle which of two numbers is the month, then
// as the final gate for every layout. The spelling, the day count and hasDate are written only
// past that gate, so a failed call leaves them untouched.
bool IsValidDate(int year, int month, int day) {
    static constexpr int kLengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested first because it indexes kLengths. February counts as 29 days here, and
    // the leap rule below settles the 29th.
    if (month < 1 || month > 12 || day < 1 || day > kLengths[month - 1]) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day < 29 || leap;
}

// Days from 1970-01-01 of a date of the proleptic Gregorian calendar.
long long DaysFromCivil(long long year, int month, int day) {
    // Years are counted from March, so a leap day falls at the end of its year and shifts no later
    // month.
    year -= month <= 2 ? 1 : 0;
    // Division truncates toward zero, so negative years are moved down first: January of year 0
    // becomes year -1, which must land in era -1 with yearOfEra 399.
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    // Months run from March = 0 to February = 11, and the fraction gives the days before each:
    // April (153 + 2) / 5 = 31, May (306 + 2) / 5 = 61.
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years hold 146097 days, and 719468 is the count from 0000-03-01 to 1970-01-01, which
    // therefore yields 0.
    return era * 146097 + dayOfEra - 719468;
}

// The order matters: NameOf returns the position plus one as the month's number.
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
        if (folded == names[n] || (folded.size() == 3 && names[n].substr(0, 3) == folded)) {
            // "may" is both a full name and a three-letter one; the length test gives it the short
            // directive.
            directive = folded.size() == 3 ? shortDirective : longDirective;
            return static_cast<int>(n) + 1;
        }
    }
    return 0;
}

// Two digits pivot at 50: "49" is 2049 and "50" is 1950. Callers admit only two or four digits.
int YearOf(std::string_view digits, std::string_view& directive) {
    const int year = NumberOf(digits);
    if (digits.size() == 2) {
        directive = "%y";
        return year + (year < 50 ? 2000 : 1900);
    }
    directive = "%Y";
    return year;
}

}  // namespace

bool ReadDate(const Tokens& tokens, std::size_t begin, std::size_t end, bool monthFirst,
              TimeReading& reading, long long& days) {
    // One slot per token, so begin must not exceed end. A slot left empty means the token is
    // copied as it stands.
    std::vector<std::string_view> directives(end - begin);
    std::size_t i = begin;
    std::string_view directive;
    if (i < end && tokens[i].type == 'l' &&
        NameOf(tokens[i].text, kDayNames, "%a", "%A", directive) != 0) {
        directives[i - begin] = directive;
        ++i;
    }
    std::vector<std::size_t> elements;
    for (; i < end; ++i) {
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
    if (elements.size() == 1 && tokens[elements[0]].type == 'd' &&
        tokens[elements[0]].text.size() == 8) {
        const std::string_view digits = tokens[elements[0]].text;
        year = NumberOf(digits.substr(0, 4));
        month = NumberOf(digits.substr(4, 2));
        day = NumberOf(digits.substr(6, 2));
        put(elements[0], "%Y%m%d");
    } else if (elements.size() == 3) {
        // The value 3 means no month name found yet, so a second word fails the test below.
        std::size_t named = elements.size();
        for (std::size_t e = 0; e < 3; ++e) {
            if (tokens[elements[e]].type == 'l') {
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
            // The month's own place is irrelevant: "5 Mar 24" and "Mar 5 24" both leave 5 and 24,
            // the year last.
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
            if (a.size() == 4 && b.size() <= 2 && c.size() <= 2) {
                year = NumberOf(a);
                month = NumberOf(b);
                day = NumberOf(c);
                put(elements[0], "%Y");
                put(elements[1], "%m");
                put(elements[2], "%d");
            } else if (a.size() <= 2 && b.size() <= 2 && (c.size() == 2 || c.size() == 4)) {
                // The year is resolved before the order is tried, since 29/02 holds only in a leap
                // year.
                year = YearOf(c, directive);
                put(elements[2], directive);
                // 13/05/2024 holds only day first and 05/13/2024 only month first, while
                // 05/03/2024 holds both ways and is marked ambiguous.
                const bool dayFirst = IsValidDate(year, NumberOf(b), NumberOf(a));
                const bool monthFirstHolds = IsValidDate(year, NumberOf(a), NumberOf(b));
                reading.ambiguous = dayFirst && monthFirstHolds;
                reading.monthFirst = monthFirstHolds && !dayFirst;
                reading.dayFirst = dayFirst && !monthFirstHolds;
                // The caller's preference counts only when both orders hold. If neither does,
                // month first is taken and the check below rejects it.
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
    for (std::size_t t = begin; t < end; ++t) {
        const std::string_view directive = directives[t - begin];
        // "Tue, 5 March 2024" becomes "%a, %d %B %Y". Appending keeps whatever the spelling
        // already holds.
        reading.spelling.append(directive.empty() ? tokens[t].text : directive);
        if ((directive == "%d" || directive == "%m") && tokens[t].text.size() == 1) {
            reading.unpadded = true;
        }
    }
    days = DaysFromCivil(year, month, day);
    reading.hasDate = true;
    return true;
}

}  // namespace tarnwick::kinds::timereading
