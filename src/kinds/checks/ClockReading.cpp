// The reading of a time of day and its zone from the tokens of a value.
#include "kinds/checks/ClockReading.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "kinds/base/Text.h"

namespace tarnwick::kinds::timereading {

// Turns the tokens of a clock time into seconds and, beside them, a pattern such as "%H:%M:%S%z"
// that spells it. ReadClock takes hours, minutes, seconds, fraction and am or pm in that order and
// leaves what remains to ReadZone, which accepts only a zone ending at the last token, so trailing
// text fails the whole reading. The caller must have made sure that hours, a separator and minutes
// stand at begin. It must also set offset beforehand, as it is written only for a numeric zone.
bool ReadZone(const Tokens& tokens, std::size_t i, std::string& spelling, double& offset) {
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
    // Three shapes pass, "+02", "+0230" and "+02:30", each only if it ends the tokens.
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
    // In seconds, the sign covering the minutes too: "-0330" gives -(10800 + 1800) = -12600.
    offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

bool ReadClock(const Tokens& tokens, std::size_t begin, TimeReading& reading, double& seconds,
               double& offset) {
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
    // A longer fraction is not taken; its mark then reaches ReadZone, which refuses it.
    if (hasSeconds && (IsOther(tokens, i, '.') || IsOther(tokens, i, ',')) &&
        i + 1 < tokens.size() && tokens[i + 1].type == 'd' && tokens[i + 1].text.size() <= 9) {
        fraction = tokens[i + 1].text;
        double part = 0;
        std::from_chars(fraction.data(), fraction.data() + fraction.size(), part);
        // Scaled by the count of digits, so leading zeros keep their worth: "25" adds 0.25 and
        // "05" adds 0.05.
        second += part / std::pow(10.0, static_cast<double>(fraction.size()));
        i += 2;
    }
    std::string rest;
    // The blank is only looked past here; i moves on just for am or pm, so that a zone after a
    // blank is still found below.
    std::size_t after = IsOther(tokens, i, ' ') ? i + 1 : i;
    bool half = false;
    if (after < tokens.size() && tokens[after].type == 'l') {
        std::string folded;
        FoldCase(tokens[after].text, folded);
        if (folded == "am" || folded == "pm") {
            if (hours < 1 || hours > 12) {
                return false;
            }
            // The remainder turns 12 into 0 first: 12 am is 0, 12 pm is 12 and 1 pm is 13.
            hours = hours % 12 + (folded == "pm" ? 12 : 0);
            rest.append(after > i ? " %p" : "%p");
            half = true;
            i = after + 1;
        }
    }
    if (i < tokens.size()) {
        after = IsOther(tokens, i, ' ') ? i + 1 : i;
        if (after > i) {
            rest.push_back(' ');
        }
        if (!ReadZone(tokens, after, rest, offset)) {
            return false;
        }
    }
    // Seconds from 60 up to 61 pass, as a leap second is written. The spelling is appended only
    // after this test, so a failed reading leaves it as it was.
    if (hours > 24 || minutes > 59 || second >= 61) {
        return false;
    }
    reading.spelling.append(half ? "%I:%M" : "%H:%M");
    if (hasSeconds) {
        reading.spelling.append(":%S");
    }
    if (!fraction.empty()) {
        // A fraction needs seconds, so its mark is always the sixth token from begin; copying it
        // keeps '.' and ',' apart.
        reading.spelling.push_back(tokens[begin + 5].text[0]);
        reading.spelling.append("%f");
    }
    reading.spelling.append(rest);
    seconds = hours * 3600.0 + minutes * 60.0 + second;
    reading.hasTime = true;
    return true;
}

}  // namespace tarnwick::kinds::timereading
