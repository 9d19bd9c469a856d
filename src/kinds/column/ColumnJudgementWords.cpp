// The column judgement's tests of words: everyday words, categories, regions and free text
// (see ColumnJudgement.h).
#include <algorithm>
#include <cmath>

#include "kinds/base/Text.h"
#include "kinds/column/ColumnJudgement.h"

namespace tarnwick::kinds {

namespace {

// Log-odds terms, in natural logarithms: per share of the distinct values that are everyday
// words, at most for few values repeated, per share that are names of regions.
constexpr double kCommonWords = 5.0;
constexpr double kRepeatedCap = 2.0;
constexpr double kRegionNames = 4.0;

// A name's word: a capital (or a letter beyond ASCII) and then letters, hyphens, apostrophes.
std::size_t NameWord(std::string_view text) {
    if (text.empty() || !(IsUpper(text[0]) || IsNonAscii(text[0]))) {
        return 0;
    }
    std::size_t end = 1;
    while (end < text.size() && (IsAsciiLetter(text[end]) || IsNonAscii(text[end]) ||
                                 text[end] == '-' || text[end] == '\'')) {
        ++end;
    }
    return end >= 2 ? end : 0;
}

// One to three initials, "J." "J.R.R." "A. B.", each maybe followed by a space.
std::size_t Initials(std::string_view text) {
    std::size_t at = 0;
    int count = 0;
    while (count < 3 && at + 1 < text.size() && IsUpper(text[at]) && text[at + 1] == '.') {
        at += 2;
        at += at < text.size() && text[at] == ' ' ? 1 : 0;
        ++count;
    }
    return count > 0 ? at : 0;
}

}  // namespace

// The way a person's name is written and nothing else is: initials and a surname ("S. Coe",
// "J.R.R. Tolkien") or a surname, a comma and initials ("Coe, S.", "Coe,S.").
bool ColumnJudgement::IsNameShaped(std::string_view value) const {
    const std::size_t initials = Initials(value);
    if (initials > 0) {
        const std::string_view rest = value.substr(initials);
        const std::size_t word = NameWord(rest);
        return word > 0 && word == rest.size() && !IsEverydayWord(rest);
    }
    const std::size_t word = NameWord(value);
    if (word == 0 || word >= value.size() || value[word] != ',') {
        return false;
    }
    std::string_view rest = value.substr(word + 1);
    rest.remove_prefix(!rest.empty() && rest[0] == ' ' ? 1 : 0);
    return !rest.empty() && Initials(rest) == rest.size();
}

// "pt_BR", "en-GB", as locales are named: the language in small letters, the country in
// capitals, each in its list; or a language code alone, as such columns mix them in.
bool ColumnJudgement::IsLocaleTag(std::string_view value) const {
    if (m_languages == 0 || m_countries == 0 || value.size() < 2 || !IsLower(value[0]) ||
        !IsLower(value[1]) ||
        (m_model.Lists().LookupFolded(value.substr(0, 2)) & m_languages) == 0) {
        return false;
    }
    if (value.size() == 2) {
        return true;
    }
    return value.size() == 5 && (value[2] == '_' || value[2] == '-') && IsUpper(value[3]) &&
           IsUpper(value[4]) && (m_model.Lists().LookupFolded(value.substr(3)) & m_countries) != 0;
}

// A town as addresses write it: alone ("New York"), or followed by its region or country
// ("Reading, MA", "Nagoya, Japan", "Lyon, Rhône").
bool ColumnJudgement::IsTownWhere(std::string_view value) const {
    const KindLists& lists = m_model.Lists();
    const std::size_t comma = value.rfind(", ");
    if (comma == std::string_view::npos) {
        return (lists.LookupFolded(value) & m_towns) != 0;
    }
    const std::string_view region = value.substr(comma + 2);
    const bool abbreviated = region.size() >= 2 && region.size() <= 3 &&
                             std::all_of(region.begin(), region.end(), IsUpper);
    return (lists.LookupFolded(value.substr(0, comma)) & m_towns) != 0 &&
           (abbreviated || (lists.LookupFolded(region) & (m_countryNames | m_regions)) != 0);
}

double ColumnJudgement::TownShare(const std::vector<std::string_view>& values,
                                  const std::vector<std::uint64_t>& counts) const {
    if (m_towns == 0 || m_countryNames == 0) {
        return 0;
    }
    return ShareOf(values, counts, &ColumnJudgement::IsTownWhere);
}

double ColumnJudgement::PeopleShare(const std::vector<std::string_view>& values) const {
    if (m_given == 0 || m_family == 0 || m_towns == 0 || values.empty()) {
        return 0;
    }
    const KindLists& lists = m_model.Lists();
    std::vector<std::string_view> words;
    std::size_t people = 0;
    for (std::string_view value : values) {
        SplitWords(value, words);
        if (words.size() == 1) {
            const std::uint64_t in = lists.LookupFolded(value);
            people += (in & m_given) != 0 && (in & m_towns) == 0 ? 1 : 0;
        } else if (words.size() >= 2) {
            people += (lists.LookupFolded(words.front()) & m_given) != 0 &&
                              (lists.LookupFolded(words.back()) & m_family) != 0
                          ? 1
                          : 0;
        }
    }
    return static_cast<double>(people) / static_cast<double>(values.size());
}

double ColumnJudgement::LocaleShare(const std::vector<std::string_view>& values,
                                    const std::vector<std::uint64_t>& counts) const {
    return ShareOf(values, counts, &ColumnJudgement::IsLocaleTag);
}

double ColumnJudgement::ShareOf(const std::vector<std::string_view>& values,
                                const std::vector<std::uint64_t>& counts,
                                bool (ColumnJudgement::*test)(std::string_view) const) const {
    double passed = 0;
    double all = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double count = static_cast<double>(counts[i]);
        passed += (this->*test)(values[i]) ? count : 0;
        all += count;
    }
    return all == 0 ? 0 : passed / all;
}

double ColumnJudgement::NameShapeShare(const std::vector<std::string_view>& values,
                                       const std::vector<std::uint64_t>& counts) const {
    return ShareOf(values, counts, &ColumnJudgement::IsNameShaped);
}

// Few distinct everyday words repeated many times are categories (Male/Female, sun/rain/fog),
// however many of them a list of places or names holds.
double ColumnJudgement::WordTerms(const Candidate& candidate,
                                  const std::vector<std::string_view>& values,
                                  unsigned& against) const {
    double sum = 0;
    // Free text is made of everyday words; names are not.
    const bool names = m_traits[static_cast<std::size_t>(candidate.kind)].names;
    if (names && m_words != 0 && m_nameWords != 0 && !values.empty()) {
        std::size_t common = 0;
        for (std::string_view value : values) {
            common += IsCommonWords(value) ? 1 : 0;
        }
        sum -= kCommonWords * static_cast<double>(common) / static_cast<double>(values.size());
    }
    if (m_regions != 0 && candidate.kind == m_city && !values.empty()) {
        const auto regions = std::count_if(values.begin(), values.end(), [&](std::string_view v) {
            return (m_model.Lists().LookupFolded(v) & m_regions) != 0;
        });
        const double share = static_cast<double>(regions) / static_cast<double>(values.size());
        sum -= kRegionNames * share;
        if (share >= 0.25) {
            against |= kRegions;
        }
    }
    const double repeated = static_cast<double>(candidate.values) /
                            static_cast<double>(std::max<std::uint64_t>(1, candidate.distinct));
    if (candidate.distinct <= 30 && repeated >= 5) {
        sum -= std::min(kRepeatedCap, 0.5 * std::log(repeated));
    }
    if (sum < -1) {
        against |= kCategories;
    }
    return sum;
}

bool ColumnJudgement::IsEverydayWord(std::string_view word) const {
    if (word.empty() || !std::all_of(word.begin(), word.end(), IsAsciiLetter)) {
        return false;
    }
    const std::uint64_t lists = m_model.Lists().LookupFolded(word);
    return (lists & m_words) != 0 && (lists & m_nameWords) == 0;
}

bool ColumnJudgement::IsCommonWords(std::string_view value) const {
    std::vector<std::string_view> words;
    SplitWords(value, words);
    return !words.empty() && std::all_of(words.begin(), words.end(), [&](std::string_view word) {
        return IsEverydayWord(word);
    });
}

bool ColumnJudgement::IsProse(std::string_view value) const {
    std::vector<std::string_view> words;
    SplitWords(value, words);
    // A phrase begins with a word, where a measure begins with its number (1420 g, 3.5 mm).
    if (words.size() < 2 || std::none_of(words[0].begin(), words[0].end(), IsAsciiLetter)) {
        return false;
    }
    std::size_t everyday = 0;
    for (std::size_t w = 1; w < words.size(); ++w) {
        std::string_view word = words[w];
        while (!word.empty() && !IsAsciiLetter(word.back())) {
            word.remove_suffix(1);  // the punctuation after a word
        }
        // Of the words of one letter, the dictionary's letters are units and marks more often
        // than words: only "a" counts.
        const bool letter = word.size() == 1 && word != "a";
        everyday +=
            !letter && std::none_of(word.begin(), word.end(), IsUpper) && IsEverydayWord(word) ? 1
                                                                                               : 0;
    }
    return 2 * everyday >= words.size();
}

double ColumnJudgement::ProseShare(const std::vector<std::string_view>& values,
                                   const std::vector<std::uint64_t>& counts) const {
    if (m_words == 0 || m_nameWords == 0) {
        return 0;
    }
    return ShareOf(values, counts, &ColumnJudgement::IsProse);
}

}  // namespace tarnwick::kinds
