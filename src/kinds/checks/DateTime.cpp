// Dates, times of day and both together, in the spellings that tables commonly hold.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"

namespace tarnwick::kinds {

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                      "jul", "aug", "sep", "oct", "nov", "dec"};
constexpr std::array<std::string_view, 12> kMonthNames = {
    "january", "february", "march",     "april",   "may",      "june",
    "july",    "august",   "september", "october", "november", "december"};
constexpr std::array<std::string_view, 7> kDays = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

// What a byte adds to a date's counts: 1 in the digits' field, the letters' (bit 16) or the
// separators' (bit 32).
constexpr std::array<std::uint64_t, 256> DateByteCounts() {
    std::array<std::uint64_t, 256> counts{};
    for (int c = 0; c < 256; ++c) {
        std::uint64_t count = 0;
        if (c >= '0' && c <= '9') {
            count = 1;
        } else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            count = std::uint64_t{1} << 16;
        } else if (c == '-' || c == '/' || c == '.') {
            count = std::uint64_t{1} << 32;
        }
        counts[static_cast<std::size_t>(c)] = count;
    }
    return counts;
}

constexpr std::array<std::uint64_t, 256> kDateByteCount = DateByteCounts();

bool IsValidDay(int year, int month, int day) {
    static constexpr int kLengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12 || day < 1 || day > kLengths[month - 1]) {
        return false;
    }
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month != 2 || day < 29 || leap;
}

// A month by name (full, three letters, three letters and a dot, any case): 1 to 12, else 0.
int MonthOf(std::string_view word) {
    if (!word.empty() && word.back() == '.') {
        word.remove_suffix(1);
    }
    // No name is longer than "september".
    char bytes[9];
    if (word.size() > sizeof bytes) {
        return 0;
    }
    if (word.size() < 3) {
        return 0;
    }
    FoldCase(word, bytes);
    const std::string_view folded(bytes, word.size());
    // Every name of a month starts with its three letters, which no two months share: only
    // the month of the first three can match.
    for (std::size_t m = 0; m < kMonths.size(); ++m) {
        const std::string_view start = kMonths[m];
        if (bytes[0] != start[0] || bytes[1] != start[1] || bytes[2] != start[2]) {
            continue;
        }
        return folded == kMonths[m] || folded == kMonthNames[m] || (m == 8 && folded == "sept")
                   ? static_cast<int>(m) + 1
                   : 0;
    }
    return 0;
}

bool IsDayName(std::string_view word) {
    std::string folded;
    FoldCase(word, folded);
    return folded.size() >= 3 &&
           std::find(kDays.begin(), kDays.end(), std::string_view(folded).substr(0, 3)) !=
               kDays.end() &&
           folded.size() <= 9;
}

// A day of the month with an optional English suffix ("5th").
bool ReadDay(std::string_view word, int& day) {
    static constexpr std::string_view kSuffixes[] = {"st", "nd", "rd", "th"};
    for (std::string_view suffix : kSuffixes) {
        if (word.size() > 2 && word.substr(word.size() - 2) == suffix) {
            word.remove_suffix(2);
            break;
        }
    }
    return word.size() <= 2 && ReadNumber(word, day) && day >= 1 && day <= 31;
}

bool ReadYear(std::string_view word, int& year) {
    if (word.size() == 2 && ReadNumber(word, year)) {
        year += year < 50 ? 2000 : 1900;
        return true;
    }
    return word.size() == 4 && ReadNumber(word, year) && year >= 1000;
}

// Three numbers with one separator: year first (4 digits), or day and month first in
// either order with a year of 2 or 4 digits last.
bool IsNumericDate(std::string_view value) {
    std::size_t hyphens = 0;
    std::size_t slashes = 0;
    std::size_t dots = 0;
    for (char c : value) {
        hyphens += c == '-' ? 1 : 0;
        slashes += c == '/' ? 1 : 0;
        dots += c == '.' ? 1 : 0;
    }
    for (const auto& [separator, count] :
         {std::pair<char, std::size_t>{'-', hyphens}, {'/', slashes}, {'.', dots}}) {
        if (count != 2) {
            continue;  // not three parts
        }
        static thread_local std::vector<std::string_view> parts;
        SplitAt(value, separator, parts);
        int a = 0;
        int b = 0;
        int c = 0;
        if (!ReadNumber(parts[0], a) || !ReadNumber(parts[1], b) || !ReadNumber(parts[2], c) ||
            parts[1].size() > 2) {
            return false;
        }
        if (parts[0].size() == 4) {
            return parts[2].size() <= 2 && IsValidDay(a, b, c);
        }
        int year = 0;
        if (parts[0].size() > 2 || !ReadYear(parts[2], year)) {
            return false;
        }
        return IsValidDay(year, b, a) || IsValidDay(year, a, b);
    }
    if (value.size() == 8 && AllDigits(value)) {
        int year = 0;
        int month = 0;
        int day = 0;
        ReadNumber(value.substr(0, 4), year);
        ReadNumber(value.substr(4, 2), month);
        ReadNumber(value.substr(6, 2), day);
        return year >= 1900 && year <= 2099 && IsValidDay(year, month, day);
    }
    return false;
}

// A date with the month by name: "5 Mar 2024", "March 5, 2024", "05-Mar-2024",
// "Tue, 5 March 2024", "2024-Mar-05".
bool IsNamedMonthDate(std::string_view value) {
    static thread_local std::vector<std::string_view> words;
    static thread_local std::string spaced;
    spaced.assign(value);
    for (char& c : spaced) {
        if (c == ',' || c == '-' || c == '/') {
            c = ' ';
        }
    }
    SplitWords(spaced, words);
    if (words.size() == 4 && IsDayName(words[0])) {
        words.erase(words.begin());
    }
    if (words.size() != 3) {
        return false;
    }
    int month = 0;
    int day = 0;
    int year = 0;
    if ((month = MonthOf(words[1])) != 0) {
        if (words[0].size() == 4) {
            return ReadYear(words[0], year) && ReadDay(words[2], day) &&
                   IsValidDay(year, month, day);
        }
        return ReadDay(words[0], day) && ReadYear(words[2], year) && IsValidDay(year, month, day);
    }
    if ((month = MonthOf(words[0])) != 0) {
        return ReadDay(words[1], day) && ReadYear(words[2], year) && IsValidDay(year, month, day);
    }
    return false;
}

bool IsZone(std::string_view zone) {
    if (zone == "Z" || zone == "UTC" || zone == "GMT") {
        return true;
    }
    if (zone.size() < 3 || (zone[0] != '+' && zone[0] != '-')) {
        return false;
    }
    zone.remove_prefix(1);
    int hours = 0;
    int minutes = 0;
    if (zone.size() == 2) {
        return ReadNumber(zone, hours) && hours <= 14;
    }
    if (zone.size() == 4) {
        return ReadNumber(zone.substr(0, 2), hours) && ReadNumber(zone.substr(2), minutes) &&
               hours <= 14 && minutes < 60;
    }
    return zone.size() == 5 && zone[2] == ':' && ReadNumber(zone.substr(0, 2), hours) &&
           ReadNumber(zone.substr(3), minutes) && hours <= 14 && minutes < 60;
}

// H:MM, H:MM:SS or H:MM:SS.fff.
bool IsClock(std::string_view value, int& hours) {
    static thread_local std::vector<std::string_view> parts;
    SplitAt(value, ':', parts);
    if (parts.size() < 2 || parts.size() > 3 || parts[0].size() > 2 ||
        !ReadNumber(parts[0], hours) || hours > 24) {
        return false;
    }
    int minutes = 0;
    if (parts[1].size() != 2 || !ReadNumber(parts[1], minutes) || minutes > 59) {
        return false;
    }
    if (parts.size() == 3) {
        std::string_view seconds = parts[2];
        const std::size_t dot = seconds.find_first_of(".,");
        if (dot != std::string_view::npos) {
            if (!AllDigits(seconds.substr(dot + 1)) || seconds.size() - dot - 1 > 9) {
                return false;
            }
            seconds = seconds.substr(0, dot);
        }
        int s = 0;
        return seconds.size() == 2 && ReadNumber(seconds, s) && s <= 60;
    }
    return true;
}

// A time of day, then optionally "AM"/"PM" and a zone, with or without a blank before them.
bool IsTimeWithZone(std::string_view value) {
    std::size_t end = 0;
    while (end < value.size() &&
           (IsDigit(value[end]) || value[end] == ':' || value[end] == '.' || value[end] == ',')) {
        ++end;
    }
    int hours = 0;
    if (!IsClock(value.substr(0, end), hours)) {
        return false;
    }
    std::string_view rest = TrimBlanks(value.substr(end));
    char bytes[4];
    const std::string_view start = rest.substr(0, 4);
    FoldCase(start, bytes);
    const std::string_view folded(bytes, start.size());
    static constexpr std::string_view kHalves[] = {"a.m.", "p.m.", "am", "pm"};
    for (std::string_view half : kHalves) {
        if (folded.substr(0, half.size()) == half) {
            if (hours < 1 || hours > 12) {
                return false;
            }
            rest = TrimBlanks(rest.substr(half.size()));
            break;
        }
    }
    return rest.empty() || IsZone(rest);
}

// ISO 8601's basic form: "20000603T134714Z", "20000603T1347+0100".
bool IsCompactDateTime(std::string_view value) {
    if (value.size() < 13 || value.size() > 32 || value[8] != 'T' ||
        !IsNumericDate(value.substr(0, 8))) {
        return false;
    }
    std::string_view clock = value.substr(9);
    std::size_t digits = 0;
    while (digits < clock.size() && IsDigit(clock[digits])) {
        ++digits;
    }
    if (digits != 4 && digits != 6) {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    ReadNumber(clock.substr(0, 2), hours);
    ReadNumber(clock.substr(2, 2), minutes);
    if (digits == 6) {
        ReadNumber(clock.substr(4, 2), seconds);
    }
    if (hours > 24 || minutes > 59 || seconds > 60) {
        return false;
    }
    clock.remove_prefix(digits);
    if (digits == 6 && !clock.empty() && (clock.front() == '.' || clock.front() == ',')) {
        std::size_t end = 1;
        while (end < clock.size() && IsDigit(clock[end])) {
            ++end;
        }
        if (end == 1 || end > 10) {
            return false;
        }
        clock.remove_prefix(end);
    }
    return clock.empty() || IsZone(clock);
}

// The layout of C's asctime and of certificates' dates: the clock between the day and the
// year, the day padded with a blank ("May  5 09:37:37 2011 GMT", "Thu May  5 09:37:37 2011").
bool IsClockInsideDate(std::string_view value) {
    static thread_local std::vector<std::string_view> words;
    SplitWords(value, words);
    std::size_t at = words.size() >= 5 && IsDayName(words[0]) ? 1 : 0;
    if (words.size() < at + 4 || words.size() > at + 5) {
        return false;
    }
    const int month = MonthOf(words[at]);
    int day = 0;
    int year = 0;
    if (month == 0 || !ReadDay(words[at + 1], day) || words[at + 3].size() != 4 ||
        !ReadYear(words[at + 3], year) || !IsValidDay(year, month, day)) {
        return false;
    }
    int hours = 0;
    return IsClock(words[at + 2], hours) && (words.size() == at + 4 || IsZone(words[at + 4]));
}

}  // namespace

bool IsDayOrMonthName(std::string_view value) {
    static constexpr std::array<std::string_view, 7> kDayNames = {
        "monday", "tuesday", "wednesday", "thursday", "friday", "saturday", "sunday"};
    if (value.size() < 3 || value.size() > 10) {
        return false;
    }
    if (MonthOf(value) != 0) {
        return true;
    }
    // Folded on the stack: at most ten bytes, and no per-thread buffer to find.
    char bytes[10];
    FoldCase(value, bytes);
    std::string_view folded(bytes, value.size());
    if (folded.back() == '.') {
        folded.remove_suffix(1);
    }
    for (std::string_view day : kDayNames) {
        if (folded.size() >= 3 && day[0] == folded[0] && day.substr(0, folded.size()) == folded) {
            return true;
        }
    }
    return false;
}

bool IsDate(std::string_view value) {
    if (value.size() < 6 || value.size() > 32) {
        return false;
    }
    // The three counts in one word, a field of 16 bits each (a date has at most 32 bytes):
    // one addition per byte.
    std::uint64_t counts = 0;
    for (char c : value) {
        counts += kDateByteCount[static_cast<unsigned char>(c)];
    }
    const std::size_t digits = counts & 0xffff;
    const std::size_t letters = (counts >> 16) & 0xffff;
    const std::size_t separators = counts >> 32;
    // A month by name has at least three letters; by number, the date is digits and two
    // separators or eight digits alone.
    const bool numeric =
        digits + separators == value.size() && (separators >= 2 || value.size() == 8);
    if (digits == 0 || (letters < 3 && !numeric)) {
        return false;
    }
    return (numeric && IsNumericDate(value)) || (letters >= 3 && IsNamedMonthDate(value));
}

bool IsTime(std::string_view value) {
    return value.find(':') != std::string_view::npos && value.size() >= 4 && value.size() <= 24 &&
           IsTimeWithZone(value);
}

bool IsDateTime(std::string_view value) {
    // Only the compact form writes its time without a colon.
    if (value.find(':') == std::string_view::npos) {
        return IsCompactDateTime(value);
    }
    if (IsCompactDateTime(value) || IsClockInsideDate(value)) {
        return true;
    }
    if (value.size() < 12 || value.size() > 48) {
        return false;
    }
    // The date ends at a "T", at a blank or, as servers' logs write it, at a colon
    // ("21/May/2017:10:45:58 +0100"); the rest is the time with its zone.
    for (std::size_t at = 6; at + 4 <= value.size(); ++at) {
        const char c = value[at];
        if ((c == 'T' || c == ' ' || c == ':') && IsDate(TrimBlanks(value.substr(0, at))) &&
            IsTimeWithZone(TrimBlanks(value.substr(at + 1)))) {
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick::kinds
