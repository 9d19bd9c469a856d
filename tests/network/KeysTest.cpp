// Keys split what they build: the parts come back whole, also when a name holds the
// characters that separate the parts of a key.
#include <gtest/gtest.h>

#include <string>

#include "network/Keys.h"

namespace {

using tarnwick::Keys;
using tarnwick::String;

// The three parts a conditional key is built from; the same parts are expected back after
// splitting.
struct KeyCase {
    const char* name;
    const char* tag;
    const char* testState;
    const char* hypothesisState;
    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

class KeyParts : public ::testing::TestWithParam<KeyCase> {};

// The state must come back from the condition, and the condition from the full key. ConditionAfter
// is given the tag and test state, so the split need not depend on finding a separator.
TEST_P(KeyParts, ComeBackAsTheyWereBuilt) {
    const KeyCase& parts = GetParam();
    const String condition = Keys::Condition(parts.hypothesisState);
    EXPECT_EQ(parts.hypothesisState, Keys::StateNameOf(condition.Std()));
    const String key = Keys::Conditional(parts.tag, parts.testState, condition);
    EXPECT_EQ(condition.Std(), Keys::ConditionAfter(key.Std(), parts.tag, parts.testState));
}

// With the test state 0|H=A the key is T1=0|H=A|H=A; cutting at the first bar would return H=A|H=A
// instead of H=A. Likewise H=A=B must yield A=B, not B.
INSTANTIATE_TEST_SUITE_P(
    Names, KeyParts,
    ::testing::Values(KeyCase{"OneCharacterEach", "T1", "y", "A"},
                      KeyCase{"LongNames", "Length", "short", "Address"},
                      KeyCase{"TestStateWithABar", "T1", "0|H=A", "A"},
                      KeyCase{"HypothesisStateWithAnEqualsSign", "T1", "y", "A=B"},
                      KeyCase{"EmptyHypothesisState", "T1", "y", ""}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
