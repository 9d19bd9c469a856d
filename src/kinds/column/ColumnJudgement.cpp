#include "kinds/column/ColumnJudgement.h"

#include <algorithm>
#include <cmath>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"

namespace tarnwick::kinds {

namespace {

// The kinds whose check a value rarely passes by chance, so that one or two distinct values of
// them already say something. Versions, phone numbers and host names are left out: their
// checks take many things that are none of them.
constexpr std::string_view kStrictKinds[] = {
    "email",   "url",     "ipv4",      "ipv6",          "mac-address", "uuid",
    "hash",    "iban",    "date",      "time",          "datetime",    "integer",
    "decimal", "boolean", "hex-color", "port-protocol", "time-zone",   "mime-type"};
// The kinds of words and names, which everyday words and categories can be by chance.
constexpr std::string_view kWordKinds[] = {"city", "person-name", "country-name", "text"};
// The kinds whose checks take many things that are none of them.
constexpr std::string_view kLooseKinds[] = {"domain-name", "phone-number", "version"};
// The list each built-in kind of a list must be in (a user's closed set is named by its id).
constexpr std::pair<std::string_view, std::string_view> kKindLists[] = {
    {"country-name", "country-names"},         {"country-alpha2", "country-alpha2"},
    {"country-alpha3", "country-alpha3"},      {"country-numeric", "country-numeric"},
    {"subdivision-code", "subdivision-codes"}, {"currency-code", "currency-codes"},
    {"language-alpha2", "language-alpha2"},    {"language-alpha3", "language-alpha3"},
    {"script-code", "script-codes"},           {"city", "cities"}};
constexpr std::string_view kShippedLists[] = {
    "country-alpha2", "country-alpha3",  "country-numeric", "subdivision-code",
    "currency-code",  "language-alpha2", "language-alpha3", "script-code"};
// Everyday words are the dictionary's words (KindLists::kEverydayWords) but those it writes with a
// capital only.
constexpr std::string_view kNameWordsList = "name-words";
constexpr std::string_view kRegionsList = "subdivision-names";

// Log-odds terms, in natural logarithms.
// A column of codes of a list's shape is more often of codes of its own than of the list.
constexpr double kCodePrior = -2.0;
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
// A header that names the kind, for codes (the other kinds take it in their values).
constexpr double kNamedCodes = 3.0;
constexpr double kNamesNoKind = 3.0;
constexpr double kOneValue = 3.0;
constexpr double kTwoValues = 2.0;
constexpr double kWrongShape = 10.0;
constexpr double kSmallNames = 1.0;
// Names written small that their list does not hold: the model takes any word capitalised for
// a name, so a column of words in small letters (French verbs) is of names only when the list
// holds most of them (chicago, boston).
constexpr double kSmallUnlisted = 4.0;
// A header that says its column holds names of the kind ("capital", "author").
constexpr double kHinted = 3.0;
constexpr double kNoPhoneSign = 10.0;
// A flag has two values: a word beside them that is neither (Yes/No/Maybe, on/off/auto) makes
// the column one of categories, unless it is a stray among many.
constexpr double kThirdWord = 3.0;
constexpr double kStrayShare = 0.98;
// Below this many distinct values, names count less, by at most kFewValues.
constexpr double kManyValues = 50.0;
constexpr double kFewValues = 2.0;
// The calibration, fitted on the tune half of the labelled real columns: the probability of
// the kind is kFloor + (kCeiling - kFloor) * logistic(kScale * sum + kShift). The floor is the
// share of columns of a kind that their values do not show (names no list holds, free text):
// a column of no kind is never surer than 1 - kFloor.
constexpr double kScale = 1.3;
constexpr double kShift = -1.0;
constexpr double kFloor = 0.1;
constexpr double kCeiling = 0.995;

template <std::size_t N>
bool Among(const std::string_view (&ids)[N], std::string_view id) {
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

double Logit(double p) {
    p = std::clamp(p, 0.02, 0.98);
    return std::log(p / (1 - p));
}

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

ColumnJudgement::ColumnJudgement(const KindModel& model) : m_model(model) {
    const KindLists& lists = model.Lists();
    const int words = lists.Find(KindLists::kEverydayWords);
    const int names = lists.Find(kNameWordsList);
    m_words = words < 0 ? 0 : std::uint64_t{1} << words;
    m_nameWords = names < 0 ? 0 : std::uint64_t{1} << names;
    const int regions = lists.Find(kRegionsList);
    m_regions = regions < 0 ? 0 : std::uint64_t{1} << regions;
    m_city = model.FindKind("city");
    m_text = model.FindKind("text");
    m_person = model.FindKind("person-name");
    m_integer = model.FindKind("integer");
    m_phone = model.FindKind("phone-number");
    m_hexColor = model.FindKind("hex-color");
    m_boolean = model.FindKind("boolean");
    m_language = model.FindKind("language-alpha2");
    const int languages = lists.Find("language-alpha2");
    const int countries = lists.Find("country-alpha2");
    m_languages = languages < 0 ? 0 : std::uint64_t{1} << languages;
    m_countries = countries < 0 ? 0 : std::uint64_t{1} << countries;
    const int given = lists.Find("given-names");
    const int family = lists.Find("family-names");
    m_given = given < 0 ? 0 : std::uint64_t{1} << given;
    m_family = family < 0 ? 0 : std::uint64_t{1} << family;
    const int towns = lists.Find("cities");
    m_towns = towns < 0 ? 0 : std::uint64_t{1} << towns;
    for (const Manifest::Kind& kind : model.Kinds()) {
        Traits traits;
        traits.strict = Among(kStrictKinds, kind.id);
        traits.words = Among(kWordKinds, kind.id);
        traits.names = traits.words && kind.id != "text";
        traits.loose = traits.words || Among(kLooseKinds, kind.id);
        std::string_view list = kind.id;
        for (const auto& [id, name] : kKindLists) {
            list = id == kind.id ? name : list;
        }
        traits.list = lists.Find(list);
        if (traits.list >= 0) {
            const KindLists::Shapes& shapes = lists.ShapesOf(traits.list);
            const double entries = static_cast<double>(lists.Entries(traits.list));
            traits.codes = !traits.strict && !traits.words && shapes.shortEntries >= 0.8 * entries;
            traits.loose = traits.loose || (traits.codes && Among(kShippedLists, kind.id));
            const double lettered = shapes.lettered;
            traits.letterCase = shapes.upper >= 0.9 * lettered   ? 'u'
                                : shapes.lower >= 0.9 * lettered ? 'l'
                                : shapes.title >= 0.9 * lettered ? 't'
                                                                 : 0;
        }
        m_traits.push_back(traits);
    }
}

ColumnJudgement::Verdict ColumnJudgement::Judge(const Candidate& candidate,
                                                const std::vector<std::string_view>& values) const {
    Verdict verdict;
    verdict.closest = candidate.kind;
    if (candidate.kind == KindModel::kNoKind || candidate.values == 0) {
        verdict.confidence = 1;
        return verdict;
    }
    const Traits& traits = m_traits[static_cast<std::size_t>(candidate.kind)];
    unsigned against = 0;
    double sum = 0;
    // Most values should have the kind; a column where few do is of it only on other strong
    // evidence.
    // evidence; for codes, which chance makes of many words, the share counts double.
    const double share = candidate.share >= 0.6
                             ? std::min(1.5, 6 * (candidate.share - 0.6))
                             : (traits.codes ? 24 : 12) * (candidate.share - 0.6);
    if (traits.codes) {
        sum += kCodePrior + CodeTerms(traits, values, against) + share;
        sum += candidate.named ? kNamedCodes : 0;
    } else {
        sum += Logit(candidate.confidence) + share;
    }
    if (candidate.share < 0.6) {
        against |= kShare;
    }
    if (!traits.strict) {
        if (candidate.namesNoKind && traits.loose) {
            sum -= kNamesNoKind;
            against |= kHeader;
        }
        if (candidate.distinct <= 2) {
            sum -= candidate.distinct == 1 ? kOneValue : kTwoValues;
            against |= kDistinct;
        }
    }
    // A handful of names that a list holds is weaker evidence than many (a table's own words
    // are towns' and people's names by chance): fewer count less, unless the header says
    // what they are.
    if (traits.names && !candidate.named && !candidate.hinted && candidate.distinct > 2) {
        const double distinct = static_cast<double>(candidate.distinct);
        sum -= kFewValues * std::max(0.0, 1 - std::log(distinct) / std::log(kManyValues));
    }
    if (traits.words) {
        sum += WordTerms(candidate, values, against);
        sum += candidate.hinted ? kHinted : 0;
    }
    if (candidate.recased) {
        // Only names are found again in capitals; names written small are rarer than codes.
        sum += traits.names ? -kSmallNames : -kWrongShape;
        against |= kCase;
        if (traits.names && traits.list >= 0 && !values.empty()) {
            const std::uint64_t bit = std::uint64_t{1} << traits.list;
            const auto listed = std::count_if(
                values.begin(), values.end(),
                [&](std::string_view v) { return (m_model.Lists().LookupFolded(v) & bit) != 0; });
            const double share = static_cast<double>(listed) / static_cast<double>(values.size());
            sum -= kSmallUnlisted * std::max(0.0, 1 - 2 * share);
        }
    }
    sum += ShapeTerms(candidate, values, against);
    const double probability =
        kFloor + (kCeiling - kFloor) / (1 + std::exp(-(kScale * sum + kShift)));
    verdict.closestConfidence = probability;
    verdict.against = against;
    if (probability >= 0.5) {
        verdict.kind = candidate.kind;
        verdict.confidence = probability;
    } else {
        verdict.confidence = 1 - probability;
    }
    return verdict;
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
