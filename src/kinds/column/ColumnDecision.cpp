// A column's decision: its kept values' sums weighed as a whole (ColumnJudgement), again
// capitalised for names written small, and as free text.
#include <algorithm>
#include <string>

#include "kinds/base/Text.h"
#include "kinds/column/Column.h"
#include "kinds/column/ColumnJudgement.h"
#include "kinds/column/HeaderHints.h"

namespace tarnwick::kinds {

namespace {

// Whole numbers agree with a column of decimals once this share of its values have a fraction.
constexpr double kDecimalShare = 0.1;
// The share of a column that must be locale tags (or language codes) to be weighed by its
// languages.
constexpr double kLocaleShare = 0.8;
// The share of a column that must be towns, alone or with their region, to be weighed as such.
constexpr double kTownShare = 0.6;
// A column split between names of people and towns: each at least this share, together this.
constexpr double kSplitNames = 0.25;
constexpr double kSplitNamesTogether = 0.8;
// The ways of writing one thing.
constexpr std::string_view kWritings[][4] = {
    {"country-name", "country-alpha2", "country-alpha3", "country-numeric"},
    {"language-alpha2", "language-alpha3", "", ""},
    {"ipv4", "ipv6", "", ""}};
// The kinds of names that the same words can be.
constexpr std::string_view kNameKinds[] = {"city", "person-name", "country-name"};

// Nine in ten of the lettered values are words in small letters only.
bool IsWrittenSmall(const std::vector<std::string_view>& values) {
    std::size_t lettered = 0;
    std::size_t small = 0;
    for (std::string_view value : values) {
        const char letterCase = LetterCase(value);
        lettered += letterCase != 0 ? 1 : 0;
        small += letterCase == 'l' ? 1 : 0;
    }
    return lettered > 0 && small >= 0.9 * static_cast<double>(lettered);
}

// Each word with its first letter a capital: "new york" as "New York".
std::string Capitalised(std::string_view value) {
    std::string text(value);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((i == 0 || text[i - 1] == ' ' || text[i - 1] == '-') && IsLower(text[i])) {
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
        }
    }
    return text;
}

}  // namespace

const Column::Figures& Column::Decide() {
    if (!m_decided) {
        m_figures = Judge();
        m_decided = true;
    }
    return m_figures;
}

Column::Figures Column::Judge() {
    Figures figures;
    figures.values = m_values;
    figures.empty = m_empty;
    figures.distinct = m_distinct.Size();
    figures.distinctCapped = m_capped;
    figures.examples = static_cast<int>(std::min<std::size_t>(m_distinct.Size(), kExamples));
    if (m_values == 0) {
        figures.confidence = 1;  // nothing but empty values: surely of no kind
        return figures;
    }
    std::vector<std::string_view> distinct;
    std::vector<std::uint64_t> counts;
    distinct.reserve(m_distinct.Size());
    counts.reserve(m_distinct.Size());
    for (const Entry& entry : m_distinct.Entries()) {
        distinct.push_back(ValueOf(entry));
        counts.push_back(entry.count);
    }
    const ColumnJudgement judgement(m_model);
    Weigh(judgement, distinct, false, figures);
    // Names of places and people written in small letters ("chicago") are the same names:
    // such a column is weighed again with its words capitalised, and a kind of names found so
    // counts only as strongly as the case it is written in allows.
    if (figures.kind == KindModel::kNoKind && !m_capped && IsWrittenSmall(distinct)) {
        std::vector<std::string> capitalised(distinct.size());
        std::vector<std::string_view> views(distinct.size());
        for (std::size_t i = 0; i < distinct.size(); ++i) {
            capitalised[i] = Capitalised(distinct[i]);
            views[i] = capitalised[i];
        }
        Figures again = figures;
        Weigh(judgement, views, true, again);
        if (again.kind != KindModel::kNoKind) {
            figures = again;
        }
    }
    // Free text that no single value shows as such: a column of phrases in everyday words;
    // names of people that their values' layout shows and no list holds (S. Coe, Coe, S.).
    if (figures.kind == KindModel::kNoKind && !m_capped) {
        // Free text rarely says the same twice, where names of things and categories repeat.
        const double prose = judgement.ProseShare(distinct, counts);
        if (prose >= 0.5 &&
            static_cast<double>(m_distinct.Size()) >= 0.8 * static_cast<double>(m_values)) {
            WeighLaidOut(judgement, distinct, judgement.TextKind(), prose, figures);
        }
    }
    if (figures.kind == KindModel::kNoKind && !m_capped) {
        const double shaped = judgement.NameShapeShare(distinct, counts);
        if (shaped >= 0.6) {
            WeighLaidOut(judgement, distinct, judgement.PersonKind(), shaped, figures);
        }
    }
    // Towns as addresses write them, with their region or country ("Reading, MA").
    if (figures.kind == KindModel::kNoKind && !m_capped) {
        const double towns = judgement.TownShare(distinct, counts);
        if (towns >= kTownShare) {
            WeighLaidOut(judgement, distinct, judgement.CityKind(), towns, figures);
        }
    }
    // Locales ("pt_BR", "en-GB") are languages, each made more precise by a country: such a
    // column is weighed by its languages' codes.
    if (figures.kind == KindModel::kNoKind && !m_capped) {
        const double tagged = judgement.LocaleShare(distinct, counts);
        if (tagged >= kLocaleShare) {
            std::vector<std::string_view> languages;
            for (std::string_view value : distinct) {
                languages.push_back(value.substr(0, 2));
            }
            std::sort(languages.begin(), languages.end());
            languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
            WeighLaidOut(judgement, languages, judgement.LanguageKind(), tagged, figures);
        }
    }
    return figures;
}

bool Column::IsNamed(int kind) const {
    return std::find(m_namedKinds.begin(), m_namedKinds.end(), kind) != m_namedKinds.end();
}

int Column::HintedNames() const {
    int hinted = KindModel::kNoKind;
    for (std::string_view id : kNameKinds) {
        if (HintsAt(m_name, id)) {
            if (hinted != KindModel::kNoKind) {
                return KindModel::kNoKind;  // a header of two kinds of names chooses neither
            }
            hinted = m_model.FindKind(id);
        }
    }
    return hinted;
}

void Column::WeighLaidOut(const ColumnJudgement& judgement,
                          const std::vector<std::string_view>& distinct, int kind, double share,
                          Figures& figures) {
    if (kind == KindModel::kNoKind) {
        return;
    }
    ColumnJudgement::Candidate candidate;
    candidate.kind = kind;
    candidate.share = share;
    candidate.confidence = share;
    candidate.values = m_values;
    candidate.distinct = m_distinct.Size();
    candidate.namesNoKind = m_namedKinds.empty() && NamesNoKind(m_name);
    candidate.named = IsNamed(kind);
    candidate.hinted = HintsAt(m_name, m_model.Kinds()[static_cast<std::size_t>(kind)].id);
    const ColumnJudgement::Verdict verdict = judgement.Judge(candidate, distinct);
    if (verdict.kind != KindModel::kNoKind) {
        figures.share = share;
        TakeVerdict(verdict, figures);
    }
}

void Column::TakeVerdict(const ColumnJudgement::Verdict& verdict, Figures& figures) {
    figures.kind = verdict.kind;
    figures.confidence = verdict.confidence;
    figures.closest = verdict.closest;
    figures.closestConfidence = verdict.closestConfidence;
    figures.against = verdict.against;
}

void Column::Weigh(const ColumnJudgement& judgement, const std::vector<std::string_view>& distinct,
                   bool recased, Figures& figures) {
    const Sums sums = SumsOf(distinct, recased);
    // The values classified beyond the kept ones stand for all values beyond them.
    const double scale = m_sampledValues == 0 ? 0.0
                                              : static_cast<double>(m_overflowValues) /
                                                    static_cast<double>(m_sampledValues);
    const std::size_t kinds = sums.top.size() - 1;
    std::vector<double> top(kinds + 1);
    std::vector<double> mass(kinds + 1);
    for (std::size_t k = 0; k <= kinds; ++k) {
        top[k] = static_cast<double>(sums.top[k]) + scale * static_cast<double>(m_overflow.top[k]);
        mass[k] =
            static_cast<double>(sums.mass[k]) + scale * static_cast<double>(m_overflow.mass[k]);
    }
    std::vector<double> agreeing = top;
    const int decimal = m_model.FindKind("decimal");
    const int integer = m_model.FindKind("integer");
    // Numeric country codes are whole numbers too: a column of numbers takes them in once a
    // tenth of its values are whole numbers no code list holds, as a column of codes takes in
    // none of its numbers.
    const int numeric = m_model.FindKind("country-numeric");
    if (integer >= 0 && numeric >= 0 &&
        top[integer] >= kDecimalShare * static_cast<double>(m_values)) {
        agreeing[integer] += top[numeric];
        mass[integer] += mass[numeric];
    }
    // Under a header that names versions, whole numbers are versions of a major number alone
    // (Debian 7, 8, ...), and decimals are versions too (1.1, 2.0).
    const int version = m_model.FindKind("version");
    if (version >= 0 && integer >= 0 && decimal >= 0 &&
        std::find(m_namedKinds.begin(), m_namedKinds.end(), version) != m_namedKinds.end() &&
        top[version] >= kDecimalShare * static_cast<double>(m_values)) {
        for (int absorbed : {integer, decimal}) {
            agreeing[version] += agreeing[absorbed];
            mass[version] += mass[absorbed];
            agreeing[absorbed] = 0;
            mass[absorbed] = 0;
        }
    }
    if (decimal >= 0 && integer >= 0 &&
        top[decimal] >= kDecimalShare * static_cast<double>(m_values)) {
        agreeing[decimal] += agreeing[integer];
        mass[decimal] += mass[integer];
    }
    // A header that names one thing written several ways (a country by its name or a code,
    // an address of either IP version) takes a column that mixes them (France, USA, DE) as of
    // the way most of its values are written.
    for (const auto& group : kWritings) {
        int most = KindModel::kNoKind;
        for (std::string_view id : group) {
            const int kind = m_model.FindKind(id);
            if (kind >= 0 && IsNamed(kind) && (most < 0 || mass[kind] > mass[most])) {
                most = kind;
            }
        }
        for (std::string_view id : group) {
            const int kind = m_model.FindKind(id);
            if (most >= 0 && kind >= 0 && kind != most && IsNamed(kind)) {
                agreeing[most] += agreeing[kind];
                mass[most] += mass[kind];
                agreeing[kind] = 0;
                mass[kind] = 0;
            }
        }
    }
    // Names of towns, of people and of countries are often the same words (Lincoln, Nielsen,
    // Panama): under a header that says which of them its column holds ("capital", "surname"),
    // the values' other names agree with it.
    const int hinted = HintedNames();
    if (hinted >= 0) {
        for (std::string_view id : kNameKinds) {
            const int other = m_model.FindKind(id);
            if (other >= 0 && other != hinted) {
                agreeing[hinted] += agreeing[other];
                mass[hinted] += mass[other];
                agreeing[other] = 0;
                mass[other] = 0;
            }
        }
    }
    // Without such a header, a column split between names of people and of towns whose values
    // are often names only people bear (Ajay Chandra, Adrienne, beside Bellamy, Hastings:
    // surnames that are towns' names too) is of people.
    const int person = m_model.FindKind("person-name");
    const int city = m_model.FindKind("city");
    if (hinted < 0 && person >= 0 && city >= 0) {
        const double values = static_cast<double>(m_values);
        const double people = agreeing[person] / values;
        const double towns = agreeing[city] / values;
        if (towns >= kSplitNames && people >= kSplitNames &&
            people + towns >= kSplitNamesTogether &&
            judgement.PeopleShare(distinct) >= kSplitNames) {
            agreeing[person] += agreeing[city];
            mass[person] += mass[city];
            agreeing[city] = 0;
            mass[city] = 0;
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < kinds; ++k) {
        if (mass[k] > mass[best]) {
            best = k;
        }
    }
    const double values = static_cast<double>(m_values);
    // The sampled values scaled up to those they stand for may pass the whole by a rounding.
    figures.share = std::min(1.0, agreeing[best] / values);
    ColumnJudgement::Candidate candidate;
    candidate.kind = static_cast<int>(best);
    candidate.share = figures.share;
    candidate.confidence = std::min(1.0, mass[best] / kConfidenceUnit / values);
    candidate.values = m_values;
    candidate.distinct = m_distinct.Size();
    candidate.named =
        std::find(m_namedKinds.begin(), m_namedKinds.end(), candidate.kind) != m_namedKinds.end();
    candidate.namesNoKind = m_namedKinds.empty() && NamesNoKind(m_name);
    candidate.recased = recased;
    candidate.hinted = HintsAt(m_name, m_model.Kinds()[best].id);
    TakeVerdict(judgement.Judge(candidate, distinct), figures);
    // The runners-up: the other kinds that are the likeliest of most values.
    for (int a = 0; a < 2; ++a) {
        double most = 0;
        figures.alternatives[a] = KindModel::kNoKind;
        for (std::size_t k = 0; k < kinds; ++k) {
            const bool taken = static_cast<int>(k) == figures.kind ||
                               (a == 1 && static_cast<int>(k) == figures.alternatives[0]);
            if (!taken && top[k] > most) {
                most = top[k];
                figures.alternatives[a] = static_cast<int>(k);
            }
        }
        figures.alternativeShares[a] = std::min(1.0, most / values);
    }
}

}  // namespace tarnwick::kinds
