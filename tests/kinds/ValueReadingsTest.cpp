// What the statistics read in values: numbers with their separators, dates and times with
// their spellings, version order, shapes; the sketches beyond the kept values; and the JSON
// reader of schemas.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kinds/base/KindsError.h"
#include "kinds/checks/ValueReadings.h"
#include "kinds/column/DistinctSketch.h"
#include "kinds/column/ExactSum.h"
#include "kinds/column/QuantileSketch.h"
#include "kinds/column/StateBytes.h"
#include "kinds/profile/JsonValue.h"

namespace tarnwick::kinds {
namespace {

TEST(ValueReadingsTest, NumbersReadWithTheirSeparators) {
    struct Case {
        std::string text;
        double value;
        // Zero in either separator means that the text shows none.
        char decimal;
        char group;
    };
    // Where two separators occur, the later one is the decimal one. A single comma is a group
    // separator only where the digits fit a group: "1,234" is 1234, while "12,5" has too few
    // digits after the comma and "1234,567" too many before it, so both of those are decimals.
    const std::vector<Case> cases = {
        {"1,234.5", 1234.5, '.', ','},
        {"1.234,5", 1234.5, ',', '.'},
        {"1,234", 1234, 0, ','},
        {"12,5", 12.5, ',', 0},
        {"1234,567", 1234.567, ',', 0},
        {"-0.5e1", -5, '.', 0},
        {"+3", 3, 0, 0},
        {"1 000 000", 1e6, 0, ' '},
        {".5", 0.5, '.', 0},
        {"1'234.25", 1234.25, '.', '\''},
        {"5.", 5, '.', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        NumberReading reading;
        ASSERT_TRUE(ReadNumberValue(c.text, reading));
        EXPECT_DOUBLE_EQ(c.value, reading.value);
        EXPECT_EQ(c.decimal, reading.decimal);
        EXPECT_EQ(c.group, reading.group);
    }
    // Groups after the first need exactly three digits, which rules out "1,23,4" and "1,000,00".
    // "1e99999" is well formed but too large for a double, and is refused instead of becoming
    // infinity.
    for (const std::string text : {"", "-", "1,23,4", "1..2", "abc", "1e", "1.2.3", "--1",
                                   "1,2.3,4", "1e99999", "12a", "1,000,00", ",5,"}) {
        NumberReading reading;
        EXPECT_FALSE(ReadNumberValue(text, reading)) << text;
    }
}

TEST(ValueReadingsTest, DatesAndTimesReadWithTheirSpellings) {
    struct Case {
        std::string text;
        // Given to the reader, not expected from it: it settles dates such as 05/03/2024 and
        // 03/05/2024, which would read either way round.
        bool monthFirst;
        std::string spelling;
        // Seconds since 1970-01-01 UTC for a date, and seconds since midnight for a time alone:
        // "9:05 PM" is 21 x 3600 + 300 = 75,900. An offset is taken off, so 10:00:00.250+02:00
        // adds 36000.25 - 7200 to the day.
        double key;
        // Set when a day or hour is written with one digit. The spelling does not show it, since
        // "5 Mar 2024" gives %d as "05 Mar 2024" would; a day filled with a space, as in "Mar  5",
        // counts too.
        bool unpadded;
    };
    const double day = 86400;
    const double march5 = 19787 * day;  // 2024-03-05
    // The spelling keeps literal characters as they stand, such as T, Z, commas and the double
    // space before a lone digit. A leap second is accepted: "23:59:60" gives 86400, the same key
    // as the end of the day.
    const std::vector<Case> cases = {
        {"2024-03-05", false, "%Y-%m-%d", march5, false},
        {"05/03/2024", false, "%d/%m/%Y", march5, false},
        {"03/05/2024", true, "%m/%d/%Y", march5, false},
        {"05.03.24", false, "%d.%m.%y", march5, false},
        {"5 Mar 2024", false, "%d %b %Y", march5, true},
        {"March 5, 2024", false, "%B %d, %Y", march5, true},
        {"Tue, 05 March 2024", false, "%a, %d %B %Y", march5, false},
        {"2024-Mar-05", false, "%Y-%b-%d", march5, false},
        {"20240305", false, "%Y%m%d", march5, false},
        {"2024-03-05T10:00:00Z", false, "%Y-%m-%dT%H:%M:%SZ", march5 + 36000, false},
        {"2024-03-05 10:00:00.250+02:00", false, "%Y-%m-%d %H:%M:%S.%f%z", march5 + 36000.25 - 7200,
         false},
        {"05/Mar/2024:10:45:58 +0100", false, "%d/%b/%Y:%H:%M:%S %z", march5 + 38758 - 3600, false},
        {"9:05 PM", false, "%I:%M %p", 21 * 3600 + 300, true},
        {"12:00am", false, "%I:%M%p", 0, false},
        {"23:59:60", false, "%H:%M:%S", 86400, false},
        {"20240305T1347Z", false, "%Y%m%dT%H%MZ", march5 + 13 * 3600 + 47 * 60, false},
        {"Mar  5 10:45:58 2024 GMT", false, "%b  %d %H:%M:%S %Y GMT", march5 + 38758, true},
        {"Tue Mar  5 10:45:58 2024", false, "%a %b  %d %H:%M:%S %Y", march5 + 38758, true},
        {"Mar 05 10:45:58 2024 +0100", false, "%b %d %H:%M:%S %Y %z", march5 + 38758 - 3600, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TimeReading reading;
        ASSERT_TRUE(ReadTimeValue(c.text, c.monthFirst, reading));
        EXPECT_EQ(c.spelling, reading.spelling);
        EXPECT_DOUBLE_EQ(c.key, reading.key);
        EXPECT_EQ(c.unpadded, reading.unpadded);
    }
    // Near misses of accepted forms: a day that its month lacks, hour 25, hour 0 on the
    // twelve-hour clock, a minute of one digit, an offset of hours alone after a space.
    // "13/13/2024" fails both ways round, and a two-digit year is refused behind a clock time
    // although "05.03.24" is read.
    for (const std::string text :
         {"2024-02-30", "25:00", "hello", "12/13/14/15", "13/13/2024", "2024-03-05T", "10:00 XM",
          "5 Smarch 2024", "1:2", "0:00 PM", "2024-03-05 10:00 +15", "Feb 30 10:45:58 2024 GMT",
          "Mar  5 10:45:58 24 GMT"}) {
        TimeReading reading;
        EXPECT_FALSE(ReadTimeValue(text, false, reading)) << text;
    }
}

TEST(ValueReadingsTest, DayAndMonthSayWhichWayRoundTheyRead) {
    struct Case {
        std::string text;
        // At most one of the three flags is set. Ambiguous means that both numbers could be the
        // month; the other two name the one way that works. A date that starts with its year sets
        // none.
        bool ambiguous;
        bool monthFirst;
        bool dayFirst;
    };
    for (const Case& c : std::vector<Case>{{"03/04/2024", true, false, false},
                                           {"04/13/2024", false, true, false},
                                           {"13/04/2024", false, false, true},
                                           {"2024-04-13", false, false, false}}) {
        TimeReading reading;
        // The reader is asked for day first, yet "04/13/2024" still reads, since 13 cannot be a
        // month. The flag reports that, and a column can then settle its ambiguous dates by it, as
        // the statistics test expects of "03/04/2024" beside "04/13/2024".
        ASSERT_TRUE(ReadTimeValue(c.text, false, reading)) << c.text;
        EXPECT_EQ(c.ambiguous, reading.ambiguous) << c.text;
        EXPECT_EQ(c.monthFirst, reading.monthFirst) << c.text;
        EXPECT_EQ(c.dayFirst, reading.dayFirst) << c.text;
    }
}

TEST(ValueReadingsTest, VersionsOrderByTheirNumbers) {
    struct Case {
        std::string a;
        std::string b;
        int order;
    };
    // Parts compare as numbers, so 10 is above 9 and "02" equals "2". A leading "v" is ignored,
    // and where one version runs out first the longer one is later. This puts "2.0.0-rc1" after
    // "2.0.0".
    for (const Case& c : std::vector<Case>{{"1.9.2", "1.10.0", -1},
                                           {"v1.2", "1.2", 0},
                                           {"1.2", "1.2.1", -1},
                                           {"1.02", "1.2", 0},
                                           {"2.0.0-rc1", "2.0.0", 1},
                                           {"10", "9", 1},
                                           {"1.a", "1.b", -1}}) {
        const int order = CompareVersions(c.a, c.b);
        // Reduced to its sign, because the size of the result is not part of what is tested.
        EXPECT_EQ(c.order, (order > 0) - (order < 0)) << c.a << " " << c.b;
        // Swapping the arguments must flip the sign, or a search for minimum and maximum would
        // depend on the order of the values.
        const int reverse = CompareVersions(c.b, c.a);
        EXPECT_EQ(-c.order, (reverse > 0) - (reverse < 0)) << c.b << " " << c.a;
    }
}

TEST(ValueReadingsTest, ShapesClassEachCharacter) {
    std::string shape;
    // Letters turn into A or a, digits into 9, and punctuation and spaces stay. A letter outside
    // ASCII gives a single "a", not one for each of its bytes. Beyond 40 characters the shape is
    // cut and ends in three dots.
    for (const auto& [value, expected] : std::vector<std::pair<std::string, std::string>>{
             {"ABC-1234", "AAA-9999"},
             {"Åre 9", "aaa 9"},
             {"a_b@x.io", "a_a@a.aa"},
             {std::string(41, 'x'), std::string(40, 'a') + "..."},
             {"", ""}}) {
        // The same string serves for each case, so ShapeOf has to replace its content and not
        // append to it.
        ShapeOf(value, shape);
        EXPECT_EQ(expected, shape) << value;
    }
}

TEST(QuantileSketchTest, QuantilesStayWithinTheErrorAndPartsAddUpToTheWhole) {
    QuantileSketch whole;
    QuantileSketch first;
    QuantileSketch second;
    std::vector<double> values;
    for (int i = 0; i < 10000; ++i) {
        // Even rows are positive and odd ones negative, with magnitudes from 1 to about 4.5 x
        // 10^8, so buckets on both sides of zero are used.
        const double value = (i % 2 == 0 ? 1 : -1) * std::exp((i % 997) / 50.0);
        values.push_back(value);
        whole.Add(value, 1);
        (i < 3000 ? first : second).Add(value, 1);
    }
    whole.Add(0, 5);
    second.Add(0, 5);
    values.insert(values.end(), 5, 0.0);
    std::sort(values.begin(), values.end());
    first.Merge(second);
    for (double q : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        // The rank is cut down to a whole index, without interpolation. Of the 10,005 values 5,000
        // are negative, then come the five zeros, so the median at index 5,002 is 0. Its tolerance
        // is then 0 as well, and the sketch has to return zero exactly.
        const double exact = values[static_cast<std::size_t>(q * (values.size() - 1))];
        EXPECT_NEAR(exact, whole.Quantile(q), std::fabs(exact) * QuantileSketch::kRelativeError)
            << q;
        // Equal and not merely near: counts of the same buckets add up, so the split into parts
        // must leave no trace.
        EXPECT_EQ(whole.Quantile(q), first.Quantile(q)) << q;
    }
    std::string saved;
    whole.Save(saved);
    std::string_view bytes = saved;
    QuantileSketch loaded;
    // Load takes the view by reference and moves it past what it has read, so an empty view
    // afterwards shows that the whole state was used.
    loaded.Load(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(whole.Count(), loaded.Count());
    EXPECT_EQ(whole.Quantile(0.5), loaded.Quantile(0.5));
    std::string_view cut = std::string_view(saved).substr(0, saved.size() - 1);
    EXPECT_THROW(loaded.Load(cut), KindsError);
}

TEST(QuantileSketchTest, ABoundedSketchMergesItsBucketsInPairsTheSameWhateverTheOrder) {
    // Numbers from 1 to 10^9 span some 1,040 buckets of 1 %: in 2,048 bytes (256 counts) they
    // are merged three times, each bucket eight of the finest.
    const auto bounded = [] {
        QuantileSketch sketch;
        sketch.Bound(2048);
        return sketch;
    };
    const auto saved = [](const QuantileSketch& sketch) {
        std::string bytes;
        sketch.Save(bytes);
        return bytes;
    };
    QuantileSketch whole = bounded();
    QuantileSketch fine;
    // The third part is left unbounded on purpose, so that the merges below mix fine and coarse
    // buckets.
    QuantileSketch parts[3] = {bounded(), bounded(), QuantileSketch()};
    std::vector<double> values;
    for (int i = 0; i < 9000; ++i) {
        // 7919 and 9000 share no factor, so each exponent from 0 to 8.999 occurs once, in
        // scattered order.
        const double value = std::pow(10.0, (i * 7919 % 9000) / 1000.0);
        values.push_back(value);
        whole.Add(value, 1);
        fine.Add(value, 1);
        parts[i % 3].Add(value, 1);
    }
    std::sort(values.begin(), values.end());
    EXPECT_EQ(0, fine.Coarseness());
    // Merged twice, the 1,040 buckets would still be 260 and exceed the 256 counts; merged a third
    // time they are 130 and fit.
    EXPECT_EQ(3, whole.Coarseness());
    // Eight buckets of 1 % in one give an error a little below 0.08.
    EXPECT_LT(0.07, whole.RelativeError());
    EXPECT_GT(0.09, whole.RelativeError());
    for (double q : {0.0, 0.1, 0.25, 0.5, 0.75, 0.9, 1.0}) {
        const double exact = values[static_cast<std::size_t>(q * (values.size() - 1))];
        // The factor 1.0001 leaves room for rounding where a value lies at the very edge of its
        // bucket.
        EXPECT_NEAR(exact, whole.Quantile(q), exact * whole.RelativeError() * 1.0001) << q;
    }
    // Parts bounded or not, merged in any order into a bounded sketch, give the whole one.
    for (const std::vector<int>& order : std::vector<std::vector<int>>{{0, 1, 2}, {2, 1, 0}}) {
        QuantileSketch merged = bounded();
        for (int part : order) {
            merged.Merge(parts[part]);
        }
        EXPECT_EQ(saved(whole), saved(merged));
    }
    QuantileSketch coarseFirst = bounded();
    coarseFirst.Merge(whole);
    // The finer sketch has to be brought to the coarser buckets before its counts are added; the
    // result stays at 3 and holds 2 x 9,000 values.
    coarseFirst.Merge(fine);
    EXPECT_EQ(3, coarseFirst.Coarseness());
    EXPECT_EQ(2 * whole.Count(), coarseFirst.Count());
    // A sketch of the finest buckets is saved as it always was; a coarser one with its mark.
    const std::string bytes = saved(whole);
    std::string_view read = bytes;
    QuantileSketch loaded;
    loaded.Load(read);
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(bytes, saved(loaded));
    EXPECT_EQ(whole.Quantile(0.5), loaded.Quantile(0.5));
    // After the zeros and the count of negative buckets, the mark: the finest buckets' number
    // and the coarseness (3), of no count. Coarseness 0 and one past the coarsest are refused.
    std::string_view front = std::string_view(bytes).substr(16);
    // Take moves front on by eight bytes but leaves the bytes themselves alone, so they can be
    // copied and altered below.
    const std::uint64_t mark = state::Take(front);
    // The coarseness is added to a fixed number, so taking off 3 gives the mark of coarseness 0,
    // from which the one past the coarsest is counted.
    for (const std::uint64_t wrongMark : {mark - 3, mark - 3 + QuantileSketch::kCoarsest + 1}) {
        std::string wrong = bytes;
        std::string put;
        state::Put(put, wrongMark);
        // The mark is replaced by one of the same eight bytes, so everything behind it keeps its
        // place and the mark alone can cause the refusal.
        wrong.replace(16, 8, put);
        std::string_view cut = wrong;
        EXPECT_THROW(loaded.Load(cut), KindsError) << wrongMark;
    }
}

// Well-spread hashes of 0, 1, 2, ... (splitmix64's finish), and a sketch's saved bytes.
std::uint64_t HashOf(std::uint64_t i) {
    // Each step can be undone (a shift folded in by exclusive or, a product with an odd number
    // modulo 2^64), so different inputs give different hashes and the number of inputs is the true
    // distinct count. The arithmetic is unsigned and wraps.
    std::uint64_t hash = i + 0x9E3779B97F4A7C15ULL;
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBULL;
    return hash ^ (hash >> 31);
}

std::string Saved(const DistinctSketch& sketch) {
    std::string bytes;
    sketch.Save(bytes);
    return bytes;
}

TEST(DistinctSketchTest, EstimatesWithinAFewPerCentAndMergesAsOne) {
    for (const int distinct : {10, 1000, 100000}) {
        DistinctSketch whole;
        DistinctSketch part;
        for (int i = 0; i < distinct; ++i) {
            // Hashes spread over all bits, as the column's are.
            const std::uint64_t hash = HashOf(static_cast<std::uint64_t>(i));
            whole.Add(hash);
            // Added a second time on purpose: a repeated hash must not raise the estimate.
            whole.Add(hash);
            if (i % 3 == 0) {
                part.Add(hash);
            }
        }
        EXPECT_NEAR(distinct, whole.Estimate(), distinct * 0.05) << distinct;
        DistinctSketch merged = part;
        // The part holds a third of the hashes that whole has, so their union is whole again and
        // the estimate must not move at all.
        merged.Merge(whole);
        EXPECT_EQ(whole.Estimate(), merged.Estimate()) << distinct;
    }
}

// A sketch bound to fewer registers: the same as one of all its registers folded to its size,
// whichever side of a merge each is on, and saved and loaded with its size.
TEST(DistinctSketchTest, AFewerRegistersSketchIsTheFullOneFoldedAndKeepsItsSize) {
    // 1000 is not a power of two, so it also tests a bound that no halving of a power of two hits
    // exactly.
    for (const std::size_t bytes : {std::size_t{64}, std::size_t{1000}, std::size_t{2048}}) {
        DistinctSketch small;
        small.Bound(bytes);
        DistinctSketch full;
        // The reference: bound from the start and given all 50,000 hashes, where small and full
        // get half of them each.
        DistinctSketch smallFirst;
        smallFirst.Bound(bytes);
        for (std::uint64_t i = 0; i < 50000; ++i) {
            (i % 2 == 0 ? small : full).Add(HashOf(i));
            smallFirst.Add(HashOf(i));
        }
        DistinctSketch merged = full;
        merged.Merge(small);
        DistinctSketch mergedBack = small;
        mergedBack.Merge(full);
        EXPECT_EQ(Saved(smallFirst), Saved(merged)) << bytes;
        EXPECT_EQ(Saved(smallFirst), Saved(mergedBack)) << bytes;
        // Four times the standard error 1.04 / sqrt(m) of such sketches, reckoned for bytes / 2
        // registers. For 64 bytes this allows about 36,800 either way, for 2,048 bytes 6,500.
        EXPECT_NEAR(50000, merged.Estimate(), 50000 * 4 * 1.04 / std::sqrt(double(bytes / 2)))
            << bytes;
        std::string state = Saved(merged);
        std::string_view rest = state;
        DistinctSketch loaded;
        loaded.Load(rest);
        EXPECT_TRUE(rest.empty());
        EXPECT_EQ(state, Saved(loaded)) << bytes;
    }
    DistinctSketch full;
    full.Add(HashOf(1));
    // A sketch of full size is saved as one leading byte, 1, and then one byte for each register.
    EXPECT_EQ(1 + DistinctSketch::kRegisters, Saved(full).size());
    EXPECT_EQ('\1', Saved(full)[0]);
}

// A part's sparse sketch, holding its hashes (few, or past what it holds): merged into a sketch
// of any size, on either side, and saved, it is the sketch of those hashes added one by one.
TEST(DistinctSketchTest, ASparseSketchMergesAsItsHashesAdded) {
    for (const std::uint64_t hashes : {1, 600, 5000}) {
        for (const std::size_t bytes : {std::size_t{64}, std::size_t{1000}, std::size_t{1} << 20}) {
            DistinctSketch part;
            // Called while the sketch is still empty, before the first hash goes in.
            part.Sparse();
            DistinctSketch column;
            column.Bound(bytes);
            DistinctSketch alone;
            alone.Bound(bytes);
            for (std::uint64_t i = 0; i < 3000; ++i) {
                column.Add(HashOf(i));
                alone.Add(HashOf(i));
            }
            // Neither sparse nor bound: it shows what the part has to look like once saved, and
            // what it has to estimate.
            DistinctSketch partAlone;
            for (std::uint64_t i = 0; i < hashes; ++i) {
                // The inputs 1, 8, 15, ... overlap with the column's 0 to 2,999. Of 600 hashes 429
                // are already in the column and 171 are new, so the merge meets both sorts.
                part.Add(HashOf(i * 7 + 1));
                alone.Add(HashOf(i * 7 + 1));
                partAlone.Add(HashOf(i * 7 + 1));
            }
            EXPECT_EQ(Saved(partAlone), Saved(part)) << hashes;
            EXPECT_EQ(partAlone.Estimate(), part.Estimate()) << hashes;
            DistinctSketch merged = column;
            merged.Merge(part);
            EXPECT_EQ(Saved(alone), Saved(merged)) << hashes << " hashes, " << bytes;
            DistinctSketch mergedBack = part;
            // Here the sparse sketch receives the bound one, and the result has to take on the
            // column's smaller size.
            mergedBack.Merge(column);
            EXPECT_EQ(Saved(alone), Saved(mergedBack)) << hashes << " hashes, " << bytes;
        }
    }
}

TEST(ExactSumTest, AnyGroupingAndOrderOfTheSameAdditionsGivesTheSameSum) {
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // Both signs and powers from 1.37^-40 to 1.37^56, so that adding plain doubles would round
        // differently in each order.
        values.push_back((i % 3 == 0 ? -1 : 1) * std::pow(1.37, i % 97 - 40) * (i % 11 + 0.1));
    }
    // Two huge values that cancel, and the smallest positive double. The square of 1e300 is 1e600,
    // beyond the range of a double, so the squares need more room than the values do.
    values.push_back(1e300);
    values.push_back(-1e300);
    values.push_back(4.9e-324);
    ExactSum forward;
    ExactSum backward;
    ExactSum squares;
    ExactSum backwardSquares;
    for (double value : values) {
        forward.Add(value, 1);
        squares.AddSquare(value, 1);
    }
    ExactSum parts[3];
    ExactSum partSquares[3];
    // Testing before decrementing lets the unsigned index reach 0 without wrapping round.
    for (std::size_t i = values.size(); i-- > 0;) {
        backward.Add(values[i], 1);
        backwardSquares.AddSquare(values[i], 1);
        parts[i % 3].Add(values[i], 1);
        partSquares[i % 3].AddSquare(values[i], 1);
    }
    parts[0].Merge(parts[1]);
    parts[0].Merge(parts[2]);
    // Merged in another order than the plain sums, starting from the last part.
    partSquares[2].Merge(partSquares[0]);
    partSquares[2].Merge(partSquares[1]);
    EXPECT_EQ(forward.Value(), backward.Value());
    EXPECT_EQ(forward.Value(), parts[0].Value());
    EXPECT_EQ(squares.Value(), backwardSquares.Value());
    EXPECT_EQ(squares.Value(), partSquares[2].Value());
    // A value added with a count is that many additions of it.
    ExactSum counted;
    ExactSum repeated;
    for (int i = 0; i < 5; ++i) {
        repeated.Add(0.1, 1);
        repeated.AddSquare(0.1, 1);
    }
    counted.Add(0.1, 5);
    counted.AddSquare(0.1, 5);
    EXPECT_EQ(repeated.Value(), counted.Value());
    // Exactly: what a double sum loses, this keeps.
    ExactSum exact;
    exact.Add(1e16, 1);
    // A double has no room for this 1: near 1e16 neighbouring doubles are 2 apart, so a plain sum
    // would end at 0.
    exact.Add(1, 1);
    exact.Add(-1e16, 1);
    EXPECT_EQ(1.0L, exact.Value());
    ExactSum large;
    // A count of 2^63 does not fit a signed 64-bit integer, and the product is larger than 2^64.
    large.Add(3.5, std::uint64_t{1} << 63);
    EXPECT_EQ(std::ldexp(3.5L, 63), large.Value());
    std::string saved;
    forward.Save(saved);
    std::string_view bytes = saved;
    ExactSum loaded;
    loaded.Load(bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(forward.Value(), loaded.Value());
}

TEST(ExactSumTest, ASumHoldsTheChunksItsMagnitudesReachAndIsSavedAsAllTheChunks) {
    // Numbers of 1 to 10^9, and their squares, reach a few of the 140 chunks.
    ExactSum sum;
    ExactSum squares;
    for (int i = 1; i <= 2500; ++i) {
        const double value = static_cast<double>(i) * 399999.0 + 1;
        sum.Add(value, 1);
        squares.AddSquare(value, 1);
    }
    // Read as an upper limit: the sum may take up at most eight 64-bit chunks. The largest value
    // is 999,997,501, below 2^30, and its square is below 2^60.
    EXPECT_GE(8 * sizeof(std::int64_t), sum.Footprint());
    EXPECT_GE(8 * sizeof(std::int64_t), squares.Footprint());
    // -3 as the chunks from 0 carried hold it: chunk 70 (2^0 is its bit 20) 2^32 - 3 x 2^20,
    // chunks 71 to 138 all ones and the last -1.
    ExactSum minusThree;
    minusThree.Add(1, 2);
    minusThree.Add(-5, 1);
    std::string saved;
    minusThree.Save(saved);
    std::string_view bytes = saved;
    EXPECT_EQ(70u, state::Take(bytes));
    // This 70 is the index belonging to the word after it, as the pairs in the loop below show.
    // Chunks 70 to 139 also number 70, so the word before it would look the same as a count or as
    // an index.
    EXPECT_EQ(70u, state::Take(bytes));
    EXPECT_EQ((std::uint64_t{1} << 32) - 3 * (std::uint64_t{1} << 20), state::Take(bytes));
    for (std::uint64_t chunk = 71; chunk < 139; ++chunk) {
        EXPECT_EQ(chunk, state::Take(bytes));
        EXPECT_EQ(0xffffffffU, state::Take(bytes));
    }
    EXPECT_EQ(139u, state::Take(bytes));
    // The last chunk carries the sign: -1, read back as an unsigned word, has all 64 bits set.
    EXPECT_EQ(~std::uint64_t{0}, state::Take(bytes));
    EXPECT_TRUE(bytes.empty());
    bytes = saved;
    ExactSum loaded;
    loaded.Load(bytes);
    EXPECT_EQ(-3.0L, loaded.Value());
    // The saved form lists the chunks up to the last one, but once loaded the sum may hold four at
    // most, so the long run of ones must not be stored.
    EXPECT_GE(4 * sizeof(std::int64_t), loaded.Footprint());
    std::string again;
    loaded.Save(again);
    EXPECT_EQ(saved, again);
    // A loaded sum has to go on adding correctly, here across zero: -3 + 4 = 1.
    loaded.Add(4, 1);
    EXPECT_EQ(1.0L, loaded.Value());
}

TEST(JsonValueTest, ReadsTheValuesOfJson) {
    const JsonValue value = JsonValue::Parse(
        R"( {"a": [1, -2.5e1, true, false, null], "b": "x\"\\\/\n\u00e9\ud83d\ude00", "c": {}} )");
    ASSERT_TRUE(value.Is(JsonValue::Type::kObject));
    const JsonValue* a = value.Find("a");
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(5u, a->items.size());
    EXPECT_EQ(1, a->items[0].number);
    EXPECT_EQ(-25, a->items[1].number);
    EXPECT_TRUE(a->items[2].boolean);
    // Checks the type, because the flag alone could not tell a read false from one that was never
    // set.
    EXPECT_TRUE(a->items[3].Is(JsonValue::Type::kBoolean));
    EXPECT_TRUE(a->items[4].Is(JsonValue::Type::kNull));
    EXPECT_EQ("x\"\\/\n\xC3\xA9\xF0\x9F\x98\x80", value.Find("b")->text);
    EXPECT_TRUE(value.Find("c")->Is(JsonValue::Type::kObject));
    EXPECT_EQ(nullptr, value.Find("d"));
    // Valid UTF-8 passes through unchanged, while the lone byte FF is written as the character
    // U+00FF, which keeps the output valid UTF-8.
    EXPECT_EQ("\"a\\\"b\\\\\\u0001\xC3\xA9\xC3\xBF\"", JsonQuoted("a\"b\\\x01\xC3\xA9\xFF"));
    // The short text that reads back as the same double, not its full binary expansion
    // 0.1000000000000000055...
    EXPECT_EQ("0.1", JsonNumberText(0.1));
}

TEST(JsonValueTest, RefusesWhatIsNotJsonNamingWhereItStops) {
    // Bytes count from 0. Most errors point at the byte that does not fit, after skipped spaces:
    // in {"a" 1} that is the 1 at byte 5. A bad escape or control character is reported one byte
    // further on, as it has been consumed by then: the q of "\q" is byte 2 and the message says 3.
    // A number too large for a double counts as no value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "a value expected at byte 0"},
        {"{\"a\" 1}", "':' expected at byte 5"},
        {"[1,]", "a value expected at byte 3"},
        {"{1: 2}", "a key expected at byte 1"},
        {"\"abc", "an unterminated string at byte 4"},
        {"\"\\q\"", "a bad escape at byte 3"},
        {"\"\\u12G4\"", "a bad \\u escape at byte 6"},
        {"\"\x01\"", "a control character in a string at byte 2"},
        {"[1] 2", "text after the value at byte 4"},
        {"nul", "a value expected at byte 0"},
        {"1e999", "a value expected at byte 0"},
        {std::string(100, '['), "nested too deep at byte 65"},
    };
    for (const auto& [text, what] : cases) {
        try {
            JsonValue::Parse(text);
            // Reached when Parse accepts the text. An exception of another type is not caught here
            // and fails the test as well.
            ADD_FAILURE() << text;
        } catch (const KindsError& error) {
            // The prefix belongs to the exception itself; the profile check of the C interface
            // prints the same sentence for a schema of "{".
            EXPECT_EQ("The schema is not valid JSON: " + what, error.what()) << text;
        }
    }
}

}  // namespace
}  // namespace tarnwick::kinds
