/*
 * Keeps the states a test can show and the probability of each state under each hypothesis
 * condition, filed under a composed key. AddState and SetProbability do not consult each other, so
 * a probability may be missing or name no state until Check goes through the pairs. CollectKeys
 * and Check read the hypothesis's conditions afresh on each call, so states it gains later are
 * included.
 */
#include "network/BayesTest.h"

#include "network/Keys.h"

namespace tarnwick {

BayesTest::BayesTest(const String& tag, const String& label, const Ptr<Hypothesis>& hypothesis)
    : m_tag(tag), m_label(label) {
    // CollectKeys and Check use the hypothesis without testing it, so a missing one is refused
    // here.
    if (!hypothesis.IsAlive()) {
        TRAP("BayesTest cannot be initialized with NULL hypothesis");
    }
    m_hypothesis = hypothesis;
}

String BayesTest::GetTypeName() const {
    return "BayesTest";
}

String BayesTest::MakeKey(const String& condition, const String& state) const {
    return Keys::Conditional(m_tag, state, condition);
}

void BayesTest::AddState(const String& value) {
    for (std::int32_t i = 0; i < m_states.Size(); ++i) {
        if (m_states.At(i) == value) {
            TRAP("Cannot add in node duplicate value: ", value);
        }
    }
    // Result strings use '-' for a test with no observation, and inference skips that position, so
    // a state of this name would never count.
    if (value == "-") {
        TRAP("Value ", value, " is reserved, cannot add it in node: ", m_tag);
    }
    // A new state is a new result for everything derived from the test.
    m_probabilities.Changing();
    m_states.Add(value);
}

void BayesTest::SetProbability(const String& key, double value) {
    m_probabilities.Set(key, value);
}

double BayesTest::GetProbability(const String& key) const {
    const Double* stored = m_probabilities.Find(key);
    if (stored == nullptr) {
        TRAP("Test: ", m_tag, " does not contain state: ", key);
    }
    return stored->m_value;
}

// Appends without clearing keys, state by state: states a and b under conditions H=x and H=y give
// a with H=x, a with H=y, then b with each.
void BayesTest::CollectKeys(Ptr<Vector<String>> keys) const {
    AutoPtr<Vector<String>> conditions(CheckedNew(new (std::nothrow) Vector<String>()));
    m_hypothesis->GetConditions(conditions);
    for (std::int32_t s = 0; s < m_states.Size(); ++s) {
        for (std::int32_t c = 0; c < conditions->Size(); ++c) {
            keys->Add(MakeKey(conditions->At(c), m_states.At(s)));
        }
    }
}

// A pair without a probability traps in GetProbability before its condition's sum is judged.
void BayesTest::Check() const {
    AutoPtr<Vector<String>> conditions(CheckedNew(new (std::nothrow) Vector<String>()));
    m_hypothesis->GetConditions(conditions);
    for (std::int32_t c = 0; c < conditions->Size(); ++c) {
        const String& condition = conditions->At(c);
        double sum = 0.0;
        for (std::int32_t s = 0; s < m_states.Size(); ++s) {
            sum += GetProbability(MakeKey(condition, m_states.At(s)));
        }
        if (sum < kMinimumSum || sum > kMaximumSum) {
            TRAP("Probabilities for: ", m_tag, "|", condition, " sum up to: ", sum);
        }
    }
}

}  // namespace tarnwick
