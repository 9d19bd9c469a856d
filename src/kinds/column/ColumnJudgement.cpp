#include "kinds/column/ColumnJudgement.h"

#include <algorithm>
#include <cmath>

#include "kinds/base/Text.h"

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
// A header that names the kind, for codes (the other kinds take it in their values).
constexpr double kNamedCodes = 3.0;
constexpr double kNamesNoKind = 3.0;
constexpr double kOneValue = 3.0;
constexpr double kTwoValues = 2.0;
constexpr double kSmallNames = 1.0;
// Names written small that their list does not hold: the model takes any word capitalised for
// a name, so a column of words in small letters (French verbs) is of names only when the list
// holds most of them (chicago, boston).
constexpr double kSmallUnlisted = 4.0;
// A header that says its column holds names of the kind ("capital", "author").
constexpr double kHinted = 3.0;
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

}  // namespace

ColumnJudgement::ColumnJudgement(const KindModel& model) : m_model(model) {
    const KindLists& lists = model.Lists();
    m_words = lists.Mask(KindLists::kEverydayWords);
    m_nameWords = lists.Mask(kNameWordsList);
    m_regions = lists.Mask(kRegionsList);
    m_languages = lists.Mask("language-alpha2");
    m_countries = lists.Mask("country-alpha2");
    m_given = lists.Mask("given-names");
    m_family = lists.Mask("family-names");
    m_towns = lists.Mask("cities");
    m_countryNames = lists.Mask("country-names");
    m_city = model.FindKind("city");
    m_text = model.FindKind("text");
    m_person = model.FindKind("person-name");
    m_integer = model.FindKind("integer");
    m_phone = model.FindKind("phone-number");
    m_hexColor = model.FindKind("hex-color");
    m_boolean = model.FindKind("boolean");
    m_version = model.FindKind("version");
    m_language = model.FindKind("language-alpha2");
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
}  // namespace tarnwick::kinds
