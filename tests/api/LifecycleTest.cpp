// Creating and destroying engines through the real shared library.
#include <gtest/gtest.h>

#include "support/OutputCapture.h"
#include "tarnwick/tarnwick.h"

namespace {

using tarnwick::testing::Capture;

// Checks the return codes, handle values and output of creating and destroying engines, calling
// the C functions directly without a fixture. The definition has two states and one test, small
// enough to work out a ranking by hand, and serves the test that keeps two engines alive at once.
const char* const kDefinition =
    "H = \"Kind\" A, N\n"
    "T1 = \"Starts with a digit\" y, n\n"
    "P(H=A) = 0.6\nP(H=N) = 0.4\n"
    "P(T1=y|H=A) = 0.1\nP(T1=n|H=A) = 0.9\nP(T1=y|H=N) = 0.7\nP(T1=n|H=N) = 0.3\n";

TEST(Lifecycle, NullHandleVariablesAreRefusedSilently) {
    const auto output = Capture([] {
        EXPECT_EQ(-1, CreateBayesianEngine(nullptr));
        EXPECT_EQ(-1, DestroyBayesianEngine(nullptr));
    });
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", output.err);
}

// A null engine inside a valid variable counts as success, unlike a null pointer to the variable,
// which returns -1.
TEST(Lifecycle, DestroyingANullHandleDoesNothing) {
    void* engine = nullptr;
    const auto output = Capture([&] { EXPECT_EQ(0, DestroyBayesianEngine(&engine)); });
    EXPECT_EQ(nullptr, engine);
    EXPECT_EQ("", output.err);
}

TEST(Lifecycle, CreateAndDestroyWriteNothing) {
    void* engine = nullptr;
    const auto output = Capture([&] {
        ASSERT_EQ(0, CreateBayesianEngine(&engine));
        ASSERT_NE(nullptr, engine);
        EXPECT_EQ(0, DestroyBayesianEngine(&engine));
    });
    EXPECT_EQ("", output.out);
    EXPECT_EQ("", output.err);
}

TEST(Lifecycle, EnginesAreIndependent) {
    void* first = nullptr;
    void* second = nullptr;
    ASSERT_EQ(0, CreateBayesianEngine(&first));
    ASSERT_EQ(0, CreateBayesianEngine(&second));
    ASSERT_EQ(0, InitializeThruParam(first, kDefinition));
    ASSERT_EQ(0, InitializeThruParam(second, kDefinition));
    // Destroyed before the second engine is used, so anything shared between them would show up in
    // the ranking below.
    ASSERT_EQ(0, DestroyBayesianEngine(&first));

    char letters[2];
    double values[2];
    int capacity = 2;
    const auto output =
        Capture([&] { EXPECT_EQ(0, Analyze(second, "y", letters, values, &capacity)); });
    // For y, N weighs 0.4 * 0.7 = 0.28 and A weighs 0.6 * 0.1 = 0.06, so N comes first.
    EXPECT_EQ('N', letters[0]);
    EXPECT_EQ("", output.err);
    EXPECT_EQ(0, DestroyBayesianEngine(&second));
}

}  // namespace
