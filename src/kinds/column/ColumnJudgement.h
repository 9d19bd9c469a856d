// A column's kind weighed as a whole against no kind. Its values' answers propose a kind; the
// column as a whole says what no single value does: that its codes match a list no more often
// than codes of their shape would by chance, that they are written against the list's case,
// that its few words repeated many times are categories rather than names, that one or two
// distinct values prove little, that its header names things of no kind. Each is a term of
// log-odds; their sum, mapped through a calibration measured on labelled columns of real
// tables, is the probability that the column is of the kind.
#ifndef TARNWICK_KINDS_COLUMNJUDGEMENT_H
#define TARNWICK_KINDS_COLUMNJUDGEMENT_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/model/KindModel.h"

namespace tarnwick::kinds {

class ColumnJudgement {
  public:
    // What counted against the kind that came closest (bits of Verdict::against).
    enum Against : unsigned {
        kShare = 1,        // too few of its values have it as their likeliest kind
        kChance = 2,       // its codes match the list no more than chance or another list gives
        kDistinct = 4,     // one or two distinct values, and no strict check
        kHeader = 8,       // the header names things of no kind
        kCategories = 16,  // few common words repeated: categories, not names
        kShape = 32,       // a shape the kind does not take (offsets, identifiers)
        kCase = 64,        // written in another case than the list's
        kRegions = 128,    // names of regions (provinces, states, counties), not of towns
    };

    // What the values' answers propose.
    struct Candidate {
        int kind = KindModel::kNoKind;
        double share = 0;       // of the values whose likeliest kind it is
        double confidence = 0;  // their mean confidence in it
        std::uint64_t values = 0;
        std::uint64_t distinct = 0;
        bool named = false;        // the header names the kind
        bool namesNoKind = false;  // the header names things of no kind, and no kind
        bool recased = false;      // its values were weighed capitalised, as names are written
        bool hinted = false;       // the header says it holds names of the kind (HintsAt)
    };

    struct Verdict {
        int kind = KindModel::kNoKind;
        // The probability that the answer, the kind or no kind, is right.
        double confidence = 0;
        // The kind weighed, and the probability that the column is of it.
        int closest = KindModel::kNoKind;
        double closestConfidence = 0;
        unsigned against = 0;
    };

    // The chance that a value of this shape is in a list: the share of the shape's space (26
    // letters, 10 digits a place, case folded) that the list's entries of that shape cover.
    // shape: a KindLists::ShapeKey.
    static double ChanceOf(const KindLists::Shapes& shapes, std::uint64_t shape);

    explicit ColumnJudgement(const KindModel& model);

    // values: the column's distinct values (those kept).
    Verdict Judge(const Candidate& candidate, const std::vector<std::string_view>& values) const;

    // Free text is written in everyday words: the share of the values (each distinct value
    // weighed by its count) of two words or more whose words after the first are mostly
    // everyday words in small letters ("thank you", "PDF document", "lines of verse", where
    // names of things are capitalised: "Management Utility"), and the kind of free text.
    double ProseShare(const std::vector<std::string_view>& values,
                      const std::vector<std::uint64_t>& counts) const;
    int TextKind() const { return m_text; }
    // The share of the values (weighed by count) written as only persons' names are: initials
    // and a surname ("S. Coe"), a surname and initials ("Coe, S."); and the kind of such names.
    double NameShapeShare(const std::vector<std::string_view>& values,
                          const std::vector<std::uint64_t>& counts) const;
    int PersonKind() const { return m_person; }
    // The share of the distinct values that only people are named: a given name and a surname
    // ("Ajay Chandra"), or a given name that no town bears ("Adrienne", where "Victoria" is
    // both).
    double PeopleShare(const std::vector<std::string_view>& values) const;
    // The share of the values (weighed by count) that are towns as addresses write them, alone
    // or followed by their region or country ("Reading, MA", "Nagoya, Japan"), and the kind.
    double TownShare(const std::vector<std::string_view>& values,
                     const std::vector<std::uint64_t>& counts) const;
    int CityKind() const { return m_city; }
    // The share of the values (weighed by count) that are locale tags, a language code and a
    // country code ("pt_BR", "en-GB"), or language codes alone ("de"); and the kind of their
    // language parts.
    double LocaleShare(const std::vector<std::string_view>& values,
                       const std::vector<std::uint64_t>& counts) const;
    int LanguageKind() const { return m_language; }

  private:
    // A shape no column of the kind shows, or codes written as no name is.
    static constexpr double kWrongShape = 10.0;

    struct Traits {
        bool strict = false;  // a check that chance rarely passes (e-mail, UUID, date ...)
        bool words = false;   // names and words that everyday words can be (city, person)
        bool names = false;   // ... names of places and people, written with capitals
        // A shipped kind that values of a table's own categories and codes often pass.
        bool loose = false;
        int list = -1;        // the list a value must be in, for a kind of a list
        bool codes = false;   // ... a list of short codes
        char letterCase = 0;  // the case its entries are written in: 'u', 'l', 't' or 0
    };

    double CodeTerms(const Traits& traits, const std::vector<std::string_view>& values,
                     unsigned& against) const;
    double WordTerms(const Candidate& candidate, const std::vector<std::string_view>& values,
                     unsigned& against) const;
    double ShapeTerms(const Candidate& candidate, const std::vector<std::string_view>& values,
                      unsigned& against) const;
    bool IsCommonWords(std::string_view value) const;
    bool IsEverydayWord(std::string_view word) const;
    bool IsProse(std::string_view value) const;
    bool IsNameShaped(std::string_view value) const;
    bool IsLocaleTag(std::string_view value) const;
    bool IsTownWhere(std::string_view value) const;
    // The share of the values, each weighed by its count, that pass test.
    double ShareOf(const std::vector<std::string_view>& values,
                   const std::vector<std::uint64_t>& counts,
                   bool (ColumnJudgement::*test)(std::string_view) const) const;

    const KindModel& m_model;
    std::vector<Traits> m_traits;
    // The bits of the lists of the dictionary's words and of those it writes with a capital
    // only (0 for a model without them).
    std::uint64_t m_words = 0;
    std::uint64_t m_nameWords = 0;
    std::uint64_t m_regions = 0;    // ... of the names of regions
    std::uint64_t m_languages = 0;  // ... of the two-letter language and country codes
    std::uint64_t m_countries = 0;
    std::uint64_t m_given = 0;  // ... of given names and of surnames
    std::uint64_t m_family = 0;
    std::uint64_t m_towns = 0;
    std::uint64_t m_countryNames = 0;
    int m_city = KindModel::kNoKind;
    int m_text = KindModel::kNoKind;
    int m_person = KindModel::kNoKind;
    int m_integer = KindModel::kNoKind;
    int m_phone = KindModel::kNoKind;
    int m_hexColor = KindModel::kNoKind;
    int m_boolean = KindModel::kNoKind;
    int m_version = KindModel::kNoKind;
    int m_language = KindModel::kNoKind;
};

}  // namespace tarnwick::kinds

#endif
