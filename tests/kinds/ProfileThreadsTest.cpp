// A profile read on several threads is the profile one thread reads: the same figures, headers
// and column states byte for byte, and the same error, for inputs cut into parts of many
// sizes (parts that split records, quoted fields with line breaks, CRLF, a BOM, ragged rows,
// invalid UTF-8 across a part's edge, more distinct values than a column keeps, records longer
// than a part may grow, tables too wide to count per part) on 2, 3 and 8 threads.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "kinds/column/Column.h"
#include "kinds/csv/CsvReader.h"
#include "kinds/model/KindModel.h"
#include "kinds/profile/Profile.h"
#include "support/TempDir.h"

namespace {

using tarnwick::kinds::Column;
using tarnwick::kinds::CsvOptions;
using tarnwick::kinds::InputOptions;
using tarnwick::kinds::KindModel;
using tarnwick::kinds::Profile;
using tarnwick::kinds::ProfileSettings;
using tarnwick::testing::TempDir;

// Everything a profile holds, as text: its reading's figures, each column's header and state,
// or the error that stopped it.
std::string Print(KindModel& model, const std::string& path, const CsvOptions& options,
                  const ProfileSettings& settings) {
    Profile profile(model);
    try {
        profile.Read(path, options, false, InputOptions(), Profile::Progress(), settings);
    } catch (const std::exception& error) {
        return std::string("error: ") + error.what();
    }
    std::ostringstream out;
    out << std::setprecision(17);
    const auto& figures = profile.Figures();
    out << figures.rows << ' ' << figures.raggedRows << ' ' << figures.invalidUtf8 << ' '
        << figures.longFields << ' ' << figures.droppedFields << ' ' << figures.cutRecords << ' '
        << figures.unterminatedLine << ' ' << figures.delimiter << '\n';
    for (std::size_t i = 0; i < profile.Size(); ++i) {
        Column& column = profile.ColumnAt(i);
        const Column::Figures& decided = column.Decide();
        out << profile.HeaderOf(i) << '\n'
            << column.Save() << '\n'
            << decided.kind << ' ' << decided.share << ' ' << decided.confidence << ' '
            << decided.closest << ' ' << decided.against << '\n';
    }
    return out.str();
}

// Rows of every shape the reader knows, with line breaks of every kind, of about that many
// columns; in a table wider than 5, one row in 97 wider than the rest.
std::string Mixed(unsigned seed, std::size_t rows, std::size_t columns = 5) {
    std::mt19937 random(seed);
    const char* const values[] = {"Paris",
                                  "42",
                                  "3.25",
                                  "",
                                  "NA",
                                  "  Oslo ",
                                  "anna@example.com",
                                  "2024-03-01",
                                  "\"quoted, with comma\"",
                                  "\"two\nlines\"",
                                  "\"crlf\r\ninside\"",
                                  "\"a \"\"doubled\"\" quote\"",
                                  "ab\"cd",
                                  "\"closed\"after",
                                  "caf\xC3\xA9",
                                  "\"bad \xC3\n\xA9 split\"",
                                  "\"\xE2\x82\n\xAC\"",
                                  "\xFF\xFE",
                                  "\"\n\n\"",
                                  "\"ends in quote\"\"\""};
    const char* const breaks[] = {"\n", "\r\n", "\r", "\n\n", "\r\n\r\n"};
    std::string text = "\xEF\xBB\xBFid,city,amount,note,when";
    for (std::size_t column = 5; column < columns; ++column) {
        text += ",c" + std::to_string(column);
    }
    text += "\r\n";
    for (std::size_t row = 0; row < rows; ++row) {
        std::size_t fields = columns + (random() % 9 == 0 ? 1 : 0) - (random() % 11 == 0 ? 2 : 0);
        fields += columns > 5 && row % 97 == 50 ? row / 97 % 30 : 0;
        text += std::to_string(row);
        for (std::size_t f = 1; f < fields; ++f) {
            text += ',';
            text += values[random() % (sizeof(values) / sizeof(values[0]))];
        }
        text += breaks[random() % (sizeof(breaks) / sizeof(breaks[0]))];
    }
    return text;
}

class ProfileThreadsTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { s_model = new KindModel(TARNWICK_KINDS_MODEL_FOLDER); }
    static void TearDownTestSuite() {
        delete s_model;
        s_model = nullptr;
    }

    // The input read on one thread, then on 2, 3 and 8 with parts of each size.
    void ExpectSameOnThreads(const std::string& content, const CsvOptions& options,
                             const std::vector<std::size_t>& partSizes,
                             std::size_t memory = ProfileSettings::kDefaultMemory) {
        const std::string path = m_dir.Write("input.csv", content);
        const std::string alone = Print(*s_model, path, options, ProfileSettings{1, 0, memory});
        for (const unsigned threads : {2U, 3U, 8U}) {
            for (const std::size_t part : partSizes) {
                EXPECT_EQ(Print(*s_model, path, options, ProfileSettings{threads, part, memory}),
                          alone)
                    << threads << " threads, parts of " << part << " bytes";
            }
        }
    }

    static KindModel* s_model;
    TempDir m_dir;
};

KindModel* ProfileThreadsTest::s_model = nullptr;

const std::vector<std::size_t> kPartSizes = {1, 7, 61, 997, 4096, std::size_t{1} << 16};

TEST_F(ProfileThreadsTest, MixedRowsOnEveryThreadCountAndPartSize) {
    for (const unsigned seed : {1U, 2U}) {
        ExpectSameOnThreads(Mixed(seed, 4000), CsvOptions(), kPartSizes);
    }
}

TEST_F(ProfileThreadsTest, OptionsOfTheReading) {
    struct Case {
        const char* what;
        char delimiter;
        bool header;
    };
    for (const Case& c : {Case{"sniffed, no header", 0, false}, Case{"semicolons given", ';', true},
                          Case{"tabs given", '\t', false}}) {
        CsvOptions options;
        options.delimiter = c.delimiter;
        options.header = c.header;
        std::string text = Mixed(3, 3000);
        if (c.delimiter != 0) {
            for (char& byte : text) {
                byte = byte == ',' ? c.delimiter : byte;
            }
        }
        SCOPED_TRACE(c.what);
        ExpectSameOnThreads(text, options, {61, 4096});
    }
}

TEST_F(ProfileThreadsTest, EndsOfTheInput) {
    const std::string body = Mixed(4, 3000);
    struct Case {
        const char* what;
        std::string text;
    };
    for (const Case& c : {Case{"no final line break", body + "1,last,row"},
                          Case{"an unterminated quote", body + "1,\"open\nto the end\n"},
                          Case{"a CR at the very end", body + "2,x\r"},
                          Case{"empty lines at the end", body + "\n\n\r\n"}}) {
        SCOPED_TRACE(c.what);
        ExpectSameOnThreads(c.text, CsvOptions(), {7, 997, 4096});
    }
}

TEST_F(ProfileThreadsTest, ARecordOverItsCapFailsNamingItsRecordAndLine) {
    CsvOptions options;
    options.maximumRecord = 2000;
    const std::string body = Mixed(8, 3000);
    for (const std::string& tail : {"7," + std::string(3000, 'x') + "\n" + Mixed(9, 100),
                                    "7,\"" + std::string(3000, 'y') + "\n" + Mixed(9, 100)}) {
        ExpectSameOnThreads(body + tail, options, {61, 997, 4096});
    }
}

TEST_F(ProfileThreadsTest, RecordsLongerThanAPartMayGrow) {
    // A quoted field of 200 KiB with line breaks, and a first record longer than the first
    // part; in 1 MiB of memory the field is longer than the parts may grow, and the rest of
    // the input is read on one thread.
    std::string field = "\"";
    for (int i = 0; i < 20000; ++i) {
        field += "line " + std::to_string(i) + "\n";
    }
    field += '"';
    for (const std::size_t memory : {ProfileSettings::kDefaultMemory, std::size_t{1} << 20}) {
        ExpectSameOnThreads(Mixed(5, 2000) + "9," + field + ",x\n" + Mixed(6, 2000), CsvOptions(),
                            {61, 997}, memory);
        ExpectSameOnThreads("a," + field + "\n" + Mixed(7, 2000), CsvOptions(), {997}, memory);
    }
}

TEST_F(ProfileThreadsTest, MoreDistinctValuesThanAColumnKeeps) {
    std::string text = "id,code\n";
    for (int i = 0; i < 80000; ++i) {
        text += std::to_string(i * 7919 % 100003) + ",C" + std::to_string(i % 97) + "\n";
    }
    // Past 65,536 distinct values, and past the share of 1 MiB.
    for (const std::size_t memory : {ProfileSettings::kDefaultMemory, std::size_t{1} << 20}) {
        ExpectSameOnThreads(text, CsvOptions(), {4096, std::size_t{1} << 16}, memory);
    }
}

// Values past what the columns keep, which threads add up part by part against the kept ones:
// numbers whose extremes tie in other spellings, more shapes than are kept, dates of several
// spellings, versions, and kept values met again.
std::string PastTheKeptValues(unsigned seed, std::size_t rows) {
    std::mt19937 random(seed);
    const char* const ties[] = {"5", "5.0", "+5", "5.00", "-3", "-3.0", "0", "-0"};
    const char* const months[] = {"Jan", "Feb", "Mar", "Apr"};
    const std::string letters = "aZ9-._x7Q";
    std::string text = "code,when,amount,release,again\n";
    for (std::size_t row = 0; row < rows; ++row) {
        const unsigned r = static_cast<unsigned>(random());
        for (unsigned length = 4 + r % 8, i = 0; i < length; ++i) {
            text += letters[random() % letters.size()];
        }
        const std::string day = std::to_string(1 + r % 28);
        const std::string month = std::to_string(1 + r / 28 % 4);
        const std::string year = std::to_string(1900 + r / 112 % 120);
        switch (r / 13440 % 4) {
            case 0:
                text += "," + year + "-0" + month + "-" + day;
                break;
            case 1:
                text += "," + day + "/0" + month + "/" + year;
                break;
            case 2:
                text += "," + std::string(months[r / 28 % 4]) + " " + day + " " + year;
                break;
            default:
                text += "," + year + "1" + month + std::to_string(10 + r % 18);
                break;
        }
        text += ',';
        if (r % 7 == 0) {
            text += ties[r / 7 % 8];
        } else {
            text += std::to_string(static_cast<int>(r % 200001) - 100000) + "." +
                    std::to_string(r / 200001 % 100);
        }
        text += "," + std::to_string(r % 5) + "." + std::to_string(r / 5 % 40) + "." +
                std::to_string(row);
        text += ",v" + std::to_string(row < rows / 2 ? row : r % (rows / 4)) + "\n";
    }
    return text;
}

TEST_F(ProfileThreadsTest, PartsAddedToColumnsPastTheirKeptValues) {
    // In 4 MiB a column keeps some thousands of values: the rest come past them.
    for (const unsigned seed : {1U, 2U}) {
        ExpectSameOnThreads(PastTheKeptValues(seed, 30000), CsvOptions(), {997, 4096},
                            std::size_t{4} << 20);
    }
}

TEST_F(ProfileThreadsTest, AColumnKeepsTheFirstValuesThatFitItsShare) {
    // 2,000 values of 400 bytes pass a column's share of 1 MiB; the short values after them
    // would fit in what is left, but a column keeps none after the first it had no room for,
    // so that its kept values are the first ones met on any thread.
    std::string longOnly = "v\n";
    for (int i = 0; i < 2000; ++i) {
        longOnly += std::string(394, 'a' + i % 26) + std::to_string(100000 + i) + "\n";
    }
    std::string thenShort = longOnly;
    for (int i = 0; i < 100; ++i) {
        thenShort += "s" + std::to_string(i) + "\n";
    }
    std::vector<std::size_t> kept;
    for (const std::string& text : {longOnly, thenShort}) {
        Profile profile(*s_model);
        profile.Read(m_dir.Write("input.csv", text), CsvOptions(), false, InputOptions(),
                     Profile::Progress(), ProfileSettings{1, 0, 1 << 20});
        EXPECT_TRUE(profile.ColumnAt(0).Decide().distinctCapped);
        kept.push_back(profile.ColumnAt(0).Distinct());
        ExpectSameOnThreads(text, CsvOptions(), {4096}, std::size_t{1} << 20);
    }
    EXPECT_LT(kept[0], 2000U);
    EXPECT_EQ(kept[0], kept[1]);
}

TEST_F(ProfileThreadsTest, QuantileSketchesCoarsenedToTheColumnsShare) {
    // 64 columns in 1 MiB: a share of some 8 KiB, 256 buckets of quantiles, which numbers of
    // 10^-3 to 10^9 (some 1,400 of the finest) fill only merged three times; any thread count
    // and part size gives the same coarseness and counts.
    std::string text;
    for (int c = 0; c < 64; ++c) {
        text += (c == 0 ? "n" : ",n") + std::to_string(c);
    }
    text += '\n';
    for (int row = 0; row < 3000; ++row) {
        for (int c = 0; c < 64; ++c) {
            const int step = (row * 7919 + c * 104729) % 12000;
            text += (c == 0 ? "" : ",") + std::to_string(std::pow(10.0, step / 1000.0 - 3));
        }
        text += '\n';
    }
    ExpectSameOnThreads(text, CsvOptions(), {997, std::size_t{1} << 16}, std::size_t{1} << 20);
}

// A table too wide to count each part per column in 3 MiB, whose columns take the parts kept
// as rows in groups; some rows wider than all before them.
TEST_F(ProfileThreadsTest, TablesTooWideToCountPerPartTakeTheRowsInGroupsOfColumns) {
    for (const unsigned seed : {1U, 2U}) {
        ExpectSameOnThreads(Mixed(seed, 3000, 40), CsvOptions(), {0, 61, 997, 4096},
                            std::size_t{3} << 20);
    }
}

TEST_F(ProfileThreadsTest, RecordsCutToTheMemory) {
    // Rows of 64 fields of 4 KiB: 1 MiB of memory keeps 128 KiB of a record.
    std::string text = "c0";
    for (int field = 1; field < 64; ++field) {
        text += ",c" + std::to_string(field);
    }
    text += "\n";
    for (int row = 0; row < 40; ++row) {
        for (int field = 0; field < 64; ++field) {
            text += (field == 0 ? "" : ",") +
                    std::string(4096, static_cast<char>('a' + (row + field) % 26));
        }
        text += "\n";
    }
    ExpectSameOnThreads(text, CsvOptions(), {997, 1 << 16}, std::size_t{1} << 20);
    Profile profile(*s_model);
    profile.Read(m_dir.Path("input.csv"), CsvOptions(), false, InputOptions(), Profile::Progress(),
                 ProfileSettings{1, 0, 1 << 20});
    EXPECT_EQ(40U, profile.Figures().cutRecords);
    EXPECT_EQ(0U, profile.Figures().droppedFields);
    ASSERT_EQ(64U, profile.Size());
    // The fields after the cut count as missing, as in a short row.
    EXPECT_EQ(40U, profile.ColumnAt(0).Decide().values);
    EXPECT_EQ(40U, profile.ColumnAt(63).Decide().empty);
}

}  // namespace
