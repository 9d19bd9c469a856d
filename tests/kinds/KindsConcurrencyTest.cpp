// One model shared by sixteen threads: every thread classifies, explains and profiles columns
// of its own at once, through libTarnwickKinds.so, and gets what one thread alone got. Run
// under ThreadSanitizer too, which reports any state of the model that two threads write.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tarnwick/kinds.h"

namespace {

// Each survey flattens the library's answers into one string, so comparing two runs is comparing
// two texts. One survey made before the threads start is the reference. The threads then share the
// model handle, while buffers, column and text belong to each survey, and the texts are compared
// once all threads have joined.
constexpr int kThreads = 16;

// Values of many kinds, of no kind and empty, so that every road of the scoring is taken.
const std::vector<std::string>& Values() {
    // Built once, on the first call, and never changed, so the threads can read it without a lock
    // and pointers into its strings stay valid.
    static const std::vector<std::string> values = {
        "GB",
        "ada@example.org",
        "2023-01-15",
        "192.168.0.1",
        "France",
        "EUR",
        "  ",
        "NA",
        "TW-7311-QX",
        "https://example.org/a",
        "3.14159",
        "42",
        "Europe/Paris",
        "de",
        "John Smith",
        "00:1A:2B:3C:4D:5E",
        "550e8400-e29b-41d4-a716-446655440000",
        "true",
        "Monday",
        "GB82WEST12345698765432",
        "#ff8800",
        "1.2.3",
        "text/html",
        "London",
        "",
    };
    return values;
}

std::string Text(double number) {
    // Seventeen significant digits tell any two different doubles apart, so equal text means equal
    // numbers: 0.1 becomes 0.10000000000000001. The longest such text has 24 characters, which
    // fits with its terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", number);
    return text;
}

// Everything a thread learns of the values: rankings of the model and of a named column,
// test-result strings, explanations, and the figures of a column of them all.
std::string Survey(TarnwickKinds* model) {
    std::string seen;
    int count = 0;
    // EXPECT rather than ASSERT, here and below, because gtest's ASSERT macros return without a
    // value and this function returns a string.
    EXPECT_EQ(TarnwickKindsCount(model, &count), 0);
    // One place more than there are kinds, as a ranking can also hold the state of no kind.
    std::vector<int> kinds(static_cast<std::size_t>(count) + 1);
    std::vector<double> confidences(kinds.size());
    TarnwickColumn* column = nullptr;
    EXPECT_EQ(TarnwickColumnCreate(model, &column), 0);
    EXPECT_EQ(TarnwickColumnName(column, "country", 7), 0);
    for (const std::string& value : Values()) {
        // Goes in as the room in the arrays and comes back as the number of places filled, so it
        // is set again for each value.
        int capacity = count + 1;
        EXPECT_EQ(TarnwickKindsClassify(model, value.data(), value.size(), kinds.data(),
                                        confidences.data(), &capacity),
                  0);
        for (int i = 0; i < capacity; ++i) {
            seen += std::to_string(kinds[static_cast<std::size_t>(i)]) + ":" +
                    Text(confidences[static_cast<std::size_t>(i)]) + " ";
        }
        const char* results = nullptr;
        EXPECT_EQ(TarnwickKindsResults(model, value.data(), value.size(), &results), 0);
        seen += std::string(results) + "\n";
        TarnwickKindsWeight weights[64];
        int weighed = 64;
        // Explains the first place against the second, so it must come before the column's ranking
        // below overwrites kinds.
        EXPECT_EQ(TarnwickKindsExplain(model, value.data(), value.size(), kinds[0], kinds[1],
                                       weights, &weighed),
                  0);
        for (int i = 0; i < weighed; ++i) {
            seen += std::to_string(weights[i].test) + weights[i].state + Text(weights[i].weight);
        }
        capacity = 3;
        EXPECT_EQ(TarnwickColumnClassify(column, value.data(), value.size(), kinds.data(),
                                         confidences.data(), &capacity),
                  0);
        seen += "\n" + std::to_string(kinds[0]) + ":" + Text(confidences[0]) + "\n";
        EXPECT_EQ(TarnwickColumnAdd(column, value.data(), value.size(), 3), 0);
    }
    std::vector<const char*> pointers;
    std::vector<size_t> lengths;
    for (const std::string& value : Values()) {
        pointers.push_back(value.data());
        lengths.push_back(value.size());
    }
    // Two places for each value: 25 values take 50.
    std::vector<int> many(Values().size() * 2);
    std::vector<double> manyConfidences(many.size());
    EXPECT_EQ(TarnwickKindsClassifyMany(model, Values().size(), pointers.data(), lengths.data(), 2,
                                        many.data(), manyConfidences.data()),
              0);
    for (std::size_t i = 0; i < many.size(); ++i) {
        seen += std::to_string(many[i]) + ":" + Text(manyConfidences[i]) + " ";
    }
    TarnwickColumnSummary summary;
    EXPECT_EQ(TarnwickColumnFigures(column, &summary), 0);
    seen += "\n" + std::to_string(summary.kind) + " " + Text(summary.share) + " " +
            Text(summary.confidence) + " " + std::to_string(summary.values);
    EXPECT_EQ(TarnwickColumnDestroy(&column), 0);
    return seen;
}

TEST(KindsConcurrencyTest, SixteenThreadsOnOneModelSeeWhatOneThreadSees) {
    TarnwickKinds* model = nullptr;
    ASSERT_EQ(TarnwickKindsOpen(nullptr, &model), 0) << TarnwickKindsLastError();
    const std::string alone = Survey(model);
    // Sized before any thread starts: each thread writes only its own element and the vector never
    // reallocates, so no lock is needed.
    std::vector<std::string> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop goes on changing it; the rest is captured by reference and
        // outlives the threads, which are joined below.
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                // A later round replaces the text of the one before, so the third is compared;
                // every round's return codes are checked inside Survey.
                seen[static_cast<std::size_t>(t)] = Survey(model);
            }
        });
    }
    for (std::thread& thread : threads) {
        // Joining must come before seen is read and the model is closed, since until then a thread
        // may still use both.
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(seen[static_cast<std::size_t>(t)], alone) << "thread " << t;
    }
    EXPECT_EQ(TarnwickKindsClose(&model), 0);
}

}  // namespace
