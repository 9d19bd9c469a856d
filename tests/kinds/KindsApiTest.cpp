// The kinds library as a host calls it: libTarnwickKinds.so through include/tarnwick/kinds.h,
// with the shipped model of the build tree, and standard error captured at the descriptor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "support/OutputCapture.h"
#include "support/TempDir.h"
#include "tarnwick/kinds.h"

namespace {

using tarnwick::testing::Capture;
using tarnwick::testing::TempDir;

// Drives the kinds library through its C functions and checks return codes, out-parameters, the
// text written to standard error and the message kept as the last error. The fixture opens the
// shipped model before a test and closes it afterwards; its helpers turn kind indexes into ids, so
// that expectations can be written as names. Values go into a column, a summary is read from it,
// and the column is destroyed, unless it belongs to a profile. Capture wraps calls that are meant
// to fail, so that their messages can be compared. The tests of building and opening model folders
// stand outside the fixture and open models of their own.
class KindsApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A null folder opens the shipped model. A fatal failure in SetUp makes GoogleTest skip
        // the test's body, so the tests may use m_model without checking it; TearDown still runs.
        ASSERT_EQ(TarnwickKindsOpen(nullptr, &m_model), 0) << TarnwickKindsLastError();
    }
    void TearDown() override { TarnwickKindsClose(&m_model); }

    // Gives the id of a kind index as a string of its own. TARNWICK_NO_KIND becomes "-" before the
    // library is asked, so the expectations can use one notation for both.
    std::string Id(int kind) const {
        if (kind == TARNWICK_NO_KIND) {
            return "-";
        }
        const char* id = nullptr;
        EXPECT_EQ(TarnwickKindsDescribe(m_model, kind, &id, nullptr), 0);
        return id;
    }
    std::string Top(const std::string& value) {
        int kinds[4];
        double confidences[4];
        // Tells the room of both arrays on entry; the call writes back how many entries it filled.
        int capacity = 4;
        EXPECT_EQ(TarnwickKindsClassify(m_model, value.data(), value.size(), kinds, confidences,
                                        &capacity),
                  0);
        // Entries come likeliest first, so the first one is the answer; the other three are not
        // looked at.
        return Id(kinds[0]);
    }
    std::string KindOf(const std::vector<std::string>& values) {
        return KindOfNamed(nullptr, values);
    }
    // The kind of a column named name (none when null) holding values.
    std::string KindOfNamed(const char* name, const std::vector<std::string>& values) {
        TarnwickColumn* column = nullptr;
        EXPECT_EQ(TarnwickColumnCreate(m_model, &column), 0);
        // The name has to be given before the first value, because the library refuses to name a
        // column that already holds one.
        if (name != nullptr) {
            EXPECT_EQ(TarnwickColumnName(column, name, std::string(name).size()), 0);
        }
        for (const std::string& value : values) {
            TarnwickColumnAdd(column, value.data(), value.size(), 1);
        }
        TarnwickColumnSummary summary;
        EXPECT_EQ(TarnwickColumnFigures(column, &summary), 0);
        // The summary is a copy held by this function, so its kind is still good once the column
        // is gone; Id then needs only the model.
        TarnwickColumnDestroy(&column);
        return Id(summary.kind);
    }
    // The ids a header alone points to, found without adding a value to the column.
    std::vector<std::string> NamedKinds(const std::string& name) {
        TarnwickColumn* column = nullptr;
        EXPECT_EQ(TarnwickColumnCreate(m_model, &column), 0);
        EXPECT_EQ(TarnwickColumnName(column, name.data(), name.size()), 0);
        int kinds[8];
        // Room for eight on entry and the number of kinds found on return, which bounds the loop
        // below. It is 0 for a header that names no kind.
        int count = 8;
        EXPECT_EQ(TarnwickColumnNamedKinds(column, kinds, &count), 0);
        TarnwickColumnDestroy(&column);
        std::vector<std::string> ids;
        for (int i = 0; i < count; ++i) {
            ids.push_back(Id(kinds[i]));
        }
        return ids;
    }

    // Null until SetUp opens it. Columns and profiles are created from it, so the tests destroy
    // them before TearDown closes it.
    TarnwickKinds* m_model = nullptr;
};

// Classifies each value on its own, without a column or a header to help. The last cases expect
// "-": blank text, and a code that fits no kind.
TEST_F(KindsApiTest, NamesTheKindOfValuesOfEachKind) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Germany", "country-name"},
        {"DE", "country-alpha2"},
        {"DEU", "country-alpha3"},
        {"276", "country-numeric"},
        {"US-CA", "subdivision-code"},
        {"EUR", "currency-code"},
        {"de", "language-alpha2"},
        {"deu", "language-alpha3"},
        {"Latn", "script-code"},
        {"Europe/Berlin", "time-zone"},
        {"application/json", "mime-type"},
        {"443/tcp", "port-protocol"},
        {"www.example.org", "domain-name"},
        {"+49 30 1234567", "phone-number"},
        {"2.36-9+deb12u15", "version"},
        {"anna@example.com", "email"},
        {"https://example.com/a?b=1", "url"},
        {"192.168.1.20", "ipv4"},
        {"2001:db8::1", "ipv6"},
        {"00:1A:2B:3C:4D:5E", "mac-address"},
        {"123e4567-e89b-12d3-a456-426614174000", "uuid"},
        {"2024-03-05", "date"},
        {"14:05:09", "time"},
        {"2024-03-05T14:05:09Z", "datetime"},
        {"-1,234,567", "integer"},
        {"-122.4194", "decimal"},
        {"true", "boolean"},
        {"#ff8800", "hex-color"},
        {"d41d8cd98f00b204e9800998ecf8427e", "hash"},
        {"DE89 3704 0044 0532 0130 00", "iban"},
        {"John Smith", "person-name"},
        {"The quick brown fox jumps over the lazy dog near the river.", "text"},
        {"", "-"},
        {"   ", "-"},
        {"Q9-ZZ-1142", "-"},
    };
    for (const auto& [value, kind] : cases) {
        // The quotes in the failure text make empty and blank values visible.
        EXPECT_EQ(Top(value), kind) << '"' << value << '"';
    }
    // Near misses: spelt almost like a kind, but its check fails.
    const std::vector<std::pair<std::string, std::string>> misses = {
        {"300.1.1.1", "ipv4"},
        {"2023-02-29", "date"},
        {"DE89 3704 0044 0532 0130 01", "iban"},
        {"25:61", "time"},
        {"00:1A:2B:3C:4D", "mac-address"},
        {"anna@", "email"},
        {"XZX", "currency-code"}};
    for (const auto& [value, kind] : misses) {
        // Asserts only what the value is not. 2023-02-29 has the shape of a date, but 2023 is no
        // leap year, and the IBAN differs from the good one above in its last digit. Which kind
        // wins instead is left open.
        EXPECT_NE(Top(value), kind) << '"' << value << '"';
    }
}

TEST_F(KindsApiTest, RankingCoversEveryKindAndSumsToOne) {
    int count = 0;
    ASSERT_EQ(TarnwickKindsCount(m_model, &count), 0);
    // Five places more than there are kinds, so the capacity written back shows the true length of
    // the ranking and not merely the room offered.
    std::vector<int> kinds(static_cast<std::size_t>(count) + 5);
    std::vector<double> confidences(kinds.size());
    int capacity = static_cast<int>(kinds.size());
    ASSERT_EQ(TarnwickKindsClassify(m_model, "EUR", 3, kinds.data(), confidences.data(), &capacity),
              0);
    // One entry for each kind and one more for "no kind".
    EXPECT_EQ(capacity, count + 1);
    double sum = 0;
    for (int i = 0; i < capacity; ++i) {
        sum += confidences[static_cast<std::size_t>(i)];
        if (i > 0) {
            // Neighbours may be equal, so the check is that confidence does not rise from one
            // entry to the next.
            EXPECT_LE(confidences[static_cast<std::size_t>(i)],
                      confidences[static_cast<std::size_t>(i) - 1]);
        }
    }
    EXPECT_NEAR(sum, 1.0, 1e-9);
    // A smaller room takes the likeliest entries only.
    capacity = 2;
    int two[2];
    double twoConfidences[2];
    ASSERT_EQ(TarnwickKindsClassify(m_model, "EUR", 3, two, twoConfidences, &capacity), 0);
    EXPECT_EQ(capacity, 2);
    EXPECT_EQ(two[0], kinds[0]);
    // Exact equality on purpose: less room cuts the ranking short but must not change or rescale
    // the confidences in it.
    EXPECT_EQ(twoConfidences[1], confidences[1]);
}

TEST_F(KindsApiTest, ClassifyManyGivesEachValuesTopEntries) {
    const char* values[] = {"EUR", "2024-03-05", ""};
    const size_t lengths[] = {3, 10, 0};
    int kinds[6];
    double confidences[6];
    // Asks for two entries for each of three values. They lie one value after another, so entry e
    // of value v is at v * 2 + e, and the likeliest entries are at 0, 2 and 4.
    ASSERT_EQ(TarnwickKindsClassifyMany(m_model, 3, values, lengths, 2, kinds, confidences), 0);
    EXPECT_EQ(Id(kinds[0]), "currency-code");
    EXPECT_EQ(Id(kinds[2]), "date");
    EXPECT_EQ(kinds[4], TARNWICK_NO_KIND);
    // An empty value is certainly of no kind: the confidence is exactly 1.
    EXPECT_EQ(confidences[4], 1.0);
    // Asking for zero entries a value is refused. The line on standard error has to be the kept
    // message and a line break, with nothing on standard output.
    const auto refused = Capture([&] {
        EXPECT_EQ(TarnwickKindsClassifyMany(m_model, 3, values, lengths, 0, kinds, confidences),
                  -1);
    });
    EXPECT_EQ(refused.err, std::string(TarnwickKindsLastError()) + "\n");
    EXPECT_EQ(refused.out, "");
}

// A column may hold some strays and keep its kind: in the first one "" and "NA" count as missing,
// and five of the other six are country codes.
TEST_F(KindsApiTest, ColumnDecisions) {
    // Columns of one kind, with a few strays, blanks and missing markers.
    EXPECT_EQ(KindOf({"DE", "FR", "IT", "ES", "", "NA", "PL", "xx"}), "country-alpha2");
    // "8" and "15" alone would be integers; among numbers with fractions they do not keep the
    // column from being decimal.
    EXPECT_EQ(KindOf({"12.5", "8", "101.25", "7.99", "15", "42.00"}), "decimal");
    EXPECT_EQ(KindOf({"1990", "1991", "1992", "2001"}), "integer");
    // No kind: empty, values of no kind, and a column split between two kinds.
    EXPECT_EQ(KindOf({}), "-");
    EXPECT_EQ(KindOf({"", " ", "N/A"}), "-");
    EXPECT_EQ(KindOf({"AB-1234", "X9Z-22", "KR-9892", "PN 7864-20"}), "-");
    // Two addresses and two dates: neither kind holds enough of the column to name it, so the
    // answer is no kind and not the first of the two.
    EXPECT_EQ(KindOf({"anna@example.com", "2024-01-05", "bob@example.org", "2024-02-01"}), "-");
}

TEST_F(KindsApiTest, ColumnFiguresCountValuesOnceEach) {
    TarnwickColumn* column = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &column), 0);
    TarnwickColumnAdd(column, "EUR", 3, 3);
    // The blanks around the value are dropped, so this adds a fourth EUR and no new distinct
    // value.
    TarnwickColumnAdd(column, " EUR ", 5, 1);
    TarnwickColumnAdd(column, "USD", 3, 2);
    TarnwickColumnAdd(column, "", 0, 2);
    // A stray that is no currency. It counts among the values and the distinct ones, but not in
    // the share.
    TarnwickColumnAdd(column, "Atlantis dollars", 16, 1);
    TarnwickColumnSummary summary;
    ASSERT_EQ(TarnwickColumnFigures(column, &summary), 0);
    EXPECT_EQ(Id(summary.kind), "currency-code");
    // 3 + 1 + 2 + 1 = 7. The two empty values are counted apart, and so do not lower the share of
    // 6 in 7.
    EXPECT_EQ(summary.values, 7u);
    EXPECT_EQ(summary.empty, 2u);
    EXPECT_EQ(summary.distinct, 3u);
    EXPECT_EQ(summary.distinctCapped, 0);
    EXPECT_NEAR(summary.share, 6.0 / 7.0, 1e-12);
    ASSERT_EQ(summary.examples, 3);
    const char* example = nullptr;
    size_t length = 0;
    ASSERT_EQ(TarnwickColumnExample(column, 0, &example, &length), 0);
    // The example is a pointer with a length, so the string is built from both.
    EXPECT_EQ(std::string(example, length), "EUR");
    TarnwickColumnDestroy(&column);
}

// Figures of a column fed in one piece, and of the same values in two columns merged or
// carried as bytes, must be equal to the last bit.
TEST_F(KindsApiTest, MergedAndLoadedColumnsEqualOneColumn) {
    // "2024-01-05" falls into both parts, at index 0 and at index 4, so a merge that merely added
    // up distinct values would count it twice. The empty value and the two strays exercise the
    // other counters.
    const std::vector<std::string> values = {"2024-01-05", "2024-02-11", "",           "x",
                                             "2024-01-05", "5 Mar 2024", "2024-12-31", "soon"};
    TarnwickColumn* whole = nullptr;
    TarnwickColumn* first = nullptr;
    TarnwickColumn* second = nullptr;
    TarnwickColumn* carried = nullptr;
    for (TarnwickColumn** column : {&whole, &first, &second, &carried}) {
        ASSERT_EQ(TarnwickColumnCreate(m_model, column), 0);
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        TarnwickColumnAdd(whole, values[i].data(), values[i].size(), 1);
        // Indexes 0 to 2 go to the first part and the other five to the second, while the whole
        // column gets all eight.
        TarnwickColumnAdd(i < 3 ? first : second, values[i].data(), values[i].size(), 1);
    }
    const char* bytes = nullptr;
    size_t size = 0;
    // Both parts are saved and loaded before they are merged. Merging changes the first column, so
    // a state saved afterwards would hold the second part's values as well.
    ASSERT_EQ(TarnwickColumnSave(first, &bytes, &size), 0);
    ASSERT_EQ(TarnwickColumnLoad(carried, bytes, size), 0);
    ASSERT_EQ(TarnwickColumnSave(second, &bytes, &size), 0);
    // Loading adds to what the column holds and does not replace it: after the second load the
    // carried column has both parts.
    ASSERT_EQ(TarnwickColumnLoad(carried, bytes, size), 0);
    ASSERT_EQ(TarnwickColumnMerge(first, second), 0);
    TarnwickColumnSummary expected;
    ASSERT_EQ(TarnwickColumnFigures(whole, &expected), 0);
    for (TarnwickColumn* column : {first, carried}) {
        TarnwickColumnSummary summary;
        ASSERT_EQ(TarnwickColumnFigures(column, &summary), 0);
        EXPECT_EQ(summary.kind, expected.kind);
        // Shares and confidences are compared without a tolerance, because the order and the
        // grouping of the values must not show in the result.
        EXPECT_EQ(summary.share, expected.share);
        EXPECT_EQ(summary.confidence, expected.confidence);
        EXPECT_EQ(summary.values, expected.values);
        EXPECT_EQ(summary.empty, expected.empty);
        EXPECT_EQ(summary.distinct, expected.distinct);
        EXPECT_EQ(summary.alternatives[0], expected.alternatives[0]);
        EXPECT_EQ(summary.alternativeShares[1], expected.alternativeShares[1]);
    }
    EXPECT_EQ(Id(expected.kind), "date");
    // Bytes cut short or of another layout change nothing.
    ASSERT_EQ(TarnwickColumnSave(whole, &bytes, &size), 0);
    // A copy of the saved bytes, from which a state one byte short can be passed on.
    const std::string saved(bytes, size);
    const auto refused = Capture([&] {
        EXPECT_EQ(TarnwickColumnLoad(carried, saved.data(), saved.size() - 1), -1);
        EXPECT_EQ(TarnwickColumnLoad(carried, "TWKC9", 5), -1);
    });
    // Two refusals, two lines, in the order of the calls. The message for a short state gives the
    // length found and the length the state claims.
    EXPECT_EQ(refused.err, "Column state is cut short: " + std::to_string(size - 1) + " of its " +
                               std::to_string(size) +
                               " bytes\nColumn state of format TWKC9; this library reads format "
                               "TWKC5\n");
    TarnwickColumnSummary after;
    ASSERT_EQ(TarnwickColumnFigures(carried, &after), 0);
    // The refused loads must not leave part of their values in the column.
    EXPECT_EQ(after.values, expected.values);
    for (TarnwickColumn** column : {&whole, &first, &second, &carried}) {
        TarnwickColumnDestroy(column);
    }
}

TEST_F(KindsApiTest, AHeaderChoosesAmongTheKindsTheValuesAllow) {
    const std::vector<std::string> compact = {"19580329", "19600101", "19720415", "19881120"};
    const std::vector<std::string> codes = {"DE", "FR", "IT", "ES"};
    const std::vector<std::string> words = {"hello", "world", "again", "today"};
    // The values are held by reference, so the vectors declared above have to outlive the cases.
    struct Case {
        const char* name;
        const std::vector<std::string>& values;
        const char* named;
        const char* unnamed;
    };
    // Eight digits such as 19580329 read as a number or as a compact date. Unnamed, the column is
    // integer; under "date" or "Birth Date" it is date; under "id" it stays integer. The words
    // under "date" stay without a kind, since a header weighs kinds and cannot override a failed
    // check.
    for (const Case& c :
         {Case{"date", compact, "date", "integer"}, Case{"Birth Date", compact, "date", "integer"},
          Case{"id", compact, "integer", "integer"},
          Case{"country", codes, "country-alpha2", "country-alpha2"},
          // Checks that rule a kind out are not overruled by a header.
          Case{"date", words, "-", "-"}}) {
        // Adds the header to failures inside the loop, where the same two checks run for each
        // case.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KindOfNamed(c.name, c.values), c.named);
        EXPECT_EQ(KindOf(c.values), c.unnamed);
    }
    using Ids = std::vector<std::string>;
    // The header is split into words at underscores, blanks and changes of case, so three
    // spellings of a name can lead to the same kinds. "update" contains "date" but is a word of
    // its own, and names nothing.
    EXPECT_EQ(NamedKinds("ip_address"), (Ids{"ipv4", "ipv6"}));
    EXPECT_EQ(NamedKinds("IPAddress"), (Ids{"ipv4", "ipv6"}));
    EXPECT_EQ(NamedKinds("createdDate"), (Ids{"date"}));
    EXPECT_EQ(NamedKinds("Contact E-Mail"), (Ids{"email"}));
    EXPECT_EQ(NamedKinds("update"), Ids{});
    // Kinds without a check or a list are never named: a header cannot make them.
    EXPECT_EQ(NamedKinds("city name"), Ids{});
}

TEST_F(KindsApiTest, ANamedColumnWeighsEachValueByBayesRule) {
    TarnwickColumn* column = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &column), 0);
    ASSERT_EQ(TarnwickColumnName(column, "date", 4), 0);
    int count = 0;
    ASSERT_EQ(TarnwickKindsCount(m_model, &count), 0);
    // Every kind and "no kind", so both rankings are complete and each entry of one can be found
    // in the other.
    const int entries = count + 1;
    std::vector<int> plain(entries), weighed(entries);
    std::vector<double> plainConfidence(entries), weighedConfidence(entries);
    int plainCount = entries;
    int weighedCount = entries;
    // The same value is classified twice, first by the model alone and then by the column named
    // "date"; the two rankings differ only by what the name adds.
    ASSERT_EQ(TarnwickKindsClassify(m_model, "19580329", 8, plain.data(), plainConfidence.data(),
                                    &plainCount),
              0);
    ASSERT_EQ(TarnwickColumnClassify(column, "19580329", 8, weighed.data(),
                                     weighedConfidence.data(), &weighedCount),
              0);
    ASSERT_EQ(plainCount, entries);
    ASSERT_EQ(weighedCount, entries);
    // The named kind's odds grow a thousandfold; the others keep their proportions.
    double total = 0;
    for (int i = 0; i < entries; ++i) {
        // Sums the weighted confidences, by which each is divided so that they add up to 1 again.
        // If the model alone gave integer 0.9 and date 0.1, the total would be 0.9 + 100 = 100.9,
        // leaving date at about 0.991 and integer at about 0.009.
        total += plainConfidence[i] * (Id(plain[i]) == "date" ? 1000.0 : 1.0);
    }
    for (int i = 0; i < entries; ++i) {
        // The weighting changes the order of the ranking, so an entry is looked up by its kind and
        // not by its position.
        const auto at = std::find(weighed.begin(), weighed.end(), plain[i]) - weighed.begin();
        EXPECT_NEAR(weighedConfidence[at],
                    plainConfidence[i] * (Id(plain[i]) == "date" ? 1000.0 : 1.0) / total, 1e-12)
            << Id(plain[i]);
    }
    // The name decides the outcome here: integer leads without it and date with it.
    EXPECT_EQ(Id(plain[0]), "integer");
    EXPECT_EQ(Id(weighed[0]), "date");

    // The name goes with the column's state; columns of two names do not merge.
    TarnwickColumnAdd(column, "19580329", 8, 1);
    const char* bytes = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(TarnwickColumnSave(column, &bytes, &size), 0);
    const std::string saved(bytes, size);
    TarnwickColumn* carried = nullptr;
    TarnwickColumn* other = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &carried), 0);
    ASSERT_EQ(TarnwickColumnCreate(m_model, &other), 0);
    // The receiving column is empty and was given no name. It takes the name from the state, which
    // is why its single value is then judged a date and not an integer.
    ASSERT_EQ(TarnwickColumnLoad(carried, saved.data(), saved.size()), 0);
    TarnwickColumnSummary summary;
    ASSERT_EQ(TarnwickColumnFigures(carried, &summary), 0);
    EXPECT_EQ(Id(summary.kind), "date");
    ASSERT_EQ(TarnwickColumnName(other, "id", 2), 0);
    TarnwickColumnAdd(other, "1", 1, 1);
    const auto refused = Capture([&] {
        // Loading a state and merging a column obey the same rule: "date" does not go into "id".
        // The third call fails for another reason, as that column already holds a value.
        EXPECT_EQ(TarnwickColumnLoad(other, saved.data(), saved.size()), -1);
        EXPECT_EQ(TarnwickColumnMerge(other, carried), -1);
        EXPECT_EQ(TarnwickColumnName(column, "time", 4), -1);
    });
    EXPECT_EQ(refused.err,
              "Columns of different names cannot be merged\n"
              "Columns of different names cannot be merged\n"
              "A column is named before its first value\n");
    for (TarnwickColumn** each : {&column, &carried, &other}) {
        TarnwickColumnDestroy(each);
    }
}

TEST_F(KindsApiTest, PackedValuesAddAsOneByOne) {
    TarnwickColumn* packed = nullptr;
    TarnwickColumn* single = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &packed), 0);
    ASSERT_EQ(TarnwickColumnCreate(m_model, &single), 0);
    const std::string bytes = "EURUSDEUR";
    // Each value ends where its number says and starts where the one before it ended, the first at
    // 0. With 3, 6, 6 and 9 these are EUR, USD, an empty value and EUR.
    const uint64_t ends[] = {3, 6, 6, 9};
    // How often each value occurs. EUR comes twice in the list, with 2 and 1, and so totals 3; the
    // empty value counts 5.
    const uint64_t counts[] = {2, 1, 5, 1};
    ASSERT_EQ(TarnwickColumnAddPacked(packed, bytes.data(), ends, counts, 4), 0);
    TarnwickColumnAdd(single, "EUR", 3, 3);
    TarnwickColumnAdd(single, "USD", 3, 1);
    TarnwickColumnAdd(single, "", 0, 5);
    TarnwickColumnSummary fromPacked;
    TarnwickColumnSummary fromSingle;
    ASSERT_EQ(TarnwickColumnFigures(packed, &fromPacked), 0);
    ASSERT_EQ(TarnwickColumnFigures(single, &fromSingle), 0);
    // Three EUR and one USD; the five empty ones are figured separately.
    EXPECT_EQ(fromPacked.values, 4u);
    EXPECT_EQ(fromPacked.empty, 5u);
    EXPECT_EQ(fromPacked.distinct, 2u);
    EXPECT_EQ(fromPacked.share, fromSingle.share);
    EXPECT_EQ(fromPacked.confidence, fromSingle.confidence);
    // An end before its start adds nothing.
    const uint64_t backwards[] = {3, 2};
    const auto refused = Capture([&] {
        EXPECT_EQ(TarnwickColumnAddPacked(packed, bytes.data(), backwards, nullptr, 2), -1);
    });
    EXPECT_EQ(refused.err, "The end of value 1 lies before its start\n");
    ASSERT_EQ(TarnwickColumnFigures(packed, &fromPacked), 0);
    // Still four: value 0 of the refused call was well formed, yet it was not added either.
    EXPECT_EQ(fromPacked.values, 4u);
    TarnwickColumnDestroy(&packed);
    TarnwickColumnDestroy(&single);
}

// Past the distinct values a column keeps, a sample chosen by the values' bytes stands for the
// rest, so a column split and merged is judged alike.
TEST_F(KindsApiTest, ColumnsPastTheDistinctBoundAreJudgedFromASample) {
    TarnwickColumn* whole = nullptr;
    TarnwickColumn* first = nullptr;
    TarnwickColumn* second = nullptr;
    for (TarnwickColumn** column : {&whole, &first, &second}) {
        ASSERT_EQ(TarnwickColumnCreate(m_model, column), 0);
    }
    // More distinct values than the 65536 a column keeps.
    const int total = 100000;
    for (int i = 0; i < total; ++i) {
        const std::string value = "user" + std::to_string(i) + "@example.com";
        TarnwickColumnAdd(whole, value.data(), value.size(), 1);
        // A third of the values, 33334, go to the first part and 66666 to the second. The second
        // is thus past the bound by itself, the first reaches it only through the merge, and both
        // ways have to lead to the same judgement.
        TarnwickColumnAdd(i % 3 == 0 ? first : second, value.data(), value.size(), 1);
    }
    ASSERT_EQ(TarnwickColumnMerge(first, second), 0);
    TarnwickColumnSummary expected;
    TarnwickColumnSummary merged;
    ASSERT_EQ(TarnwickColumnFigures(whole, &expected), 0);
    ASSERT_EQ(TarnwickColumnFigures(first, &merged), 0);
    EXPECT_EQ(Id(expected.kind), "email");
    EXPECT_EQ(expected.values, static_cast<uint64_t>(total));
    EXPECT_EQ(expected.distinctCapped, 1);
    // At the bound the number of distinct values stops growing; distinctCapped says that there
    // were more. The count of all values goes on and is exact.
    EXPECT_EQ(expected.distinct, 65536u);
    EXPECT_EQ(merged.kind, expected.kind);
    // A small tolerance, unlike the merge of short columns, since the share now rests on a sample.
    EXPECT_NEAR(merged.share, expected.share, 1e-3);
    EXPECT_NEAR(merged.confidence, expected.confidence, 1e-3);
    EXPECT_EQ(merged.values, expected.values);
    for (TarnwickColumn** column : {&whole, &first, &second}) {
        TarnwickColumnDestroy(column);
    }
}

TEST_F(KindsApiTest, ProfilesACsvFile) {
    TarnwickProfile* profile = nullptr;
    // The path is relative, so the test has to run in the directory that holds fixtures. Null
    // options mean the defaults.
    ASSERT_EQ(TarnwickProfileCsv(m_model, "fixtures/kinds/orders.csv", nullptr, &profile), 0)
        << TarnwickKindsLastError();
    TarnwickCsvFigures figures;
    int columns = 0;
    ASSERT_EQ(TarnwickProfileFigures(profile, &figures, &columns), 0);
    EXPECT_EQ(figures.rows, 10u);
    EXPECT_EQ(figures.delimiter, ',');
    // Headers and kinds in the order of the file's columns. "-" is a right answer too: three of
    // these columns must not be given a kind.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"order id", "integer"}, {"customer", "person-name"},
        {"e-mail", "email"},     {"country", "country-alpha2"},
        {"ordered", "date"},     {"amount", "decimal"},
        {"product", "-"},        {"airport", "-"},
        {"notes", "-"}};
    // An ASSERT, because the loop uses the column number as an index into the expected list.
    ASSERT_EQ(columns, static_cast<int>(expected.size()));
    for (int i = 0; i < columns; ++i) {
        const char* header = nullptr;
        size_t length = 0;
        TarnwickColumn* column = nullptr;
        // The column handed out stays the profile's property. It is read here but not destroyed;
        // it goes with the profile at the end.
        ASSERT_EQ(TarnwickProfileColumn(profile, i, &header, &length, &column), 0);
        TarnwickColumnSummary summary;
        ASSERT_EQ(TarnwickColumnFigures(column, &summary), 0);
        EXPECT_EQ(std::string(header, length), expected[static_cast<std::size_t>(i)].first);
        EXPECT_EQ(Id(summary.kind), expected[static_cast<std::size_t>(i)].second) << header;
    }
    TarnwickProfileDestroy(&profile);
}

// The faults of the C interface: what is not the caller's to destroy, indexes past their
// ranges, options of an unknown size, and what a failure leaves in the out-parameters.
TEST_F(KindsApiTest, RefusesAColumnOfAProfileToDestroyAndIndexesOutOfRange) {
    TarnwickProfile* profile = nullptr;
    ASSERT_EQ(TarnwickProfileCsv(m_model, "fixtures/kinds/orders.csv", nullptr, &profile), 0);
    TarnwickColumn* ofProfile = nullptr;
    ASSERT_EQ(TarnwickProfileColumn(profile, 0, nullptr, nullptr, &ofProfile), 0);
    // Remembers the pointer, to show that a refused destroy leaves the caller's variable alone,
    // whereas a successful one sets it to null.
    TarnwickColumn* kept = ofProfile;
    const auto refused = Capture([&] { EXPECT_EQ(TarnwickColumnDestroy(&ofProfile), -1); });
    const std::string owned =
        "A column of a profile is destroyed with its profile (TarnwickProfileDestroy)";
    EXPECT_EQ(refused.err, owned + "\n");
    EXPECT_EQ(TarnwickKindsLastError(), owned);
    EXPECT_EQ(ofProfile, kept);

    TarnwickColumn* one = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &one), 0);
    // One distinct value, counted four times. Index 0 is the only valid one, so 1 and the negative
    // numbers are the nearest indexes out of range.
    ASSERT_EQ(TarnwickColumnAdd(one, "GB", 2, 4), 0);
    // These starting values are none that the calls below would write on success. Finding them
    // again after all the failures proves that the out-parameters were not touched.
    const char* text = "unchanged";
    size_t length = 99;
    std::uint64_t count = 7;
    int unchanged = 5;
    struct Case {
        std::function<int()> call;
        std::string message;
    };
    // The calls are stored with references to the variables above and run later in this same
    // function, each with the exact message it must leave.
    const std::vector<Case> cases = {
        {[&] { return TarnwickColumnExample(one, 1, &text, &length); }, "No example of index 1"},
        {[&] { return TarnwickColumnExample(one, -1, &text, &length); }, "No example of index -1"},
        {[&] { return TarnwickColumnDistinct(one, 1, &text, &length, &count); },
         "No distinct value of index 1"},
        {[&] { return TarnwickColumnDistinct(one, -2, &text, &length, &count); },
         "No distinct value of index -2"},
        {[&] { return TarnwickKindsDescribe(m_model, 99, &text, nullptr); }, "No kind of index 99"},
        {[&] { return TarnwickKindsTest(m_model, -1, &text); }, "No test of index -1"},
        {[&] { return TarnwickProfileColumn(profile, 9, &text, &length, nullptr); },
         "No column of index 9"},
        {[&] {
             TarnwickKindsWeight weights[2];
             return TarnwickKindsExplain(m_model, "GB", 2, 40, TARNWICK_NO_KIND, weights,
                                         &unchanged);
         },
         "No kind of index 40"},
    };
    for (const Case& c : cases) {
        const auto output = Capture([&] { EXPECT_EQ(c.call(), -1) << c.message; });
        EXPECT_EQ(output.err, c.message + "\n");
        // Each pass reads the kept message straight after its call, before the next failure
        // replaces it.
        EXPECT_EQ(TarnwickKindsLastError(), c.message);
    }
    EXPECT_STREQ(text, "unchanged");
    EXPECT_EQ(length, 99u);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(unchanged, 5);
    // After the refusals, the same column and the same variables work with a valid index.
    ASSERT_EQ(TarnwickColumnDistinct(one, 0, &text, &length, &count), 0);
    EXPECT_EQ(std::string(text, length), "GB");
    EXPECT_EQ(count, 4u);
    EXPECT_EQ(TarnwickColumnDestroy(&one), 0);
    EXPECT_EQ(one, nullptr);
    // The first destroy set the pointer to null, and destroying null succeeds, so cleaning up
    // twice does no harm.
    EXPECT_EQ(TarnwickColumnDestroy(&one), 0);
    EXPECT_EQ(TarnwickProfileDestroy(&profile), 0);
    EXPECT_EQ(profile, nullptr);
}

TEST_F(KindsApiTest, OptionsCarryTheirSizeAndAFailedCallWritesNothing) {
    // Starts with all fields zero, so the size is the one thing wrong in the calls of the loop.
    TarnwickCsvOptions options{};
    TarnwickProfile* profile = nullptr;
    // Too small to hold every field of the first version, or larger than this header's.
    for (size_t size : {size_t{0}, offsetof(TarnwickCsvOptions, valuesOnly), sizeof options + 8}) {
        // The size tells the library which fields the caller's structure has. Zero stands for a
        // size never set, and eight bytes too many for a header with fields this library does not
        // know.
        options.size = size;
        const std::string message = "TarnwickCsvOptions of size " + std::to_string(size) +
                                    ": set its size to sizeof(TarnwickCsvOptions) of this "
                                    "library's header (" +
                                    std::to_string(sizeof options) + ")";
        const auto output = Capture([&] {
            EXPECT_EQ(TarnwickProfileCsv(m_model, "fixtures/kinds/orders.csv", &options, &profile),
                      -1);
        });
        EXPECT_EQ(output.err, message + "\n");
        // The call must leave no profile behind, or the caller would have to release something
        // after a failure.
        EXPECT_EQ(profile, nullptr);
    }
    options.size = sizeof options;
    // Three of the ten rows in the file; the row count of the figures shows that the option
    // arrived.
    options.sampleRows = 3;
    ASSERT_EQ(TarnwickProfileCsv(m_model, "fixtures/kinds/orders.csv", &options, &profile), 0)
        << TarnwickKindsLastError();
    TarnwickCsvFigures figures;
    ASSERT_EQ(TarnwickProfileFigures(profile, &figures, nullptr), 0);
    EXPECT_EQ(figures.rows, 3u);
    TarnwickProfileDestroy(&profile);

    // A bad value of a batch fails before any ranking is written.
    const char* values[] = {"GB", "FR", nullptr};
    const size_t lengths[] = {2, 2, 1};
    // Filled with values to recognize: 2 cannot be a confidence, since confidences lie between 0
    // and 1.
    int kinds[3] = {7, 7, 7};
    double confidences[3] = {2, 2, 2};
    const auto output = Capture([&] {
        EXPECT_EQ(TarnwickKindsClassifyMany(m_model, 3, values, lengths, 1, kinds, confidences),
                  -1);
    });
    EXPECT_EQ(output.err, "Null value at index 2\n");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kinds[i], 7);
        EXPECT_EQ(confidences[i], 2);
    }
}

// Counts past 2^44 wrapped the fixed-point sums of confidences; the figures of a column keep
// their bits however large its counts, up to what a column counts, and a count past that fails.
TEST_F(KindsApiTest, HugeCountsGiveTheFiguresOfTheirShares) {
    // Gives the summary of a column holding two country codes and one address, each counted the
    // same number of times. The summary is returned by value, after its column is destroyed.
    const auto figures = [&](std::uint64_t count) {
        TarnwickColumn* column = nullptr;
        EXPECT_EQ(TarnwickColumnCreate(m_model, &column), 0);
        for (const char* value : {"GB", "FR", "ada@example.org"}) {
            EXPECT_EQ(TarnwickColumnAdd(column, value, std::string(value).size(), count), 0);
        }
        TarnwickColumnSummary summary;
        EXPECT_EQ(TarnwickColumnFigures(column, &summary), 0);
        TarnwickColumnDestroy(&column);
        return summary;
    };
    const TarnwickColumnSummary one = figures(1);
    // 2^60 each makes 3 * 2^60 in all, which still fits in 64 bits. Every count grew by the same
    // factor, so shares and confidences have to equal those of counts of 1 exactly.
    const TarnwickColumnSummary huge = figures(std::uint64_t{1} << 60);
    EXPECT_EQ(huge.kind, one.kind);
    EXPECT_EQ(huge.share, one.share);
    EXPECT_EQ(huge.confidence, one.confidence);
    EXPECT_EQ(huge.alternativeShares[0], one.alternativeShares[0]);
    EXPECT_EQ(huge.values, 3 * (std::uint64_t{1} << 60));

    TarnwickColumn* column = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &column), 0);
    // One below the largest 64-bit number, so that one more value would fit but two do not.
    ASSERT_EQ(TarnwickColumnAdd(column, "GB", 2, ~std::uint64_t{0} - 1), 0);
    // "NA" is a missing marker and goes to the empty values. They have a counter of their own,
    // which this call fills to its limit without disturbing the other.
    ASSERT_EQ(TarnwickColumnAdd(column, "NA", 2, ~std::uint64_t{0}), 0);
    // Adds two of a value not yet in the column, of one already there and of a missing marker. All
    // three must fail, the last with the wording for empty values.
    for (const char* value : {"FR", "GB", "NA"}) {
        const bool empty = std::string(value) == "NA";
        const std::string message = std::string("A column counts at most 18446744073709551615 ") +
                                    (empty ? "empty values" : "values");
        const auto output = Capture([&] { EXPECT_EQ(TarnwickColumnAdd(column, value, 2, 2), -1); });
        EXPECT_EQ(output.err, message + "\n");
    }
    TarnwickColumnSummary summary;
    ASSERT_EQ(TarnwickColumnFigures(column, &summary), 0);
    // The counters are where they were before the refused calls, and the refused "FR" is not among
    // the distinct values.
    EXPECT_EQ(summary.values, ~std::uint64_t{0} - 1);
    EXPECT_EQ(summary.empty, ~std::uint64_t{0});
    EXPECT_EQ(summary.distinct, 1u);
    TarnwickColumnDestroy(&column);
}

TEST_F(KindsApiTest, TellsItsVersion) {
    // The macro was compiled into this test, so the comparison fails if the loaded library is of
    // another version.
    EXPECT_STREQ(TarnwickKindsVersion(), TARNWICK_VERSION);
}

// The reading of a profile as a host sees it: what TarnwickProfileInput tells of a file that
// was compressed, transcoded, commented or cut by an open quote, and the message of one that is
// refused, written to standard error once and kept.
struct ProfileInputCase {
    const char* name;
    std::string bytes;
    // Null leaves the encoding to be found from the bytes.
    const char* encoding;
    std::string error;  // "@" stands for the path; "" for a profile
    std::string compression;
    // What the library reports, as opposed to the encoding asked for: the Utf16 case asks for none
    // and gets "UTF-16LE".
    std::string transcoded;
    uint64_t commentLines;
    uint64_t unterminatedLine;
    // Data rows without the header. A record cut by an open quote is not counted: OpenQuote has GB
    // as its one row.
    uint64_t rows;
    friend void PrintTo(const ProfileInputCase& c, std::ostream* out) { *out << c.name; }
};

// Joins the fixture, with its open model and helpers, to the parameter interface, so the same
// SetUp serves the parameterized test.
class ProfileInput : public KindsApiTest, public ::testing::WithParamInterface<ProfileInputCase> {};

TEST_P(ProfileInput, TellsHowTheFileWasReadOrRefusesIt) {
    const ProfileInputCase& c = GetParam();
    TempDir folder;
    const std::string path = folder.Write("input", c.bytes);
    TarnwickCsvOptions options{};
    // The library refuses options whose size is not set.
    options.size = sizeof options;
    options.encoding = c.encoding;
    TarnwickProfile* profile = nullptr;
    int status = 0;
    const auto output =
        Capture([&] { status = TarnwickProfileCsv(m_model, path.c_str(), &options, &profile); });
    std::string error = c.error;
    if (const std::size_t at = error.find('@'); at != std::string::npos) {
        error.replace(at, 1, path);
    }
    // Holds for both outcomes: a library must not write to its host's standard output.
    EXPECT_EQ(output.out, "");
    // A refused file has no profile to read, so the test ends in this branch. The message is
    // checked in both places, on standard error with a line break and as the last error without
    // one.
    if (!error.empty()) {
        EXPECT_EQ(status, -1);
        EXPECT_EQ(output.err, error + "\n");
        EXPECT_EQ(std::string(TarnwickKindsLastError()), error);
        return;
    }
    // Stops here on failure, as the calls below need the profile.
    ASSERT_EQ(status, 0) << output.err;
    EXPECT_EQ(output.err, "");
    TarnwickCsvInput input;
    TarnwickCsvFigures figures;
    ASSERT_EQ(TarnwickProfileInput(profile, &input), 0);
    ASSERT_EQ(TarnwickProfileFigures(profile, &figures, nullptr), 0);
    EXPECT_EQ(input.compression, c.compression);
    EXPECT_EQ(input.encoding, c.transcoded);
    EXPECT_EQ(input.commentLines, c.commentLines);
    EXPECT_EQ(input.unterminatedLine, c.unterminatedLine);
    EXPECT_EQ(figures.rows, c.rows);
    TarnwickProfileDestroy(&profile);
}

// gzip of "code\nGB\n", as gzip -n writes it.
const std::string kGzipped(
    "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x4b\xce\x4f\x49\xe5\x72"
    "\x77\xe2\x02\x00\xf4\x4e\xfd\xbc\x08\x00\x00\x00",
    28);

// TARNWICK_COMPRESSION is a constant of the build and picks the expected result of the two gzip
// cases; Cut keeps 16 of the 28 bytes. In the Utf16 case the literal is split after \xFE because
// the 'c' that follows would be read as another hex digit. Its length of 18 is the mark and eight
// characters of two bytes.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ProfileInput,
    ::testing::Values(
        // A build without the compression libraries refuses compressed input, saying so.
        TARNWICK_COMPRESSION
            ? ProfileInputCase{"Gzip", kGzipped, nullptr, "", "gzip", "", 0, 0, 1}
            : ProfileInputCase{"Gzip", kGzipped, nullptr,
                               "@ is compressed with gzip, which this build of the kinds library "
                               "cannot read: decompress it first",
                               "", "", 0, 0, 0},
        ProfileInputCase{"Utf16",
                         std::string("\xFF\xFE"
                                     "c\0o\0d\0e\0\n\0G\0B\0\n\0",
                                     18),
                         nullptr, "", "", "UTF-16LE", 0, 0, 1},
        ProfileInputCase{"Latin1", "name\nZo\xEB\n", "latin1", "", "", "latin1", 0, 0, 1},
        ProfileInputCase{"Comments", "# source\n# more\ncode\nGB\n", nullptr, "", "", "", 2, 0, 1},
        ProfileInputCase{"OpenQuote", "code\nGB\n\"FR\nDE\n", nullptr, "", "", "", 0, 3, 1},
        ProfileInputCase{"Pdf", "%PDF-1.4\n", nullptr,
                         "@ looks like a PDF document, not CSV: export its tables as CSV", "", "",
                         0, 0, 0},
        ProfileInputCase{"Cut", kGzipped.substr(0, 16), nullptr,
                         TARNWICK_COMPRESSION ? "The gzip data of @ is damaged or cut short"
                                              : "@ is compressed with gzip, which this build of "
                                                "the kinds library cannot read: decompress it "
                                                "first",
                         "", "", 0, 0, 0},
        ProfileInputCase{"UnknownEncoding", "code\n", "klingon", "Unknown encoding: klingon", "",
                         "", 0, 0, 0}),
    [](const ::testing::TestParamInfo<ProfileInputCase>& info) { return info.param.name; });

// A delimiter given that leaves one column where the sniffed one splits the first row (quotes
// respected) is named with the number of columns it gives; one that splits the row, even into
// two at a quoted pipe, is not second-guessed.
TEST_F(KindsApiTest, ADelimiterThatLeavesOneColumnGetsAnother) {
    TempDir folder;
    const std::string path = folder.Write("semicolons.csv", "a;b;\"c|d\"\n1;2;3\n");
    // The comma leaves the row whole, so ';' is suggested with its three columns. The semicolon is
    // right already. The pipe splits the row into two, which is enough to stay silent. No
    // suggestion is reported as '\0' and 0 columns.
    for (const auto& [given, suggested, columns] :
         {std::tuple{',', ';', 3}, std::tuple{';', '\0', 0}, std::tuple{'|', '\0', 0}}) {
        TarnwickCsvOptions options{};
        options.size = sizeof options;
        options.delimiter = given;
        TarnwickProfile* profile = nullptr;
        ASSERT_EQ(TarnwickProfileCsv(m_model, path.c_str(), &options, &profile), 0);
        TarnwickCsvInput input;
        ASSERT_EQ(TarnwickProfileInput(profile, &input), 0);
        EXPECT_EQ(input.suggestedDelimiter, suggested) << given;
        EXPECT_EQ(input.suggestedColumns, columns) << given;
        TarnwickProfileDestroy(&profile);
    }
}

// The progress callback sees the bytes of the file as stored and the rows read so far, and a
// nonzero return stops the reading with its message.
TEST_F(KindsApiTest, ProgressIsCalledAsTheFileIsReadAndStopsIt) {
    TempDir folder;
    std::string text = "code\n";
    // The file comes to 5 + 400000 * 3 = 1200005 bytes, long enough for the callback to run more
    // than once.
    for (int i = 0; i < 400000; ++i) {
        text += "GB\n";
    }
    const std::string path = folder.Write("long.csv", text);
    // Where the callback leaves what it saw: the number of calls, and the figures of the latest
    // one. The test sets stop to make the callback ask for an end.
    struct Seen {
        uint64_t calls = 0, read = 0, total = 0, rows = 0;
        bool stop = false;
    } seen;
    TarnwickCsvOptions options{};
    options.size = sizeof options;
    // The callback is a plain function pointer and cannot capture anything, so the structure
    // travels through this pointer. It has to outlive the call.
    options.progressContext = &seen;
    options.progress = [](void* context, uint64_t read, uint64_t total, uint64_t rows) {
        Seen& state = *static_cast<Seen*>(context);
        ++state.calls;
        state.read = read;
        state.total = total;
        state.rows = rows;
        return state.stop ? 1 : 0;
    };
    TarnwickProfile* profile = nullptr;
    ASSERT_EQ(TarnwickProfileCsv(m_model, path.c_str(), &options, &profile), 0);
    TarnwickProfileDestroy(&profile);
    EXPECT_GE(seen.calls, 2u);
    // The last call reports the whole file as read, so a host's progress display ends at 100
    // percent.
    EXPECT_EQ(seen.read, text.size());
    EXPECT_EQ(seen.total, text.size());
    EXPECT_GT(seen.rows, 0u);
    // The options still point to this structure, so the second run stops at the first call that
    // sees the flag.
    seen.stop = true;
    const auto stopped = Capture(
        [&] { EXPECT_EQ(TarnwickProfileCsv(m_model, path.c_str(), &options, &profile), -1); });
    EXPECT_EQ(stopped.err, "The profile of " + path + " was stopped\n");
    EXPECT_EQ(profile, nullptr);
    // A null argument returns -1 without a line on standard error, unlike the failures that carry
    // a message of their own.
    const auto null = Capture([&] { EXPECT_EQ(TarnwickProfileInput(nullptr, nullptr), -1); });
    EXPECT_EQ(null.err, "");
}

// The threads and the memory of a profile: any number of threads gives the columns of one, the
// memory is reported, and numbers out of range are refused with the library's message.
TEST_F(KindsApiTest, ProfilesWithinThreadsAndMemory) {
    TarnwickCsvOptions options{};
    options.size = sizeof options;
    options.threads = 3;
    // In MiB, and the smallest amount that can be asked for apart from 0. It makes the share of
    // each column small enough to work out by hand.
    options.memory = 1;
    TarnwickProfile* profile = nullptr;
    ASSERT_EQ(TarnwickProfileCsv(m_model, "fixtures/kinds/orders.csv", &options, &profile), 0)
        << TarnwickKindsLastError();
    // Starts at 7, so the 0 expected below must have been written by the call.
    uint64_t cutRecords = 7;
    uint64_t columnBytes = 0;
    ASSERT_EQ(TarnwickProfileMemory(profile, &cutRecords, &columnBytes), 0);
    EXPECT_EQ(cutRecords, 0u);
    // Three quarters of 1 MiB over nine columns, less a column's own 4 KiB.
    EXPECT_EQ(columnBytes, (std::uint64_t{3} << 18) / 9 - 4096);
    TarnwickProfileDestroy(&profile);
    const auto noProfile =
        Capture([&] { EXPECT_EQ(TarnwickProfileMemory(nullptr, &cutRecords, &columnBytes), -1); });
    EXPECT_EQ(noProfile.out, "");
    struct Refused {
        int threads;
        uint64_t memory;
        const char* message;
    };
    // Each case breaks one limit and leaves the other option at 0. 2^20 + 1 is the first amount of
    // memory past the 1048576 MiB allowed.
    for (const Refused& refused :
         {Refused{-1, 0, "The number of threads cannot be negative: -1\n"},
          Refused{0, (uint64_t{1} << 20) + 1,
                  "The memory of a profile is at most 1048576 MiB, not 1048577\n"}}) {
        // Both options are set in each pass, so the negative thread count of the first does not
        // leak into the second.
        options.threads = refused.threads;
        options.memory = refused.memory;
        const auto run = Capture([&] {
            EXPECT_EQ(TarnwickProfileCsv(m_model, "fixtures/kinds/orders.csv", &options, &profile),
                      -1);
        });
        EXPECT_EQ(run.err, refused.message);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(profile, nullptr);
    }
}

// A model built over its own folder keeps the lists it is built from (copying a list onto
// itself once emptied it), and a kind of the user's counts all its values.
TEST(KindsBuildTest, AModelBuiltOverItsOwnFolderKeepsItsLists) {
    TempDir scratch;
    const std::string folder = scratch.Path("model");
    const std::string codes = scratch.Path("codes.txt");
    {
        // The stream lives in a block of its own, so the file is flushed and closed before the
        // build reads it.
        std::ofstream values(codes);
        // Nineteen distinct codes, PRD-10000-X, PRD-10037-X and so on: one fewer than a kind
        // needs.
        for (int i = 0; i < 19; ++i) {
            values << "PRD-" << (10000 + i * 37) << "-X\n";
        }
    }
    const std::string argument = "product-code=" + codes;
    // Points into the string above, which therefore has to stay alive and unchanged through the
    // builds.
    const char* arguments[] = {argument.c_str()};
    const auto tooFew = Capture([&] {
        EXPECT_EQ(TarnwickKindsBuild(nullptr, folder.c_str(), nullptr, 0, arguments, 1, nullptr, 0,
                                     nullptr, 0),
                  -1);
    });
    EXPECT_EQ(tooFew.err, "Kind product-code has 19 values; it needs at least 20\n");
    // Adds the twentieth value. The temporary stream closes at the end of the statement, before
    // the next build opens the file.
    std::ofstream(codes, std::ios::app) << "PRD-99999-Y\n";
    const auto built = Capture([&] {
        EXPECT_EQ(TarnwickKindsBuild(nullptr, folder.c_str(), nullptr, 0, arguments, 1, nullptr, 0,
                                     nullptr, 0),
                  0)
            << TarnwickKindsLastError();
        // The second build names the same folder as source and as target and passes no kind of its
        // own. The lists, the user's included, can only come from the folder that is being
        // written.
        EXPECT_EQ(TarnwickKindsBuild(folder.c_str(), folder.c_str(), nullptr, 0, nullptr, 0,
                                     nullptr, 0, nullptr, 0),
                  0)
            << TarnwickKindsLastError();
    });
    EXPECT_NE(built.out.find("End of training."), std::string::npos);
    TarnwickKinds* model = nullptr;
    ASSERT_EQ(TarnwickKindsOpen(folder.c_str(), &model), 0) << TarnwickKindsLastError();
    int kinds[1];
    double confidences[1];
    int capacity = 1;
    // A country is recognized only if the shipped lists came through the second build unharmed.
    ASSERT_EQ(TarnwickKindsClassify(model, "France", 6, kinds, confidences, &capacity), 0);
    const char* france = nullptr;
    TarnwickKindsDescribe(model, kinds[0], &france, nullptr);
    EXPECT_STREQ(france, "country-name");
    int product = TARNWICK_NO_KIND;
    // The kind is looked up by its id, because its index depends on the order of the kinds in the
    // model.
    TarnwickKindsFind(model, "product-code", &product);
    uint64_t right = 0;
    uint64_t all = 0;
    ASSERT_EQ(TarnwickKindsAccuracy(model, product, &right, &all), 0);
    // The user's kind has 20 values in its list, and the accuracy figures cover four of them. Any
    // other number would mean that values were lost or repeated on the way through the two builds.
    EXPECT_EQ(all, 4u);
    TarnwickKindsClose(&model);
}

TEST(KindsModelFolderTest, RefusesFoldersThatAreNoModelOfThisFormat) {
    TarnwickKinds* shipped = nullptr;
    // Shows that the library opens a good model in this process, so the refusals below are due to
    // the folders.
    ASSERT_EQ(TarnwickKindsOpen(nullptr, &shipped), 0);
    TarnwickKindsClose(&shipped);
    TempDir folder;
    const auto manifest = [&](const std::string& text) {
        // Opening for output empties the file, so a case never sees the manifest of the one
        // before.
        std::ofstream(folder.Path("manifest.tsv"), std::ios::binary) << text;
    };
    struct Case {
        std::string manifest;  // null-free; "" leaves no manifest at all
        std::string message;
    };
    // The folder's path without its last character, the separator, because the messages name the
    // folder without one.
    const std::string where = folder.Path("").substr(0, folder.Path("").size() - 1);
    // The checks have an order, and the last case shows part of it. Its test line is as wrong as
    // that of the fourth, but the missing list is what gets reported. A manifest must also begin
    // with its format record, as the third case shows.
    const std::vector<Case> cases = {
        {"", "Not a kinds model folder (no manifest.tsv): " + where},
        {"format\t2\n",
         "Kinds model " + where + " is of format version 2; this library reads version 1"},
        {"network\tkinds.trained\n",
         "Kinds model " + where + " is incomplete: its first record is not its format version"},
        {"format\t1\nkind\tA\tx\tX\nbackground\t_\ntest\tt\n",
         "Kinds model " + where + " was built for other tests than this library's: rebuild it"},
        {"format\t1\nkind\tA\tx\tX\nkind\tB\tx\tY\n",
         "Kinds model " + where + " is incomplete: kind id or letter repeated or malformed: x"},
        {"format\t1\nlist\twords\tlists/words.txt\nkind\tA\tx\tX\nbackground\t_\ntest\tt\n",
         "Kinds model " + where + " is incomplete: missing list lists/words.txt"},
    };
    for (const Case& c : cases) {
        // Removes what the previous case wrote, so the case with an empty text really has no
        // manifest.
        std::remove(folder.Path("manifest.tsv").c_str());
        if (!c.manifest.empty()) {
            manifest(c.manifest);
        }
        TarnwickKinds* model = nullptr;
        const auto output =
            Capture([&] { EXPECT_EQ(TarnwickKindsOpen(where.c_str(), &model), -1); });
        EXPECT_EQ(output.err, c.message + "\n");
        EXPECT_EQ(TarnwickKindsLastError(), c.message);
        EXPECT_EQ(model, nullptr);
    }
    // Null arguments are silent on standard error, but the message is still kept for a caller who
    // asks.
    const auto silent = Capture([&] {
        EXPECT_EQ(TarnwickKindsOpen(nullptr, nullptr), -1);
        EXPECT_EQ(TarnwickColumnAdd(nullptr, "x", 1, 1), -1);
    });
    EXPECT_EQ(silent.err, "");
    EXPECT_STREQ(TarnwickKindsLastError(), "Null argument");
}

// A state cut anywhere, with any one byte changed or with bytes after it is refused with what
// is wrong, and the column it was loaded into is as it was.
TEST_F(KindsApiTest, SavedStatesCutOrDamagedAreRefusedAndChangeNothing) {
    TarnwickColumn* column = nullptr;
    TarnwickColumn* carried = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &column), 0);
    ASSERT_EQ(TarnwickColumnCreate(m_model, &carried), 0);
    ASSERT_EQ(TarnwickColumnName(column, "joined", 6), 0);
    // Added three times each: the date that occurs twice makes 6, the other date and "x" 3 each,
    // so 12 values and 3 empty ones.
    for (const std::string value : {"2024-01-05", "2024-02-11", "", "x", "2024-01-05"}) {
        TarnwickColumnAdd(column, value.data(), value.size(), 3);
    }
    const char* bytes = nullptr;
    std::size_t size = 0;
    ASSERT_EQ(TarnwickColumnSave(column, &bytes, &size), 0);
    const std::string saved(bytes, size);
    std::vector<std::string> damaged;
    // Every shorter length from 0 to one byte less than the whole.
    for (std::size_t cut = 0; cut < saved.size(); ++cut) {
        damaged.push_back(saved.substr(0, cut));
    }
    for (std::size_t at = 0; at < saved.size(); ++at) {
        // Flips the lowest bit, the highest bit, or all eight. None of the masks is zero, so the
        // changed byte always differs from the saved one, wherever it lies: format, lengths, name
        // or values.
        for (const unsigned char flip : {0x01, 0x80, 0xff}) {
            std::string changed = saved;
            changed[at] = static_cast<char>(changed[at] ^ flip);
            damaged.push_back(changed);
        }
    }
    damaged.push_back(saved + "x");
    std::string old = saved;
    // Index 4 is the digit behind "TWKC", so the state claims format TWKC3 while the rest is
    // unchanged.
    old[4] = '3';
    std::string messages;
    std::size_t loaded = 0;
    const auto refused = Capture([&] {
        for (const std::string& state : damaged) {
            // Counts the damaged states that were accepted. One number is then compared with 0,
            // instead of thousands of separate checks.
            loaded += TarnwickColumnLoad(carried, state.data(), state.size()) == 0 ? 1 : 0;
        }
        // One state for each kind of refusal: too short for the format's name, too short for the
        // header, cut in the body, too long, and of another format.
        for (const std::string& state : {saved.substr(0, 3), saved.substr(0, 20),
                                         saved.substr(0, saved.size() - 2), saved + "xy", old}) {
            EXPECT_EQ(TarnwickColumnLoad(carried, state.data(), state.size()), -1);
            messages += TarnwickKindsLastError() + std::string("\n");
        }
        std::string payload = saved;
        // The length and the header agree here, so the checksum alone can tell that the last byte
        // is wrong.
        payload[saved.size() - 1] ^= 1;
        EXPECT_EQ(TarnwickColumnLoad(carried, payload.data(), payload.size()), -1);
        messages += TarnwickKindsLastError() + std::string("\n");
    });
    EXPECT_EQ(0u, loaded);
    EXPECT_EQ(messages,
              "Not a saved column state\n"
              "Column state is cut short: 20 bytes, less than its header\n"
              "Column state is cut short: " +
                  std::to_string(size - 2) + " of its " + std::to_string(size) +
                  " bytes\n"
                  "Column state has 2 bytes beyond its end\n"
                  "Column state of format TWKC3; this library reads format TWKC5\n"
                  "Column state is damaged: its checksum does not match\n");
    TarnwickColumnSummary summary;
    ASSERT_EQ(TarnwickColumnFigures(carried, &summary), 0);
    // After all those attempts the column is still empty; a good state then loads into it as into
    // a new one.
    EXPECT_EQ(0u, summary.values + summary.empty);
    ASSERT_EQ(TarnwickColumnLoad(carried, saved.data(), saved.size()), 0);
    ASSERT_EQ(TarnwickColumnFigures(carried, &summary), 0);
    EXPECT_EQ(12u, summary.values);
    EXPECT_EQ(3u, summary.empty);
    TarnwickColumnDestroy(&column);
    TarnwickColumnDestroy(&carried);
}

// Past the kept distinct values, the classified ones are scaled up to all the values they
// stand for (here 21/19 of them): the share and the confidence stay at most 1.
TEST_F(KindsApiTest, SampledValuesScaledUpNeverMakeAShareAboveOne) {
    TarnwickColumn* column = nullptr;
    ASSERT_EQ(TarnwickColumnCreate(m_model, &column), 0);
    // Fills the column with as many distinct values as it keeps, the numbers 1000000 to 1065535.
    // The two added later lie outside that range and so come too late to be kept.
    for (int i = 0; i < 65536; ++i) {
        const std::string value = std::to_string(1000000 + i);
        ASSERT_EQ(TarnwickColumnAdd(column, value.data(), value.size(), 1), 0);
    }
    // The first is one of the values classified beyond the kept ones, the second is not.
    ASSERT_EQ(TarnwickColumnAdd(column, "1077000", 7, std::uint64_t{19} << 20), 0);
    // Together the two late values stand for 21 * 2^20 occurrences, of which the classified one
    // covers 19 * 2^20. Its weight is scaled by 21/19, about 1.105, to speak for both.
    ASSERT_EQ(TarnwickColumnAdd(column, "1070000", 7, std::uint64_t{2} << 20), 0);
    TarnwickColumnSummary summary;
    ASSERT_EQ(TarnwickColumnFigures(column, &summary), 0);
    EXPECT_EQ("integer", Id(summary.kind));
    EXPECT_EQ(1, summary.distinctCapped);
    EXPECT_LE(summary.share, 1.0);
    // All the values are integers, so the share has to be nearly 1 as well as not above it; the
    // bound alone would also accept a share that is far too low.
    EXPECT_GT(summary.share, 0.999);
    EXPECT_LE(summary.confidence, 1.0);
    EXPECT_LE(summary.alternativeShares[0], 1.0);
    TarnwickColumnDestroy(&column);
}

}  // namespace

// A trained file cut short (an interrupted copy) or damaged is refused by the library's own
// loader and checks, naming the model; a cut inside the last number once opened and answered
// without "no kind".
TEST(KindsModelFolderTest, RefusesATrainedFileCutShortOrDamaged) {
    TempDir scratch;
    const std::string folder = scratch.Path("model");
    // Works on a copy, since the test overwrites the trained file again and again and the shipped
    // model is used by the other tests.
    std::filesystem::copy(TARNWICK_KINDS_MODEL, folder, std::filesystem::copy_options::recursive);
    const std::string trainedPath = folder + "/kinds.trained";
    std::string trained;
    {
        // Binary mode keeps the bytes as they are, since the cuts are made by position. The block
        // closes the file before it is rewritten.
        std::ifstream file(trainedPath, std::ios::binary);
        trained.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    const std::string lastLine = "P(T55=n|H=_) = 0.999000\n";
    const std::size_t last = trained.find(lastLine);
    // The cuts are measured from this line. If a newly trained model ends with another
    // probability, the test stops here and the text above has to follow the model.
    ASSERT_NE(last, std::string::npos);
    const std::string damaged = "Kinds model " + folder + " is damaged: kinds.trained: ";
    struct Case {
        std::string trained;
        std::string err;  // the loader's line on standard error before the library's
        std::string message;
    };
    std::string changed = trained;
    // Overwrites 20 characters with 20: the 14 up to the number and its first six, so "0." and
    // four decimals. Any further decimals stay, and the length of the file does not change. The
    // probabilities for that pair then no longer add up to 1.
    changed.replace(changed.find("P(T1=a|H=A) = "), 20, "P(T1=a|H=A) = 0.5000");
    const std::string cut =
        "Kinds model " + folder + " is incomplete: kinds.trained is cut short inside its last line";
    // Taking five bytes off the last line leaves "0.99", which still reads as a number; taking one
    // leaves the number whole without its line break. Both are refused as cut short. Without the
    // whole line the file ends cleanly, and the loader notices the missing state instead. The long
    // comment line has 2 + 1048576 characters, two past the limit.
    const std::vector<Case> cases = {
        {trained.substr(0, last + lastLine.size() - 5), "", cut},
        {trained.substr(0, last + lastLine.size() - 1), "", cut},
        {trained.substr(0, last), "Test: T55 does not contain state: T55=n|H=_\n",
         damaged + "Test: T55 does not contain state: T55=n|H=_"},
        {changed, "Probabilities for: T1|H=A sum up to: 1.499\n",
         damaged + "Probabilities for: T1|H=A sum up to: 1.498999"},
        // Read within the caps of every model file.
        {trained + "# " + std::string(std::size_t{1} << 20, 'x') + "\n", "",
         "Line " + std::to_string(std::count(trained.begin(), trained.end(), '\n') + 1) + " of " +
             trainedPath + " is longer than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        std::ofstream(trainedPath, std::ios::binary | std::ios::trunc) << c.trained;
        TarnwickKinds* model = nullptr;
        const auto output =
            Capture([&] { EXPECT_EQ(TarnwickKindsOpen(folder.c_str(), &model), -1); });
        // The loader's own line, where there is one, comes first and the library's message
        // follows. Only the latter is kept as the last error.
        EXPECT_EQ(output.err, c.err + c.message + "\n");
        EXPECT_EQ(TarnwickKindsLastError(), c.message);
        EXPECT_EQ(model, nullptr);
    }
    // Cut after its last probability, where only comments follow, it is whole.
    std::ofstream(trainedPath, std::ios::binary | std::ios::trunc)
        << trained.substr(0, last + lastLine.size());
    TarnwickKinds* model = nullptr;
    EXPECT_EQ(TarnwickKindsOpen(folder.c_str(), &model), 0) << TarnwickKindsLastError();
    TarnwickKindsClose(&model);
}
