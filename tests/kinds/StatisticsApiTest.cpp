// A column's statistics as a host reads them: libTarnwickKinds.so through
// include/tarnwick/kinds.h, with the shipped model of the build tree.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/OutputCapture.h"
#include "tarnwick/kinds.h"

namespace {

using tarnwick::testing::Capture;

// What a test compares of the statistics: the scalars and every list as "text count" items.
struct Read {
    // Value-initialised, so if a call fails before writing anything the text pointers are null and
    // the entry counts zero, and Statistics then copies nothing.
    TarnwickColumnStats stats{};
    std::string minimum;
    std::string maximum;
    // Indexed by the TARNWICK_LIST_ constants, the same numbers that TarnwickColumnStatisticsEntry
    // takes as its list argument.
    std::vector<std::string> lists[TARNWICK_LISTS];
};

// Gives each test a model of its own, opened before the body and closed after it. The fixture owns
// the model alone: a column or profile made from it belongs to the test, which destroys it before
// TearDown closes the model.
class StatisticsApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests can use
        // m_model without checking it again.
        ASSERT_EQ(TarnwickKindsOpen(nullptr, &m_model), 0) << TarnwickKindsLastError();
    }
    void TearDown() override { TarnwickKindsClose(&m_model); }

    int Kind(const std::string& id) {
        // Starts as TARNWICK_NO_KIND so that there is a defined value to return if a failed lookup
        // leaves it alone. The EXPECT below has marked the test as failed by then, but the test
        // runs on.
        int kind = TARNWICK_NO_KIND;
        EXPECT_EQ(TarnwickKindsFind(m_model, id.c_str(), &kind), 0);
        return kind;
    }
    // Hands ownership of a new column to the caller, who has to pass it to TarnwickColumnDestroy.
    // An empty vector gives a column without values, used as the target of merges and loads.
    TarnwickColumn* Filled(const std::vector<std::string>& values) {
        TarnwickColumn* column = nullptr;
        EXPECT_EQ(TarnwickColumnCreate(m_model, &column), 0);
        for (const std::string& value : values) {
            // Repeated values go in one call at a time, so a count above 1 in the results comes
            // from the column's own tallying and not from the test.
            EXPECT_EQ(TarnwickColumnAdd(column, value.data(), value.size(), 1), 0);
        }
        return column;
    }
    // Computes the statistics first and then walks the lists, because the entry call takes no
    // kind: it reads from the column what the statistics call before it worked out. Texts are
    // copied into Read while the column is alive, so after a column is destroyed use minimum and
    // maximum of Read, not the pointers left in stats.
    static Read Statistics(TarnwickColumn* column, int kind) {
        Read read;
        EXPECT_EQ(TarnwickColumnStatistics(column, kind, &read.stats), 0)
            << TarnwickKindsLastError();
        // A null minimum stands for a column without a range; both strings then stay empty. The
        // maximum is taken to be set whenever the minimum is.
        if (read.stats.minimum != nullptr) {
            read.minimum.assign(read.stats.minimum, read.stats.minimumLength);
            read.maximum.assign(read.stats.maximum, read.stats.maximumLength);
        }
        for (int list = 0; list < TARNWICK_LISTS; ++list) {
            for (int i = 0; i < read.stats.entries[list]; ++i) {
                const char* text = nullptr;
                size_t length = 0;
                uint64_t count = 0;
                EXPECT_EQ(TarnwickColumnStatisticsEntry(column, list, i, &text, &length, &count),
                          0);
                // The count comes last, after one space, so an item with an empty text starts with
                // the space: " 2" is an empty text counted twice. The histogram test relies on
                // this form when it reads the items back as numbers.
                read.lists[list].push_back(std::string(text, length) + ' ' + std::to_string(count));
            }
        }
        return read;
    }
    // Runs one column from filling to destruction. The result is returned by value and can be
    // compared after the column is gone, apart from the raw text pointers inside stats.
    Read StatisticsOf(const std::vector<std::string>& values, const std::string& kind) {
        TarnwickColumn* column = Filled(values);
        Read read = Statistics(column, kind.empty() ? TARNWICK_NO_KIND : Kind(kind));
        TarnwickColumnDestroy(&column);
        return read;
    }

    TarnwickKinds* m_model = nullptr;
};

using List = std::vector<std::string>;

TEST_F(StatisticsApiTest, EachKindOrdersItsRangeItsOwnWay) {
    struct Case {
        std::string kind;
        std::vector<std::string> values;
        int order;
        std::string minimum;
        std::string maximum;
        // How many values the kind could place in its order. In the integer case "x" is no number,
        // so 4 of the 5 values count, and "x" cannot become the maximum.
        uint64_t ordered;
    };
    // The range is reported as the text was written, but chosen by what it means. "1,200" is 1200
    // and beats "10", where byte order would have picked "x". "2024-03-05T10:00:00+02:00" is 08:00
    // UTC and so comes before 09:30Z. "12:00 AM" is midnight, the earliest time. In byte order
    // capitals precede small letters, which makes "de" the maximum after "SE" and "C" the minimum
    // before "a".
    const std::vector<Case> cases = {
        {"integer", {"10", "9", "-3", "1,200", "x"}, TARNWICK_ORDER_NUMBER, "-3", "1,200", 4},
        {"decimal",
         {"2.5", "10.25", "-0.5e1", "3,75"},
         TARNWICK_ORDER_NUMBER,
         "-0.5e1",
         "10.25",
         4},
        {"date",
         {"05/03/2024", "28/02/2024", "01/12/2023"},
         TARNWICK_ORDER_TIME,
         "01/12/2023",
         "05/03/2024",
         3},
        {"date",
         {"2024-03-05", "5 Mar 2023", "March 6, 2024"},
         TARNWICK_ORDER_TIME,
         "5 Mar 2023",
         "March 6, 2024",
         3},
        {"datetime",
         {"2024-03-05T10:00:00+02:00", "2024-03-05T09:30:00Z"},
         TARNWICK_ORDER_TIME,
         "2024-03-05T10:00:00+02:00",
         "2024-03-05T09:30:00Z",
         2},
        {"time",
         {"9:05 PM", "10:15 AM", "12:00 AM"},
         TARNWICK_ORDER_TIME,
         "12:00 AM",
         "9:05 PM",
         3},
        {"version",
         {"1.10.0", "1.9.2", "v1.2", "2.0.0-rc1"},
         TARNWICK_ORDER_VERSION,
         "v1.2",
         "2.0.0-rc1",
         4},
        {"country-alpha2", {"SE", "DK", "FI", "de"}, TARNWICK_ORDER_BYTES, "DK", "de", 4},
        {"", {"b", "a", "C"}, TARNWICK_ORDER_BYTES, "C", "b", 3},
    };
    for (const Case& c : cases) {
        // The trace takes the first value to tell apart cases of one kind, so a case needs at
        // least one value.
        SCOPED_TRACE(c.kind + " " + c.values[0]);
        const Read read = StatisticsOf(c.values, c.kind);
        EXPECT_EQ(c.order, read.stats.order);
        EXPECT_EQ(c.minimum, read.minimum);
        EXPECT_EQ(c.maximum, read.maximum);
        EXPECT_EQ(c.ordered, read.stats.ordered);
    }
}

TEST_F(StatisticsApiTest, CountsLengthsShapesAndSpellingsOfSmallColumns) {
    struct Case {
        std::vector<std::string> values;
        std::string kind;
        // Counts the values that are not empty markers; the underscore keeps the name apart from
        // the input vector. Together with empty it adds up to the size of the input: 4 + 3 = 7 in
        // the first case.
        uint64_t values_;
        uint64_t empty;
        List markers;
        // Lengths are in characters, not bytes, and leave out the empty markers: "Åre-9" takes six
        // bytes in UTF-8 but gives a shortest of 5, and "NA" does not pull it down to 2.
        uint64_t shortest;
        uint64_t longest;
        List top;
        List shapes;
        List spellings;
    };
    // Lists run from the highest count down. Ties in the top values keep the order of arrival, so
    // "28/02/2024" stands before "2024-01-02"; ties in shapes and spellings go by their text, so
    // the shape with a space precedes the one with "A" although its value came second. The letter
    // Å is classed as "a" in a shape, whatever its case.
    const std::vector<Case> cases = {
        {{"ABC-1234", "XYZ-0001", "", " ", "NA", "ABC-1234", "Åre-9"},
         "",
         4,
         3,
         {" 2", "NA 1"},
         5,
         8,
         {"ABC-1234 2", "XYZ-0001 1", "Åre-9 1"},
         {"AAA-9999 3", "aaa-9 1"},
         {}},
        {{"05/03/2024", "28/02/2024", "2024-01-02", "n/a"},
         "date",
         3,
         1,
         {"n/a 1"},
         10,
         10,
         {"05/03/2024 1", "28/02/2024 1", "2024-01-02 1"},
         {"99/99/9999 2", "9999-99-99 1"},
         {"%d/%m/%Y 2", "%Y-%m-%d 1"}},
        // Day and month read month first where a value holds only that way.
        {{"03/04/2024", "04/13/2024"},
         "date",
         2,
         0,
         {},
         10,
         10,
         {"03/04/2024 1", "04/13/2024 1"},
         {"99/99/9999 2"},
         {"%m/%d/%Y 2"}},
        {{"2024-03-05T10:00:00.250Z", "2024-03-05 10:00"},
         "datetime",
         2,
         0,
         {},
         16,
         24,
         {"2024-03-05T10:00:00.250Z 1", "2024-03-05 10:00 1"},
         {"9999-99-99 99:99 1", "9999-99-99A99:99:99.999A 1"},
         {"%Y-%m-%d %H:%M 1", "%Y-%m-%dT%H:%M:%S.%fZ 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values[0]);
        const Read read = StatisticsOf(c.values, c.kind);
        EXPECT_EQ(c.values_, read.stats.values);
        EXPECT_EQ(c.empty, read.stats.empty);
        EXPECT_EQ(c.markers, read.lists[TARNWICK_LIST_EMPTY_MARKERS]);
        EXPECT_EQ(c.shortest, read.stats.shortest);
        EXPECT_EQ(c.longest, read.stats.longest);
        EXPECT_EQ(c.top, read.lists[TARNWICK_LIST_TOP_VALUES]);
        EXPECT_EQ(c.shapes, read.lists[TARNWICK_LIST_SHAPES]);
        EXPECT_EQ(c.spellings, read.lists[TARNWICK_LIST_SPELLINGS]);
        // Columns this small keep their distinct values, so neither the distinct count nor the top
        // list may be marked as an estimate.
        EXPECT_EQ(0, read.stats.distinctEstimated);
        EXPECT_EQ(0, read.stats.topEstimated);
    }
}

TEST_F(StatisticsApiTest, NumbersHaveMeanDeviationQuartilesSeparatorsAndAHistogram) {
    struct Case {
        std::vector<std::string> values;
        double mean;
        // The sample deviation, divided by n - 1: for 7, 7, 7, 1 the squares add up to 27, and 27
        // / 3 = 9 gives 3. A zero means that the case does not check it.
        double deviation;
        // Quartiles interpolate between neighbours at position q x (n - 1) of the sorted values.
        // For 1, 2, 3, 4 the first one is at 0.75, which gives 1.75; for 0.5, 2.25, 1234.5 the
        // third is at 1.5, halfway between 2.25 and 1234.5, which gives 618.375.
        double quartiles[3];
        // Zero where no value of the column shows such a separator. One value is enough to set it:
        // "1.234,5" alone brings the group separator of its case.
        char decimal;
        char group;
    };
    const std::vector<Case> cases = {
        {{"1", "2", "3", "4"}, 2.5, std::sqrt(5.0 / 3), {1.75, 2.5, 3.25}, 0, 0},
        {{"7", "7", "7", "1"}, 5.5, 3.0, {5.5, 7, 7}, 0, 0},
        {{"1.234,5", "0,5", "2,25"},
         (1234.5 + 0.5 + 2.25) / 3,
         0,
         {1.375, 2.25, 618.375},
         ',',
         '.'},
        {{"1,000.5", "2,000.5", "3.5"},
         1001.5,
         std::sqrt(997003.0),
         {502, 1000.5, 1500.5},
         '.',
         ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values[0]);
        const Read read = StatisticsOf(c.values, "decimal");
        EXPECT_DOUBLE_EQ(c.mean, read.stats.mean);
        if (c.deviation > 0) {
            EXPECT_NEAR(c.deviation, read.stats.deviation, 1e-9);
        }
        for (int q = 0; q < 3; ++q) {
            EXPECT_DOUBLE_EQ(c.quartiles[q], read.stats.quartiles[q]) << q;
        }
        EXPECT_EQ(0, read.stats.quartilesEstimated);
        EXPECT_EQ(c.decimal, read.stats.decimalSeparator);
        EXPECT_EQ(c.group, read.stats.groupSeparator);
        // The number of bins is fixed at 20 even for three or four values, so most bins of these
        // columns are empty.
        ASSERT_EQ(20, read.stats.entries[TARNWICK_LIST_HISTOGRAM]);
        uint64_t binned = 0;
        for (const std::string& bin : read.lists[TARNWICK_LIST_HISTOGRAM]) {
            // An item here is an empty text, a space and the count; stoull skips the space and
            // reads the count. A bin with a text of its own would break this sum.
            binned += std::stoull(bin);
        }
        EXPECT_EQ(c.values.size(), binned);
    }
}

// Partitions merged in order, or carried as saved state, give the statistics of one column,
// below the distinct bound and beyond it.
TEST_F(StatisticsApiTest, MergedAndLoadedPartitionsGiveTheFiguresOfOnePass) {
    // The larger run holds 94,117 different numbers, the smaller one 282.
    for (const int rows : {300, 100000}) {
        SCOPED_TRACE(rows);
        std::vector<std::string> values;
        for (int i = 0; i < rows; ++i) {
            // The factor 7919 is a prime that does not divide 150001, so the numbers differ from
            // row to row and come in scattered order. The product stays inside an int: 99,999 x
            // 7,919 = 791,892,081. From 150,001 rows on the numbers would start to repeat, and
            // past about 271,000 the product would overflow.
            values.push_back(i % 17 == 0 ? "NA" : std::to_string((i * 7919) % 150001) + ".5");
        }
        TarnwickColumn* whole = Filled(values);
        // 300 rows make three parts of 100; 100,000 rows make three of 33,333 and a fourth of a
        // single value, which the min below cuts to size. With fewer than three rows the step
        // would be 0 and the loop would not end.
        const std::size_t third = values.size() / 3;
        TarnwickColumn* merged = Filled({});
        TarnwickColumn* loaded = Filled({});
        for (std::size_t begin = 0; begin < values.size(); begin += third) {
            TarnwickColumn* part = Filled(std::vector<std::string>(
                values.begin() + begin, values.begin() + std::min(values.size(), begin + third)));
            // The same part is merged first and saved afterwards, so this also relies on a merge
            // leaving its source as it was.
            ASSERT_EQ(TarnwickColumnMerge(merged, part), 0);
            const char* bytes = nullptr;
            size_t size = 0;
            ASSERT_EQ(TarnwickColumnSave(part, &bytes, &size), 0);
            // Loading adds to what the column already holds, which is how the parts build up in
            // loaded. The saved bytes are used before the part they came from is destroyed.
            ASSERT_EQ(TarnwickColumnLoad(loaded, bytes, size), 0) << TarnwickKindsLastError();
            TarnwickColumnDestroy(&part);
        }
        const int decimal = Kind("decimal");
        const Read one = Statistics(whole, decimal);
        for (TarnwickColumn* column : {merged, loaded}) {
            const Read other = Statistics(column, decimal);
            EXPECT_EQ(one.stats.values, other.stats.values);
            EXPECT_EQ(one.stats.empty, other.stats.empty);
            EXPECT_EQ(one.stats.distinct, other.stats.distinct);
            EXPECT_EQ(one.stats.distinctEstimated, other.stats.distinctEstimated);
            EXPECT_EQ(one.minimum, other.minimum);
            EXPECT_EQ(one.maximum, other.maximum);
            // Mean and deviation may differ by one part in 10^9, while the quartiles below have to
            // be equal even where they are estimates.
            EXPECT_NEAR(one.stats.mean, other.stats.mean, 1e-9 * std::fabs(one.stats.mean));
            EXPECT_NEAR(one.stats.deviation, other.stats.deviation, 1e-9 * one.stats.deviation);
            for (int q = 0; q < 3; ++q) {
                EXPECT_EQ(one.stats.quartiles[q], other.stats.quartiles[q]);
            }
            EXPECT_EQ(one.stats.shortest, other.stats.shortest);
            EXPECT_EQ(one.stats.longest, other.stats.longest);
            for (int list :
                 {TARNWICK_LIST_EMPTY_MARKERS, TARNWICK_LIST_SHAPES, TARNWICK_LIST_HISTOGRAM}) {
                EXPECT_EQ(one.lists[list], other.lists[list]) << list;
            }
        }
        TarnwickColumnDestroy(&whole);
        TarnwickColumnDestroy(&merged);
        TarnwickColumnDestroy(&loaded);
    }
}

// Beyond the kept distinct values the distinct count and quartiles are estimates, marked, and
// within their stated errors.
TEST_F(StatisticsApiTest, BeyondTheKeptValuesEstimatesStayWithinTheirErrors) {
    std::vector<std::string> values;
    for (int i = 1; i <= 200000; ++i) {
        values.push_back(std::to_string(i));
    }
    TarnwickColumn* column = Filled(values);
    const Read read = Statistics(column, Kind("integer"));
    EXPECT_EQ(1, read.stats.distinctEstimated);
    // Five per cent of 200,000 lets the estimate lie between 190,000 and 210,000.
    EXPECT_NEAR(200000.0, static_cast<double>(read.stats.distinct), 200000 * 0.05);
    EXPECT_EQ(1, read.stats.quartilesEstimated);
    for (int q = 0; q < 3; ++q) {
        // The interpolated quartiles of 1 to 200,000 are 50000.75, 100000.5 and 150000.25. The
        // tolerance is relative, so the first may be off by about 550 and the third by about
        // 1,650.
        const double exact = 1 + (200000 - 1) * 0.25 * (q + 1);
        EXPECT_NEAR(exact, read.stats.quartiles[q], exact * 0.011) << q;
    }
    // Mean, minimum and maximum do not depend on the kept values and stay exact: (1 + 200000) / 2
    // = 100000.5.
    EXPECT_DOUBLE_EQ(100000.5, read.stats.mean);
    EXPECT_EQ("1", read.minimum);
    EXPECT_EQ("200000", read.maximum);
    EXPECT_EQ(1, read.stats.topEstimated);
    // Shapes beyond the kept values are counted one in eight and scaled: within a few per cent.
    const std::vector<std::pair<std::string, double>> shapes = {
        {"999999", 100001}, {"99999", 90000}, {"9999", 9000}, {"999", 900}, {"99", 90}};
    // The nine one-digit numbers have a shape of their own, "9", but the list is expected to stop
    // at five items, so the rarest shape does not appear.
    ASSERT_EQ(shapes.size(), read.lists[TARNWICK_LIST_SHAPES].size());
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        const std::string& entry = read.lists[TARNWICK_LIST_SHAPES][i];
        EXPECT_EQ(shapes[i].first, entry.substr(0, entry.find(' ')));
        EXPECT_NEAR(shapes[i].second, std::stod(entry.substr(entry.find(' ') + 1)),
                    shapes[i].second * 0.03);
    }
    TarnwickColumnDestroy(&column);
}

TEST_F(StatisticsApiTest, BadArgumentsAndStatesFailWithAMessage) {
    TarnwickColumn* column = Filled({"1", "2"});
    TarnwickColumnStats stats{};
    const char* text = nullptr;
    size_t length = 0;
    uint64_t count = 0;
    struct Case {
        std::string message;
        // A plain function pointer: the lambdas below cannot capture anything, so whatever they
        // use comes in as an argument.
        int (*call)(TarnwickColumn*, TarnwickColumnStats*, const char**, size_t*, uint64_t*);
    };
    const std::vector<Case> cases = {
        {"No kind of index 9999\n",
         [](TarnwickColumn* c, TarnwickColumnStats* s, const char**, size_t*, uint64_t*) {
             return TarnwickColumnStatistics(c, 9999, s);
         }},
        {"No statistics list of index 5\n",
         [](TarnwickColumn* c, TarnwickColumnStats*, const char** t, size_t* l, uint64_t* n) {
             return TarnwickColumnStatisticsEntry(c, 5, 0, t, l, n);
         }},
        {"No entry of index 2 in statistics list 1\n",
         [](TarnwickColumn* c, TarnwickColumnStats* s, const char** t, size_t* l, uint64_t* n) {
             // Fills the lists that the next call reads. Index 2 is then one past the two entries
             // that the values "1" and "2" give.
             TarnwickColumnStatistics(c, TARNWICK_NO_KIND, s);
             return TarnwickColumnStatisticsEntry(c, 1, 2, t, l, n);
         }},
    };
    for (const Case& c : cases) {
        // The message goes to the error stream with its newline, and the output stream has to stay
        // untouched.
        const auto refused =
            Capture([&] { EXPECT_EQ(-1, c.call(column, &stats, &text, &length, &count)); });
        EXPECT_EQ(c.message, refused.err);
        EXPECT_EQ("", refused.out);
    }
    EXPECT_EQ(-1, TarnwickColumnStatistics(column, TARNWICK_NO_KIND, nullptr));
    // A state cut anywhere in its statistics is refused and adds nothing.
    const char* bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(TarnwickColumnSave(column, &bytes, &size), 0);
    // A copy of the bytes, so that the cuts below do not depend on how long the column keeps its
    // buffer.
    const std::string saved(bytes, size);
    TarnwickColumn* other = Filled({});
    for (size_t cut = 1; cut <= 12; ++cut) {
        const auto refused = Capture(
            [&] { EXPECT_EQ(-1, TarnwickColumnLoad(other, saved.data(), saved.size() - cut)); });
        EXPECT_NE("", refused.err);
    }
    // Twelve refused loads must leave the column without a value, so a load has to check the state
    // before it changes the column.
    EXPECT_EQ(0, Statistics(other, TARNWICK_NO_KIND).stats.values);
    TarnwickColumnDestroy(&other);
    TarnwickColumnDestroy(&column);
}

// A host's own columns in a profile: its schema, and the check of another profile against it.
TEST_F(StatisticsApiTest, AProfileOfAHostsColumnsWritesAndChecksItsSchema) {
    // Builds a profile that the caller destroys. Its columns are filled through pointers that the
    // profile hands out, and nobody here destroys them one by one. There are two names, so at most
    // two columns can be passed.
    const auto profileOf = [&](const std::vector<std::vector<std::string>>& columns) {
        TarnwickProfile* profile = nullptr;
        EXPECT_EQ(TarnwickProfileCreate(m_model, &profile), 0);
        const char* names[] = {"id", "when"};
        for (std::size_t c = 0; c < columns.size(); ++c) {
            TarnwickColumn* column = nullptr;
            EXPECT_EQ(TarnwickProfileAddColumn(profile, names[c], std::string(names[c]).size(), 0,
                                               &column),
                      0);
            for (const std::string& value : columns[c]) {
                TarnwickColumnAdd(column, value.data(), value.size(), 1);
            }
        }
        return profile;
    };
    TarnwickProfile* original =
        profileOf({{"1", "2", "3"}, {"2024-01-05", "2024-01-06", "2024-01-07"}});
    const char* schema = nullptr;
    size_t length = 0;
    ASSERT_EQ(TarnwickProfileSchema(original, &schema, &length), 0);
    // The schema text is copied because it is checked against another profile later on.
    const std::string text(schema, length);
    EXPECT_NE(std::string::npos, text.find("{\"name\": \"id\", \"type\": \"integer\""));
    EXPECT_NE(std::string::npos, text.find("\"tarnwick:kind\": \"date\""));
    // Starts at -1 so that the zero expected below must have been written by the check.
    int failures = -1;
    ASSERT_EQ(TarnwickProfileCheck(original, text.data(), text.size(), &failures), 0);
    EXPECT_EQ(0, failures);
    // Breaks the schema in three ways: "1" occurs twice, 30 is above the maximum of 3, and the
    // column "when" is absent.
    TarnwickProfile* changed = profileOf({{"1", "1", "30"}});
    ASSERT_EQ(TarnwickProfileCheck(changed, text.data(), text.size(), &failures), 0);
    std::vector<std::string> found;
    for (int i = 0; i < failures; ++i) {
        const char* failure = nullptr;
        ASSERT_EQ(TarnwickProfileFailure(changed, i, &failure, &length), 0);
        found.emplace_back(failure, length);
    }
    // The order counts as well: the failures of a column that is present come before the column
    // that is missing.
    EXPECT_EQ(List({"column \"id\" repeats values; the schema says every value is unique",
                    "column \"id\" has the maximum \"30\", above the schema's maximum",
                    "column \"when\" of the schema is missing"}),
              found);
    // Four calls are refused but two messages are expected: the calls with null arguments return
    // -1 without a word. Index 3 is one past the three failures found above.
    const auto refused = Capture([&] {
        const char* failure = nullptr;
        EXPECT_EQ(-1, TarnwickProfileFailure(changed, 3, &failure, &length));
        EXPECT_EQ(-1, TarnwickProfileCheck(changed, "{", 1, &failures));
        EXPECT_EQ(-1, TarnwickProfileCheck(nullptr, "{}", 2, &failures));
        EXPECT_EQ(-1, TarnwickProfileAddColumn(changed, nullptr, 2, 0, nullptr));
    });
    EXPECT_EQ("No failure of index 3\nThe schema is not valid JSON: a key expected at byte 1\n",
              refused.err);
    EXPECT_EQ("", refused.out);
    TarnwickProfileDestroy(&original);
    TarnwickProfileDestroy(&changed);
}

}  // namespace
