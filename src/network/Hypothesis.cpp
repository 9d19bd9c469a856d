/*
 * Keeps the hypothesis states and their priors, the priors filed under the condition key that
 * Keys::Condition makes from a state. SetProbability does not compare its key with the states, so
 * Check is what finds a state left without a prior.
 */
#include "network/Hypothesis.h"

#include "network/Keys.h"

namespace tarnwick {

namespace {

bool Holds(const Vector<String>& values, const String& value) {
    for (std::int32_t i = 0; i < values.Size(); ++i) {
        if (values.At(i) == value) {
            return true;
        }
    }
    return false;
}

}  // namespace

Hypothesis::Hypothesis(const String& name) : m_name(name) {}

String Hypothesis::GetTypeName() const {
    return "Hypothesis";
}

// Both refusals come before the change is announced, so a rejected value leaves the states and
// whatever was derived from them untouched.
void Hypothesis::AddState(const String& value) {
    if (Holds(m_states, value)) {
        TRAP("Cannot add in node duplicate value: ", value);
    }
    if (value == "-") {
        TRAP("Value ", value, " is reserved, cannot add it in hypothesis");
    }
    // A new state is a new condition for everything derived from the hypothesis.
    m_probabilities.Changing();
    m_states.Add(value);
}

void Hypothesis::SetProbability(const String& key, double value) {
    m_probabilities.Set(key, value);
}

double Hypothesis::GetProbability(const String& key) const {
    const Double* stored = m_probabilities.Find(key);
    if (stored == nullptr) {
        TRAP("Hypothesis does not contain state: ", key);
    }
    return stored->m_value;
}

// Appends in state order and does not clear the list first, so callers pass an empty one to get
// these conditions alone.
void Hypothesis::GetConditions(Ptr<Vector<String>> conditions) const {
    for (std::int32_t i = 0; i < m_states.Size(); ++i) {
        conditions->Add(Keys::Condition(m_states.At(i)));
    }
}

// A missing prior traps by its key before the sum is judged.
void Hypothesis::Check() const {
    double sum = 0.0;
    for (std::int32_t i = 0; i < m_states.Size(); ++i) {
        sum += GetProbability(Keys::Condition(m_states.At(i)));
    }
    if (sum < kMinimumSum || sum > kMaximumSum) {
        TRAP("Probabilities for hypothesis sum up to: ", sum);
    }
}

}  // namespace tarnwick
