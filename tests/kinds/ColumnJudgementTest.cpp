// A column judged as a whole, as a host sees it through libTarnwickKinds.so and the shipped
// model: columns that look like a kind by chance (categories, codes of a list's shape, one or
// two values, identifiers, offsets) answer no kind, and real columns of a kind, however
// written, keep it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tarnwick/kinds.h"

namespace {

// A value and how often the column holds it.
using Counted = std::vector<std::pair<std::string, std::uint64_t>>;

// What the library answers for one column, with kinds given as their ids and "-" for none. The
// field closest is the kind that was weighed, which may be set even when kind is "-"; against is a
// set of TARNWICK_AGAINST_ bits.
struct Judged {
    std::string kind;
    double confidence = 0;
    std::string closest;
    unsigned against = 0;
};

// Each test opens the model for itself and closes it again, so no test depends on what another did
// with it.
class ColumnJudgementTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A null path asks for the installed model. If it cannot be opened, the fatal failure in
        // SetUp makes GoogleTest skip the test's body, so no test runs on a null model; TearDown
        // is still called.
        ASSERT_EQ(TarnwickKindsOpen(nullptr, &m_model), 0) << TarnwickKindsLastError();
    }
    void TearDown() override { TarnwickKindsClose(&m_model); }

    // TARNWICK_NO_KIND is caught before the model is asked, since it has no description. The id is
    // read only after Describe has succeeded and set it.
    std::string Id(int kind) const {
        const char* id = nullptr;
        return kind == TARNWICK_NO_KIND || TarnwickKindsDescribe(m_model, kind, &id, nullptr) != 0
                   ? "-"
                   : id;
    }
    // Takes a column through its whole life: create, name, add the values, read the two answers,
    // destroy. The checks are EXPECT and not ASSERT because a fatal assertion can only be used in
    // a function that returns void. The two answers are also held against each other: if the kind
    // weighed has probability 0.3 and the column answers no kind, the confidence must be 0.7.
    Judged Judge(const std::string& name, const Counted& values) {
        TarnwickColumn* column = nullptr;
        EXPECT_EQ(TarnwickColumnCreate(m_model, &column), 0);
        // An empty name means that the column has no header at all, so the call is left out
        // instead of passing an empty one.
        if (!name.empty()) {
            EXPECT_EQ(TarnwickColumnName(column, name.data(), name.size()), 0);
        }
        for (const auto& [value, count] : values) {
            // A repeated value is added once with its count. The length goes along in bytes, which
            // for accented words is more than the number of letters.
            EXPECT_EQ(TarnwickColumnAdd(column, value.data(), value.size(), count), 0);
        }
        TarnwickColumnSummary summary;
        EXPECT_EQ(TarnwickColumnFigures(column, &summary), 0);
        int closest = TARNWICK_NO_KIND;
        double probability = 0;
        Judged judged;
        EXPECT_EQ(TarnwickColumnJudgement(column, &closest, &probability, &judged.against), 0);
        // The column can go before the ids are looked up, because Id asks only the model.
        TarnwickColumnDestroy(&column);
        judged.kind = Id(summary.kind);
        judged.confidence = summary.confidence;
        judged.closest = Id(closest);
        // The answer's confidence is the probability of the kind weighed, or of its absence.
        EXPECT_DOUBLE_EQ(summary.kind == TARNWICK_NO_KIND ? 1 - probability : probability,
                         summary.confidence);
        return judged;
    }
    // The count applies to each value and not to the column: Male and Female with 40 make 80 rows
    // but only two distinct values.
    static Counted Each(const std::vector<std::string>& values, std::uint64_t count = 1) {
        Counted counted;
        for (const std::string& value : values) {
            counted.emplace_back(value, count);
        }
        return counted;
    }

    // Owned by the fixture; Judge creates its columns from it, so they have to be destroyed before
    // TearDown closes it.
    TarnwickKinds* m_model = nullptr;
};

// A case passes only if no kind is answered and the reasons include the ones named. Without the
// second condition, a column could be refused for some unrelated reason and the rule it was
// written for could stop working unnoticed.
TEST_F(ColumnJudgementTest, ColumnsOfNoKindThatMatchAListByChance) {
    struct Case {
        const char* what;
        std::string name;
        Counted values;
        // With 0, only the missing kind is checked.
        unsigned against;  // what must be among the reasons
    };
    // Many of these columns would pass a test made value by value. MS and CO are American states
    // and also ISO country codes, and as roughly 250 of the 676 pairs of letters are such codes,
    // many matches prove little. A prefix like 3C5AB4 has the six hex digits of a colour, and
    // social security numbers have dashed groups like phone numbers. The same categories appear
    // with and without a header, to show that the refusal does not depend on the name.
    const std::vector<Case> cases = {
        {"two categories repeated", "sex", Each({"Male", "Female"}, 40),
         TARNWICK_AGAINST_CATEGORIES},
        {"the same, unnamed", "", Each({"Male", "Female"}, 40), TARNWICK_AGAINST_CATEGORIES},
        {"three everyday words", "race", Each({"White", "Black", "Other"}, 25),
         TARNWICK_AGAINST_CATEGORIES},
        {"colour words", "", Each({"Red", "Blue", "Green", "White"}, 10),
         TARNWICK_AGAINST_CATEGORIES},
        {"weather words", "", Each({"drizzle", "rain", "sun", "snow", "fog"}, 30), 0},
        {"airport codes", "", Each({"ANC", "JFK", "LAX", "ORD", "SFO", "SEA", "BOS", "DEN"}),
         TARNWICK_AGAINST_CASE},
        {"team codes", "team", Each({"BOS", "NYY", "TOR", "TBR", "BAL", "CLE", "DET", "KCR"}, 3),
         TARNWICK_AGAINST_HEADER},
        {"US states", "", Each({"MS", "TX", "CO", "NY", "FL", "WA", "OR", "NV", "UT", "WI"}),
         TARNWICK_AGAINST_CHANCE},
        {"words shortened", "",
         Each({"And", "Ant", "Aps", "Aqr", "Aql", "Ara", "Ari", "Aur", "Boo", "Cae", "Cam",
               "Cnc", "CVn", "CMa", "CMi", "Cap", "Car", "Cas", "Cen", "Cep", "Cet", "Cha",
               "Cir", "Col", "Com", "CrA", "CrB", "Crv", "Crt", "Cru", "Cyg", "Del", "Dor"}),
         TARNWICK_AGAINST_CASE},
        {"sports' country codes, a list that shares many of ISO's", "",
         Each({"USA", "GER", "FRA", "ITA", "ESP", "GBR", "NED", "SUI", "SWE", "NOR", "DEN", "AUT",
               "BEL", "CAN", "JPN", "CHN", "KOR", "AUS", "BRA", "ARG", "POR", "GRE", "CRO", "BUL"}),
         TARNWICK_AGAINST_CHANCE},
        {"one two-letter code", "", Each({"DE"}, 50), TARNWICK_AGAINST_DISTINCT},
        {"short lower-case categories", "", Each({"abc", "xyz", "def", "pqr"}, 5), 0},
        {"identifiers", "", Each({"17-000646", "17-000647", "18-000001", "18-000102"}),
         TARNWICK_AGAINST_SHAPE},
        {"social security numbers", "ssn",
         Each({"123-45-6789", "987-65-4321", "555-12-3456", "111-22-3333", "222-33-4444"}),
         TARNWICK_AGAINST_SHAPE},
        {"latitudes with their hemisphere", "latitude",
         Each({"41.9055N", "7.3734N", "43.75N", "12.5S", "33.9S", "0.25N", "51.5074N"}),
         TARNWICK_AGAINST_SHAPE},
        {"UTC offsets", "", Each({"+0100", "-0500", "+0530", "+0000", "-0800"}),
         TARNWICK_AGAINST_SHAPE},
        {"vendors' prefixes of MAC addresses", "oui",
         Each({"00000C", "00000E", "000010", "00001D", "0000AA", "00A0C9", "3C5AB4"}),
         TARNWICK_AGAINST_SHAPE},
        {"titles of pages", "title",
         Each({"Wikipedia Page", "Information Page", "Nine Planets Page", "Image Page"}, 4),
         TARNWICK_AGAINST_HEADER},
        {"an unknown", "", Each({"Unknown"}, 12), TARNWICK_AGAINST_DISTINCT},
        {"measures with their units", "weight",
         Each({"1420 g", "690 g", "780 g", "12 kg", "3.5 kg", "250 g", "1.2 kg", "95 g"}), 0},
        {"product names that repeat", "",
         Each({"Blue widget", "Red gadget", "Green gizmo", "Silver sprocket"}, 3), 0},
        {"two flags and a third word", "answer", Each({"Yes", "No", "Maybe"}, 6),
         TARNWICK_AGAINST_CATEGORIES},
        {"a setting that is on, off or automatic", "", Each({"on", "off", "auto"}, 4),
         TARNWICK_AGAINST_CATEGORIES},
        {"verbs in small letters, accents and all, that no list of towns holds", "verb",
         Each({"abîmer",    "acétyler",   "allécher", "anhéler",    "avérer",   "bâfrer",
               "bâter",     "bréler",     "agréger",  "cautériser", "célébrer", "céder",
               "compléter", "considérer", "créer",    "décider",    "déclarer", "décorer",
               "défendre",  "dégager",    "déjeuner", "délivrer",   "démolir",  "dépasser",
               "dépenser",  "déranger",   "désirer",  "détester",   "détruire", "développer",
               "écouter",   "écrire",     "égarer",   "élever",     "éliminer", "émettre",
               "énerver",   "épeler",     "éplucher"}),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Judged judged = Judge(c.name, c.values);
        // The closest kind is printed on failure because it tells which list or check the column
        // was mistaken for.
        EXPECT_EQ(judged.kind, "-") << "closest " << judged.closest;
        // Asks for a subset, so further reasons are allowed. If 4 is required, 12 passes because
        // 12 & 4 is 4, and 8 fails because 8 & 4 is 0.
        EXPECT_EQ(judged.against & c.against, c.against) << judged.against;
    }
}

// The counterpart of the test above, with columns that lie close to the refused ones. A change
// that makes the judgement stricter tends to show here, and one that makes it looser shows there,
// so the two are best read together.
TEST_F(ColumnJudgementTest, ColumnsOfAKindKeepItHoweverWritten) {
    struct Case {
        const char* what;
        std::string name;
        Counted values;
        const char* kind;
    };
    // Several cases differ from a refused column in one respect only. A single country code is
    // kept under the header "country", while DE alone without a header is refused. "unknown" is 2
    // rows of 702 beside yes and no, while "Maybe" is a third of its column and makes it a set of
    // categories. In the column of countries by name and by code, the names hold 110 of 205 rows
    // and five of the seven distinct values, so the name kind wins although USA is the most
    // frequent value.
    const std::vector<Case> cases = {
        {"language codes", "", Each({"eng", "fra", "deu", "spa", "ita", "nld", "swe", "pol"}),
         "language-alpha3"},
        {"country codes", "", Each({"DE", "FR", "IT", "ES", "PL", "SE", "DK", "FI", "NO"}),
         "country-alpha2"},
        {"a named country column of one code", "country", Each({"USA"}, 30), "country-alpha3"},
        {"currency codes", "", Each({"EUR", "USD", "GBP", "JPY", "CHF"}, 2), "currency-code"},
        {"cities", "", Each({"Chicago", "Boston", "Denver", "Seattle", "Austin"}), "city"},
        {"cities in small letters", "",
         Each({"chicago", "boston", "denver", "seattle", "austin", "new york"}), "city"},
        {"colours without their # under a colour header", "colour",
         Each({"ff0000", "00ff00", "0000ff", "c0c0c0"}), "hex-color"},
        {"surnames that are towns too, under a surname header", "surname",
         Each({"Nielsen", "Lincoln", "Washington", "Jackson", "Madison", "Clinton", "Garcia",
               "Smith", "Johnson", "Miller"}),
         "person-name"},
        {"capitals that are countries' names too, under a capital header", "capital",
         Each({"Panama", "Mexico", "Kuwait", "Singapore", "Luxembourg", "Paris", "Rome", "Lima",
               "Madrid"}),
         "city"},
        {"full names beside surnames that are towns' names too", "",
         Each({"Ajay Chandra", "Ben McClure", "Maria Lopez", "Tom Becker", "Anna Kowalski",
               "John Miller", "Sara Nilsson", "Paul Meyer", "Bellamy", "Hastings", "Whitman",
               "Rockwell", "Foreman", "Herrick", "Wagoner", "Puckett", "Lancaster", "Franklin"}),
         "person-name"},
        {"initials and surnames no list holds", "",
         Each({"S. Coe", "M. Farah", "H. Gebrselassie", "K. Bekele", "P. Radcliffe",
               "J.R.R. Tolkien", "A. B. Okonkwo"}),
         "person-name"},
        {"surnames and initials, written tight", "",
         Each({"Smith,J.", "Jones,A.B.", "Miller,K.", "Garcia,M.", "Nakamura, T.", "Oyelaran, F."}),
         "person-name"},
        {"countries as people write them", "",
         Each({"Russia", "Turkey", "Cape Verde", "Brunei", "St. Lucia", "East Timor", "Macau",
               "Palestine"}),
         "country-name"},
        {"countries by name and by code under a country header", "country",
         Counted{{"Canada", 40},
                 {"Germany", 30},
                 {"France", 20},
                 {"Japan", 10},
                 {"Italy", 10},
                 {"USA", 90},
                 {"UK", 5}},
         "country-name"},
        {"phone numbers", "", Each({"+1 212 555 0187", "(312) 555-0143", "+44 20 7946 0958"}),
         "phone-number"},
        {"phone numbers in dashed groups", "",
         Each({"212-555-0187", "02-555-1234", "312-555-0143", "03-9876-5432", "415-555-2671"}),
         "phone-number"},
        {"certificates' dates, the clock between the day and the year", "not_before",
         Each({"May  5 09:37:37 2011 GMT", "Oct 29 15:59:56 2008 GMT", "Dec 20 09:37:33 2018 GMT",
               "Jan  1 00:00:00 2030 GMT"}),
         "datetime"},
        {"towns with their region or country, as addresses write them", "address",
         Each({"Reading, MA", "Nagoya, Japan", "New York", "Springfield, IL", "Lyon, France",
               "Austin, TX", "Leeds, England", "Toronto, ON"}),
         "city"},
        {"locales, a language and a country", "",
         Each({"en_US", "pt_BR", "de_DE", "fr_CA", "zh-CN", "es_MX", "ja_JP", "ru_RU", "nl"}),
         "language-alpha2"},
        {"two booleans", "", Each({"true", "false"}, 20), "boolean"},
        {"flags with a stray word among many", "",
         Counted{{"yes", 400}, {"no", 300}, {"unknown", 2}}, "boolean"},
        {"one e-mail address", "", Each({"ada@example.org"}, 3), "email"},
        {"whole numbers", "", Each({"12", "7", "1990", "42", "-3"}), "integer"},
        {"versions of a major number alone under a version header", "version",
         Each({"1.1", "1.2", "2.0", "2.1", "3.0", "7", "8", "9", "10"}), "version"},
        {"phrases of everyday words", "",
         Each({"thank you", "search and rescue", "never mind", "general definitions",
               "lines of verse", "as soon as possible"}),
         "text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Judged judged = Judge(c.name, c.values);
        EXPECT_EQ(judged.kind, c.kind)
            << "closest " << judged.closest << " against " << judged.against;
        // For a column with a kind, the confidence is that kind's probability, so the answer has
        // to be at least as likely as its absence.
        EXPECT_GE(judged.confidence, 0.5);
    }
}

// With one or two distinct values, the number of rows adds little: what counts is how hard it is
// to match the kind by accident.
TEST_F(ColumnJudgementTest, OneOrTwoValuesAreConfidentOnlyOfAStrictCheck) {
    // An address needs its @ and a dotted domain, which hardly any other text has, so a single
    // value is enough for 0.9.
    EXPECT_GE(Judge("", Each({"ada@example.org"}, 3)).confidence, 0.9);
    EXPECT_GE(Judge("", Each({"2023-01-15", "2023-01-16"}, 4)).confidence, 0.9);
    // DE and Paris match by being in a list, and short codes and common names get into lists
    // easily, so fifty repetitions must not make the answer confident.
    for (const Counted& values : {Each({"DE"}, 50), Each({"Paris", "Lyon"}, 9)}) {
        SCOPED_TRACE(values.front().first);
        const Judged judged = Judge("", values);
        // Either outcome is allowed: no kind, whatever its confidence, or a kind held below 0.9.
        // The confidence cannot be tested alone, because a firm "no kind" may well exceed 0.9.
        EXPECT_TRUE(judged.kind == "-" || judged.confidence < 0.9) << judged.kind;
    }
}

// With no values there is not even a closest kind, unlike in a refused column, and no reason may
// be set, since nothing was weighed that a reason could speak against.
TEST_F(ColumnJudgementTest, AnEmptyColumnWeighsNoKind) {
    const Judged judged = Judge("", {});
    EXPECT_EQ(judged.kind, "-");
    EXPECT_EQ(judged.closest, "-");
    EXPECT_EQ(judged.against, 0u);
}

TEST_F(ColumnJudgementTest, RefusesNullArguments) {
    int closest = 0;
    double probability = 0;
    unsigned against = 0;
    EXPECT_EQ(TarnwickColumnJudgement(nullptr, &closest, &probability, &against), -1);
    TarnwickColumn* column = nullptr;
    // A real column is needed from here on, so that each call below has exactly one null argument
    // and its -1 can come from that argument alone. If creation fails, the test ends here with
    // nothing to destroy.
    ASSERT_EQ(TarnwickColumnCreate(m_model, &column), 0);
    EXPECT_EQ(TarnwickColumnJudgement(column, nullptr, &probability, &against), -1);
    EXPECT_EQ(TarnwickColumnJudgement(column, &closest, nullptr, &against), -1);
    EXPECT_EQ(TarnwickColumnJudgement(column, &closest, &probability, nullptr), -1);
    // Reached even when one of the checks above fails, as they do not end the test.
    TarnwickColumnDestroy(&column);
}

}  // namespace
