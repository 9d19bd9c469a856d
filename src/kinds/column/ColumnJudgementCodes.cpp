// The column judgement's tests of codes and shapes: membership of a list against chance and
// against another list, the list's case, and shapes a kind's check takes but its columns do not
// show (see ColumnJudgement.h).
#include <algorithm>
#include <cmath>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"
#include "kinds/column/ColumnJudgement.h"

namespace tarnwick::kinds {

namespace {

// Log-odds terms, in natural logarithms.
// How often a true column of a list's codes holds a value that the list lacks (typos, codes
// retired or reserved).
constexpr double kOutsideList = 0.05;
// The most one value's membership, and all of them together, can count: beyond that the
// column is as sure as such columns get.
constexpr double kMemberCap = 3.0;
constexpr double kMembersCap = 8.0;
// Codes of another list that shares many of this one's (sports' country codes GER, NED, SUI
// beside ISO's USA, FRA): past the share a true column lacks, each share of codes the list
// lacks counts against, however many it holds.
constexpr double kOtherList = 30.0;
constexpr double kNoPhoneSign = 10.0;
// A flag has two values: a word beside them that is neither (Yes/No/Maybe, on/off/auto) makes
// the column one of categories, unless it is a stray among many.
constexpr double kThirdWord = 3.0;
constexpr double kStrayShare = 0.98;

// How codes in data are written when they follow no list: mostly in capitals.
double RandomCase(char letterCase) {
    switch (letterCase) {
        case 'u':
            return 0.6;
        case 'l':
            return 0.25;
        case 't':
            return 0.1;
        default:
            return 0.05;
    }
}

// A UTC offset written as a signed number of four digits: +0100, -0530.
bool IsOffset(std::string_view value) {
    if (value.size() != 5 || (value[0] != '+' && value[0] != '-') || !AllDigits(value.substr(1))) {
        return false;
    }
    const int hours = (value[1] - '0') * 10 + (value[2] - '0');
    const int minutes = (value[3] - '0') * 10 + (value[4] - '0');
    return hours <= 14 && minutes % 15 == 0;
}

// A coordinate written with its hemisphere: 41.9055N, 7.37S, 120.5W.
bool IsHemisphereNumber(std::string_view value) {
    if (value.size() < 2) {
        return false;
    }
    const char last = value.back();
    if (last != 'N' && last != 'S' && last != 'E' && last != 'W') {
        return false;
    }
    value.remove_suffix(1);
    const std::size_t dot = value.find('.');
    return AllDigits(value.substr(0, dot)) &&
           (dot == std::string_view::npos || AllDigits(value.substr(dot + 1)));
}

// What a phone number shows and an identifier of digits and dashes does not: a leading +,
// parentheses, spaces or dots between groups, ten digits, or three groups or more of which
// none after the first is shorter than three digits (02-555-1234, where a social security
// number is 123-45-6789).
bool HasPhoneSign(std::string_view value) {
    std::size_t digits = 0;
    std::size_t groups = 1;
    std::size_t group = 0;
    bool shortGroup = false;
    for (char c : value) {
        if (c == '+' || c == '(' || c == ' ' || c == '.') {
            return true;
        }
        if (c == '-') {
            shortGroup = shortGroup || (groups > 1 && group < 3);
            ++groups;
            group = 0;
        } else {
            digits += IsDigit(c) ? 1 : 0;
            group += 1;
        }
    }
    shortGroup = shortGroup || (groups > 1 && group < 3);
    return digits >= 10 || (groups >= 3 && !shortGroup);
}

}  // namespace

double ColumnJudgement::ChanceOf(const KindLists::Shapes& shapes, std::uint64_t shape) {
    const auto found = shapes.counts.find(shape);
    if (found == shapes.counts.end()) {
        return 0;
    }
    double space = 1;
    bool letters = true;
    std::uint64_t rest = shape;
    for (; rest > 0xff; rest >>= 8) {
        const char c = static_cast<char>(rest & 0xff);
        space *= c == 'a' ? 26 : c == '9' ? 10 : 1;
        letters = letters && c == 'a';
    }
    const double chance = std::min(1.0, found->second / space);
    // Codes of letters only are often words shortened, which such a list holds more often
    // than letters drawn at random (rest is the value's length).
    return letters && rest >= KindLists::kFewestAbbreviated && rest <= KindLists::kAbbreviated
               ? std::max(chance, shapes.abbreviations[rest])
               : chance;
}

// Membership against chance, value by value (a binomial likelihood ratio: members of a true
// column of the list at 1 - kOutsideList, members of codes of the same shape at their chance),
// and the list's case as weaker evidence of the column as a whole.
double ColumnJudgement::CodeTerms(const Traits& traits, const std::vector<std::string_view>& values,
                                  unsigned& against) const {
    const KindLists& lists = m_model.Lists();
    const KindLists::Shapes& shapes = lists.ShapesOf(traits.list);
    const std::uint64_t bit = std::uint64_t{1} << traits.list;
    double members = 0;
    std::size_t shaped = 0;
    std::size_t outside = 0;
    std::size_t cased[4] = {0, 0, 0, 0};
    std::size_t lettered = 0;
    for (std::string_view value : values) {
        // Values of shapes the list has none of are no codes of it: the share counts them.
        const double chance = ChanceOf(shapes, KindLists::ShapeKey(value));
        if (chance == 0) {
            continue;
        }
        const char letterCase = LetterCase(value);
        if (letterCase != 0) {
            ++lettered;
            cased[letterCase == 'u' ? 0 : letterCase == 'l' ? 1 : letterCase == 't' ? 2 : 3] += 1;
        }
        const bool member = (lists.LookupFolded(value) & bit) != 0;
        ++shaped;
        outside += member ? 0 : 1;
        const double p = std::clamp(chance, 1e-6, 0.999);
        members += member ? std::min(kMemberCap, std::log((1 - kOutsideList) / p))
                          : std::log(kOutsideList / (1 - p));
    }
    members = std::min(members, kMembersCap);
    // One stray is no other list, in a short column above all.
    const double lacked = shaped == 0 ? 0
                                      : static_cast<double>(std::max<std::size_t>(outside, 1) - 1) /
                                            static_cast<double>(shaped);
    const double otherList = kOtherList * std::max(0.0, lacked - kOutsideList);
    members -= otherList;
    if (members < 0 || otherList >= 1) {
        against |= kChance;
    }
    double letterCase = 0;
    if (traits.letterCase != 0 && lettered > 0) {
        // The column's case: the one of nine in ten of its lettered values, else mixed.
        char column = 'm';
        for (const auto& [index, name] : {std::pair<int, char>{0, 'u'}, {1, 'l'}, {2, 't'}}) {
            column = cased[index] >= 0.9 * static_cast<double>(lettered) ? name : column;
        }
        letterCase = std::log((column == traits.letterCase ? 0.9 : 0.1 / 3) / RandomCase(column));
        if (letterCase < 0) {
            against |= kCase;
        }
    }
    return members + letterCase;
}

// Shapes that the values' checks take but a column of the kind does not show.
double ColumnJudgement::ShapeTerms(const Candidate& candidate,
                                   const std::vector<std::string_view>& values,
                                   unsigned& against) const {
    if (values.empty()) {
        return 0;
    }
    if (candidate.kind == m_integer &&
        std::all_of(values.begin(), values.end(), [](std::string_view v) { return IsOffset(v); })) {
        against |= kShape;
        return -kWrongShape;
    }
    // Latitudes and longitudes with their hemisphere pass for versions with a letter after them.
    if (candidate.kind == m_version) {
        const auto coordinates = std::count_if(values.begin(), values.end(), IsHemisphereNumber);
        if (10 * static_cast<std::size_t>(coordinates) >= 9 * values.size()) {
            against |= kShape;
            return -kWrongShape;
        }
    }
    // Colours are written with their #; six hex digits without it are more often codes (a
    // vendor's prefix of a MAC address, a key) than colours, unless the header says colours.
    if (candidate.kind == m_hexColor && !candidate.named) {
        const auto signed_ = std::count_if(values.begin(), values.end(), [](std::string_view v) {
            return !v.empty() && v[0] == '#';
        });
        if (2 * static_cast<std::size_t>(signed_) < values.size()) {
            against |= kShape;
            return -kWrongShape;
        }
    }
    if (candidate.kind == m_boolean && candidate.share < kStrayShare &&
        std::any_of(values.begin(), values.end(), [](std::string_view v) {
            return std::any_of(v.begin(), v.end(), IsAsciiLetter) && !IsBooleanWord(v);
        })) {
        against |= kCategories;
        return -kThirdWord;
    }
    if (candidate.kind == m_phone && !candidate.named) {
        const auto signs = std::count_if(values.begin(), values.end(), HasPhoneSign);
        if (2 * static_cast<std::size_t>(signs) < values.size()) {
            against |= kShape;
            return -kNoPhoneSign;
        }
    }
    return 0;
}

}  // namespace tarnwick::kinds
