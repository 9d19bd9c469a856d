// The check tests of addresses, identifiers and codes.
#include "kinds/checks/Checks.h"

#include <algorithm>
#include <string>
#include <vector>

#include "kinds/base/Text.h"

namespace tarnwick::kinds {

namespace {

// Judges a value by its spelling alone, with tests of length or of a needed character ahead of the
// walk over its characters, so that later indexing stays in bounds. IsEmail passes what follows
// the '@' to IsHostName, which judges label by label, and IsIpv6 passes a dotted last group to
// Ipv4State. The functions that split keep their pieces in a static thread_local vector of their
// own, so one may call another without losing its pieces; those views point into the caller's
// value and must not be used after the call.
bool IsLabelCharacter(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || c == '-' || IsNonAscii(c);
}

// An empty label is refused before front() and back() are read. The limit of 63 is that of DNS and
// counts bytes, so a UTF-8 letter uses up more than one.
bool IsLabel(std::string_view label) {
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
        return false;
    }
    for (char c : label) {
        if (!IsLabelCharacter(c)) {
            return false;
        }
    }
    return true;
}

bool IsLocalPartCharacter(char c) {
    return IsAsciiLetter(c) || IsDigit(c) || IsNonAscii(c) ||
           std::string_view("!#$%&'*+/=?^_`{|}~.-").find(c) != std::string_view::npos;
}

}  // namespace

bool IsHostName(std::string_view value) {
    if (value.size() > 253 || value.find('.') == std::string_view::npos) {
        return false;
    }
    // One closing dot, the root of a fully qualified name, is allowed: "example.com." passes,
    // while "com." is left with one label and fails below. The dot still counted towards the 253.
    // The value cannot be empty here, as it holds a dot.
    if (value.back() == '.') {
        value.remove_suffix(1);
    }
    static thread_local std::vector<std::string_view> labels;
    SplitAt(value, '.', labels);
    for (std::string_view label : labels) {
        if (!IsLabel(label)) {
            return false;
        }
    }
    // A top-level label is never all digits: that is a number or an address.
    return labels.size() >= 2 && !AllDigits(labels.back());
}

bool IsEmail(std::string_view value) {
    const std::size_t at = value.rfind('@');
    if (at == std::string_view::npos || at == 0 || at > 64) {
        return false;
    }
    const std::string_view local = value.substr(0, at);
    for (char c : local) {
        if (!IsLocalPartCharacter(c)) {
            return false;
        }
    }
    return local.front() != '.' && local.back() != '.' && IsHostName(value.substr(at + 1));
}

bool IsUrl(std::string_view value) {
    const std::size_t colon = value.find("://");
    if (colon == std::string_view::npos || colon == 0 || colon > 16 || !IsAsciiLetter(value[0])) {
        return false;
    }
    for (char c : value.substr(0, colon)) {
        if (!IsAsciiLetter(c) && !IsDigit(c) && c != '+' && c != '.' && c != '-') {
            return false;
        }
    }
    const std::string_view rest = value.substr(colon + 3);
    if (rest.empty()) {
        return false;
    }
    if (rest.front() == '/') {
        return value.substr(0, colon) == "file";
    }
    for (char c : rest) {
        if (IsBlank(c)) {
            return false;
        }
    }
    return true;
}

char Ipv4State(std::string_view value) {
    static thread_local std::vector<std::string_view> parts;
    SplitAt(value, '.', parts);
    if (parts.size() != 4) {
        return 'n';
    }
    bool inRange = true;
    for (std::string_view part : parts) {
        int number = 0;
        if (part.size() > 3 || !ReadNumber(part, number)) {
            return 'n';
        }
        inRange = inRange && number <= 255 && !(part.size() > 1 && part[0] == '0');
    }
    return inRange ? 'y' : 's';
}

bool IsIpv6(std::string_view value) {
    // The zone is cut off and not judged: "fe80::1%eth0" is tested as "fe80::1".
    const std::size_t zone = value.find('%');
    if (zone != std::string_view::npos) {
        value = value.substr(0, zone);
    }
    if (value.size() < 2 || value.find(':') == std::string_view::npos) {
        return false;
    }
    const std::size_t gap = value.find("::");
    // Searching from gap + 1, not gap + 2, also catches three colons in a row, as in "1:::2".
    if (gap != std::string_view::npos && value.find("::", gap + 1) != std::string_view::npos) {
        return false;
    }
    static thread_local std::vector<std::string_view> groups;
    SplitAt(value, ':', groups);
    int count = 0;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::string_view group = groups[i];
        if (group.empty()) {
            continue;  // part of the one "::", or its ends
        }
        if (i + 1 == groups.size() && group.find('.') != std::string_view::npos) {
            if (Ipv4State(group) != 'y') {
                return false;
            }
            count += 2;
            continue;
        }
        if (group.size() > 4 || !AllHexDigits(group)) {
            return false;
        }
        ++count;
    }
    // With no "::", an empty group can come only from a single ':' at either end, so testing both
    // ends is enough.
    if (gap == std::string_view::npos) {
        return count == 8 && !groups.front().empty() && !groups.back().empty();
    }
    // Outside the gap no group may be empty.
    if ((value.front() == ':' && gap != 0) || (value.back() == ':' && gap + 2 != value.size())) {
        return false;
    }
    // The "::" must stand for at least one group, so seven written groups are the most beside it.
    return count < 8;
}

// The caller's buffer needs room for 12 characters. The view returned points into it, so it lasts
// no longer than the buffer, and the digits come out in upper case whatever the spelling. After an
// empty result the buffer may be partly written.
std::string_view MacDigits(std::string_view value, char* digits) {
    static thread_local std::vector<std::string_view> groups;
    std::size_t width = 0;
    if (value.size() == 17 && (value[2] == ':' || value[2] == '-')) {
        SplitAt(value, value[2], groups);
        width = 2;
    } else if (value.size() == 14 && value[4] == '.') {
        SplitAt(value, '.', groups);
        width = 4;
    } else if (value.size() == 12 && AllHexDigits(value)) {
        groups.assign(1, value);
        width = 12;
    }
    // The right number of groups, each of the right width, keeps n from passing 12. Mixed
    // separators fail too, since the split uses only the first one found.
    if (width == 0 || groups.size() * width != 12) {
        return {};
    }
    std::size_t n = 0;
    for (std::string_view group : groups) {
        if (group.size() != width || !AllHexDigits(group)) {
            return {};
        }
        for (char c : group) {
            digits[n++] = IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    return std::string_view(digits, 12);
}

bool IsUuid(std::string_view value) {
    if (value.size() == 38 && value.front() == '{' && value.back() == '}') {
        value = value.substr(1, 36);
    } else if (value.substr(0, 9) == "urn:uuid:") {
        value.remove_prefix(9);
    }
    if (value.size() != 36) {
        return false;
    }
    // Dashes stand where the groups of 8, 4, 4, 4 and 12 digits meet. The version and variant
    // digits are not looked at.
    for (std::size_t i = 0; i < value.size(); ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? value[i] != '-' : !IsHexDigit(value[i])) {
            return false;
        }
    }
    return true;
}

char HexDigestState(std::string_view value) {
    if (!AllHexDigits(value)) {
        return 'n';
    }
    switch (value.size()) {
        case 32:
            return 'm';
        case 40:
            return 's';
        case 64:
        case 128:
            return 'x';
        default:
            break;
    }
    bool digit = false;
    bool letter = false;
    for (char c : value) {
        digit = digit || IsDigit(c);
        letter = letter || !IsDigit(c);
    }
    // Other lengths need both a digit and a letter, or plain numbers and words would pass:
    // "12345678" and "deadbeef" give 'n', "dead1234" gives 'o'.
    return value.size() >= 8 && digit && letter ? 'o' : 'n';
}

bool IsHexColor(std::string_view value) {
    if (value.size() == 6 && AllHexDigits(value)) {
        // Without its '#', as many files and tools write it; six digits alone are a number and
        // six letters a word ("facade").
        return std::any_of(value.begin(), value.end(), [](char c) { return IsDigit(c); }) &&
               std::any_of(value.begin(), value.end(), [](char c) { return !IsDigit(c); });
    }
    if (value.size() < 4 || value.front() != '#') {
        return false;
    }
    const std::string_view digits = value.substr(1);
    const std::size_t n = digits.size();
    return (n == 3 || n == 4 || n == 6 || n == 8) && AllHexDigits(digits);
}

char IbanState(std::string_view value) {
    if (value.size() < 15 || !IsAsciiLetter(value[0]) || !IsAsciiLetter(value[1])) {
        return 'n';
    }
    // At most 34 characters once the blanks between its groups are gone.
    char compact[34];
    std::size_t size = 0;
    for (char c : value) {
        if (c != ' ') {
            if (size == sizeof compact) {
                return 'n';
            }
            compact[size++] = IsLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
        }
    }
    // The length is tested again because blanks counted in the first test and are gone now.
    if (size < 15 || !IsUpper(compact[0]) || !IsUpper(compact[1]) || !IsDigit(compact[2]) ||
        !IsDigit(compact[3])) {
        return 'n';
    }
    // The country and check digits move to the end; letters count as 10 to 35.
    int remainder = 0;
    // Starting at the fifth character and wrapping round reads the first four last without moving
    // them. A letter is two decimal digits, hence the 100: from remainder 5, 'B' (11) gives 511 %
    // 97 = 26. Reducing at each step keeps the number below 10000, where the whole would overflow.
    for (std::size_t i = 0; i < size; ++i) {
        const char c = compact[(i + 4) % size];
        if (IsDigit(c)) {
            remainder = (remainder * 10 + (c - '0')) % 97;
        } else if (IsUpper(c)) {
            remainder = (remainder * 100 + (c - 'A' + 10)) % 97;
        } else {
            return 'n';
        }
    }
    return remainder == 1 ? 'y' : 's';
}

}  // namespace tarnwick::kinds
