// The check tests of numbers, versions, phone numbers and true/false words.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"

namespace tarnwick::kinds {

namespace {

bool HasLetter(std::string_view text) {
    for (char c : text) {
        if (IsAsciiLetter(c)) {
            return true;
        }
    }
    return false;
}

// Digits with an optional sign, in groups of three after the first when separated.
bool IsGroupedDigits(std::string_view text) {
    if (text.empty() || AllDigits(text)) {
        return !text.empty();
    }
    // The first group is digits, so the separator can only be the first byte that is not one.
    const char separator =
        *std::find_if(text.begin(), text.end(), [](char c) { return !IsDigit(c); });
    if (separator != ',' && separator != '_' && separator != '\'' && separator != ' ') {
        return false;
    }
    static thread_local std::vector<std::string_view> groups;
    SplitAt(text, separator, groups);
    if (groups.size() < 2 || groups[0].empty() || groups[0].size() > 3) {
        return false;
    }
    for (std::size_t i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3 || !AllDigits(groups[i])) {
            return false;
        }
    }
    return true;
}

// Where an exponent's 'e' or 'E' is, or npos (a loop: the values are short).
std::size_t FindExponent(std::string_view value) {
    const auto e =
        std::find_if(value.begin(), value.end(), [](char c) { return c == 'e' || c == 'E'; });
    return e == value.end() ? std::string_view::npos : static_cast<std::size_t>(e - value.begin());
}

// The punctuation that may follow a release's numbers ("-rc1", "+deb12u15", "~beta").
bool IsReleasePunctuation(char c) {
    return c == '-' || c == '+' || c == '~' || c == '.' || c == '_';
}

std::string_view WithoutSign(std::string_view value) {
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        value.remove_prefix(1);
    }
    return value;
}

// A decimal comma, as much of Europe writes it: "81,86", "1.234,5". Three digits after the
// comma of a short whole part are a group of thousands ("1,234"), not a fraction.
bool IsDecimalComma(std::string_view value) {
    const std::size_t comma = value.find(',');
    if (comma == std::string_view::npos || comma == 0 || comma + 1 == value.size()) {
        return false;
    }
    const std::string_view whole = value.substr(0, comma);
    const std::string_view fraction = value.substr(comma + 1);
    if (!AllDigits(fraction)) {
        return false;
    }
    if (AllDigits(whole)) {
        return fraction.size() != 3 || whole.size() > 3;
    }
    // Thousands grouped by dots.
    static thread_local std::vector<std::string_view> groups;
    SplitAt(whole, '.', groups);
    if (groups.size() < 2 || groups[0].empty() || groups[0].size() > 3 || !AllDigits(groups[0])) {
        return false;
    }
    for (std::size_t i = 1; i < groups.size(); ++i) {
        if (groups[i].size() != 3 || !AllDigits(groups[i])) {
            return false;
        }
    }
    return true;
}

// A number with a unit of measure after it ("390.3ms", "1.98L") is a measure, not a version.
bool IsUnit(std::string_view text) {
    static constexpr std::string_view kUnits[] = {
        "ms", "s",  "min",  "h",   "kg",  "g",  "mg",   "lb",   "lbs",  "oz",  "km",  "m",  "cm",
        "mm", "mi", "ft",   "in",  "ml",  "l",  "L",    "gal",  "kB",   "KB",  "MB",  "GB", "TB",
        "kW", "W",  "V",    "A",   "mAh", "Hz", "kHz",  "MHz",  "GHz",  "mph", "kph", "px", "pt",
        "em", "dB", "kcal", "cal", "bpm", "K",  "Mbps", "kbps", "Gbps", "fps"};
    return std::find(std::begin(kUnits), std::end(kUnits), text) != std::end(kUnits);
}

}  // namespace

bool IsInteger(std::string_view value) {
    return IsGroupedDigits(WithoutSign(value));
}

bool IsDecimal(std::string_view value) {
    value = WithoutSign(value);
    std::string_view exponent;
    const std::size_t e = FindExponent(value);
    if (e != std::string_view::npos) {
        exponent = WithoutSign(value.substr(e + 1));
        value = value.substr(0, e);
        if (!AllDigits(exponent)) {
            return false;
        }
    }
    const std::size_t dot = value.find('.');
    if (dot == std::string_view::npos) {
        return (!exponent.empty() && AllDigits(value)) ||
               (exponent.empty() && IsDecimalComma(value));
    }
    const std::string_view whole = value.substr(0, dot);
    const std::string_view fraction = value.substr(dot + 1);
    if (whole.empty() && fraction.empty()) {
        return false;
    }
    if ((whole.empty() || IsGroupedDigits(whole)) && (fraction.empty() || AllDigits(fraction))) {
        return true;
    }
    return exponent.empty() && IsDecimalComma(value);
}

bool IsVersion(std::string_view value) {
    // Numbers that other checks know better: a MAC address in dotted quads, an exponent.
    char digits[12];
    if (!MacDigits(value, digits).empty() ||
        (FindExponent(value) != std::string_view::npos && IsDecimal(value))) {
        return false;
    }
    if (value.size() > 8 &&
        (value.substr(0, 8) == "version " || value.substr(0, 8) == "Version ")) {
        value.remove_prefix(8);
    } else if (!value.empty() && (value.front() == 'v' || value.front() == 'V')) {
        value.remove_prefix(1);
    }
    const std::size_t epoch = value.find(':');
    if (epoch != std::string_view::npos) {
        if (!AllDigits(value.substr(0, epoch))) {
            return false;
        }
        value.remove_prefix(epoch + 1);
    }
    // The numeric release: numbers joined by dots, at least two.
    std::size_t i = 0;
    int numbers = 0;
    for (;;) {
        const std::size_t begin = i;
        while (i < value.size() && IsDigit(value[i])) {
            ++i;
        }
        if (i == begin) {
            return false;
        }
        ++numbers;
        if (i < value.size() && value[i] == '.' && i + 1 < value.size() && IsDigit(value[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    if (numbers < 2 && epoch == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = value.substr(i);
    if (rest.empty()) {
        // An epoch and one number ("59:39") is a time of minutes and seconds more often.
        return numbers >= 2;
    }
    if (numbers == 2 && IsUnit(rest)) {
        return false;
    }
    if ((!IsReleasePunctuation(rest.front()) || rest.front() == '_') &&
        !IsAsciiLetter(rest.front())) {
        return false;
    }
    for (char c : rest) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && !IsReleasePunctuation(c)) {
            return false;
        }
    }
    return rest.size() <= 32;
}

bool IsPortProtocol(std::string_view value) {
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos) {
        return false;
    }
    int port = 0;
    if (!ReadNumber(value.substr(0, slash), port) || port > 65535) {
        return false;
    }
    std::string protocol;
    FoldCase(value.substr(slash + 1), protocol);
    return protocol == "tcp" || protocol == "udp" || protocol == "sctp" || protocol == "ddp";
}

namespace {

// An ISBN-13 (978 or 979 first) or a hyphenated ISBN-10 whose check digit holds: a book's
// number, not a phone's.
bool IsIsbn(std::string_view value) {
    char digits[13];
    std::size_t n = 0;
    std::size_t hyphens = 0;
    for (char c : value) {
        if (c == '-' || c == ' ') {
            ++hyphens;
        } else if ((IsDigit(c) || ((c == 'X' || c == 'x') && n == 9)) && n < sizeof digits) {
            digits[n++] = c;
        } else {
            return false;
        }
    }
    if (n == 13 && digits[0] == '9' && digits[1] == '7' && (digits[2] == '8' || digits[2] == '9')) {
        int sum = 0;
        for (std::size_t i = 0; i < 13; ++i) {
            sum += (digits[i] - '0') * (i % 2 == 0 ? 1 : 3);
        }
        return sum % 10 == 0;
    }
    if (n == 10 && hyphens == 3) {
        int sum = 0;
        for (std::size_t i = 0; i < 10; ++i) {
            sum += (digits[i] == 'X' || digits[i] == 'x' ? 10 : digits[i] - '0') *
                   static_cast<int>(10 - i);
        }
        return sum % 11 == 0;
    }
    return false;
}

// Three numbers laid out as a date is (05/03/2024, 2024-13-45), valid or not: no phone is
// written so.
bool IsDateLaidOut(std::string_view value) {
    for (char separator : {'/', '-', '.'}) {
        static thread_local std::vector<std::string_view> parts;
        SplitAt(value, separator, parts);
        if (parts.size() != 3 || !AllDigits(parts[0]) || !AllDigits(parts[1]) ||
            !AllDigits(parts[2]) || parts[1].empty() || parts[1].size() > 2) {
            continue;
        }
        const bool yearFirst = parts[0].size() == 4 && !parts[2].empty() && parts[2].size() <= 2;
        const bool yearLast = !parts[0].empty() && parts[0].size() <= 2 && parts[2].size() == 4;
        return yearFirst || yearLast;
    }
    return false;
}

}  // namespace

char PhoneState(std::string_view value) {
    int digits = 0;
    bool punctuation = false;
    std::size_t end = value.size();
    // An extension ends the number: "x123", "ext. 12".
    static constexpr std::string_view kMarks[] = {"ext", "x"};
    for (std::string_view mark : kMarks) {
        const std::size_t at = value.find(mark);
        if (at != std::string_view::npos && at > 0) {
            end = std::min(end, at);
        }
    }
    for (std::size_t i = 0; i < end; ++i) {
        const char c = value[i];
        if (IsDigit(c)) {
            ++digits;
        } else if (c == '+' && (i == 0 || (i == 1 && value[0] == '('))) {
            punctuation = true;
        } else if (c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '/') {
            punctuation = true;
        } else {
            return 'n';
        }
    }
    if (digits < 7 || digits > 15) {
        return 'n';
    }
    for (std::size_t i = end; i < value.size(); ++i) {
        if (!IsDigit(value[i]) && !IsAsciiLetter(value[i]) && value[i] != '.' && value[i] != ' ') {
            return 'n';
        }
    }
    if (punctuation && (IsDateLaidOut(value) || IsIsbn(value))) {
        return 'n';
    }
    return punctuation ? 'y' : 'd';
}

bool IsBooleanWord(std::string_view value) {
    if (value.size() > 8 || HasLetter(value) == false) {
        return false;
    }
    char bytes[8];
    FoldCase(value, bytes);
    const std::string_view folded(bytes, value.size());
    // Most short words start with none of the words' first bytes.
    switch (folded[0]) {
        case 't':
        case 'f':
        case 'y':
        case 'n':
        case 'o':
        case 'e':
        case 'd':
        case '.':
            break;
        default:
            return false;
    }
    // An array of constants, so that each comparison knows its word's length without a call.
    static constexpr std::string_view kWords[] = {"true",    "false",    "yes", "no", "y",
                                                  "n",       "t",        "f",   "on", "off",
                                                  "enabled", "disabled", ".t.", ".f."};
    for (std::string_view word : kWords) {
        if (folded == word) {
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick::kinds
