// The reading of a number as tables write it: its value and its separators.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "kinds/base/Text.h"
#include "kinds/checks/ValueReadings.h"

namespace tarnwick::kinds {

namespace {

// The '.' and ',' here can also be decimal marks, so ReadNumberValue settles which one is the
// decimal mark before it has the groups checked.
constexpr std::string_view kGroupSeparators = ",._' ";

// Digits in groups of three after a first of one to three, joined by one separator.
bool ReadGroupedDigits(std::string_view whole, char& group, std::string& digits) {
    // A group of 0 means that no separator has been met yet. The first one met is kept, and later
    // ones must equal it.
    group = 0;
    std::size_t run = 0;
    for (std::size_t i = 0; i < whole.size(); ++i) {
        const char c = whole[i];
        if (IsDigit(c)) {
            digits.push_back(c);
            ++run;
            continue;
        }
        // A run of one to three digits may precede the first separator, and exactly three must
        // precede a later one. So "1,234,567" passes, while "12,34,567" fails at its second comma
        // with a run of 2.
        if (kGroupSeparators.find(c) == std::string_view::npos || (group != 0 && c != group) ||
            run == 0 || run > 3 || (group != 0 && run != 3)) {
            return false;
        }
        group = c;
        run = 0;
    }
    // No separator follows the last run, so its length is checked here: "1 23" ends with a run of
    // 2 and fails. Without a separator a whole of any length passes.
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
            // Leading zeros count as well, so a value of 16 digits goes to the general path
            // whatever its size. The limit also keeps fraction within kPowers, whose last index is
            // 15.
            if (++count > 15) {
                return false;
            }
        } else if (c == '.' && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    if (count == 0) {
        return false;
    }
    // For "-12.50" digits is 1250 and fraction is 2, which gives 12.5 before the sign is applied.
    const double magnitude = static_cast<double>(digits) / kPowers[fraction];
    reading.value = !value.empty() && value[0] == '-' ? -magnitude : magnitude;
    reading.decimal = dot ? '.' : 0;
    reading.group = 0;
    return true;
}

}  // namespace

// The reading is written only once all checks have passed, so a false result leaves it as the
// caller gave it.
bool ReadNumberValue(std::string_view value, NumberReading& reading) {
    if (ReadPlainNumber(value, reading)) {
        return true;
    }
    std::string clean;
    // std::from_chars takes no leading '+', so only a minus goes into clean. A second sign stays
    // in value and fails as a digit group.
    if (!value.empty() && (value.front() == '+' || value.front() == '-')) {
        if (value.front() == '-') {
            clean.push_back('-');
        }
        value.remove_prefix(1);
    }
    std::string_view exponent;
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
    // With both marks present the later one is the decimal mark: "1.234,56" and "1,234.56" both
    // give 1234.56. A mark that occurs repeatedly on its own leaves at unset and is read as a
    // group separator.
    if (dot != std::string_view::npos && comma != std::string_view::npos) {
        at = std::max(dot, comma);
    } else if (dot != std::string_view::npos && value.find('.') == dot) {
        at = dot;
    } else if (comma != std::string_view::npos && value.find(',') == comma) {
        const std::string_view whole = value.substr(0, comma);
        const bool groupsThousands =
            value.size() - comma - 1 == 3 && whole.size() <= 3 && AllDigits(whole);
        at = groupsThousands ? std::string_view::npos : comma;
    }
    const std::string_view whole = value.substr(0, at);
    const std::string_view fraction =
        at == std::string_view::npos ? std::string_view() : value.substr(at + 1);
    if ((whole.empty() && fraction.empty()) || (!fraction.empty() && !AllDigits(fraction))) {
        return false;
    }
    char group = 0;
    if (whole.empty()) {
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
    // The whole of clean must be used up, and a number beyond the range of double, such as
    // "1e999", is refused.
    const auto [end, error] = std::from_chars(clean.data(), clean.data() + clean.size(), number);
    if (error != std::errc() || end != clean.data() + clean.size() || !std::isfinite(number)) {
        return false;
    }
    reading.value = number;
    reading.decimal = at == std::string_view::npos ? 0 : value[at];
    reading.group = group;
    return true;
}

}  // namespace tarnwick::kinds
