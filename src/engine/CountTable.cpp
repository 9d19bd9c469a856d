/*
 * Turns a network's keys into positions in one flat array and counts samples by index arithmetic.
 * Prepare must run before Count: it lays out the conditions, then the conditional keys, then the
 * observation keys, and fills the lookup tables that depend on that order. Count adds a result's
 * slot to the test's own condition index to reach the counter. Get and CountAt read the counts
 * back by the same layout and sum those of observation keys on demand.
 */
#include "engine/CountTable.h"

#include <algorithm>
#include <string>

#include "Bulwark/Trap.h"
#include "Bulwark/Vector.h"
#include "network/Keys.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick {

namespace {

constexpr const char* kMissingKey = "Hashtable cannot find key: ";
// Count also adds this value to a slot as an offset, so it has to stay -1: one place below
// m_unobserved is scratch space.
constexpr std::int32_t kNoCount = -1;

}  // namespace

CountTable::CountTable() {
    // The character table has no initialiser of its own; without this a table not yet prepared
    // would read indeterminate conditions.
    Clear();
}

void CountTable::Clear() {
    m_keys.clear();
    m_positions.clear();
    m_tags.clear();
    m_conditionCount = 0;
    m_tests.clear();
    m_ofConditional.clear();
    m_counts.clear();
    m_unobserved = 0;
    m_slots.clear();
    m_ownCondition.clear();
    std::fill(std::begin(m_conditionOfCharacter), std::end(m_conditionOfCharacter), kNoCount);
}

void CountTable::AddKey(String key) {
    m_keys.push_back(std::move(key));
    const String& added = m_keys.back();
    if (!m_positions.emplace(added.Std(), static_cast<std::int32_t>(m_keys.size() - 1)).second) {
        // The text is copied first because pop_back destroys the string that added refers to. The
        // position map still holds the earlier equal key.
        const String duplicate = added;
        m_keys.pop_back();
        TRAP("HashTable cannot add duplicate key: ", duplicate);
    }
}

void CountTable::Prepare(NaiveBayesNet& network) {
    Clear();
    AutoPtr<Vector<String>> conditions = network.GetHypothesisConditions();
    const std::int32_t testCount = network.TestCount();
    // The conditional keys are collected before any key is added, since their number is needed to
    // reserve m_keys.
    std::vector<AutoPtr<Vector<String>>> testKeys;
    testKeys.reserve(static_cast<std::size_t>(testCount));
    std::int32_t conditionalCount = 0;
    for (std::int32_t t = 0; t < testCount; ++t) {
        AutoPtr<Vector<String>> keys(CheckedNew(new (std::nothrow) Vector<String>()));
        network.TestAt(t).CollectKeys(keys);
        conditionalCount += keys->Size();
        testKeys.push_back(std::move(keys));
    }
    m_conditionCount = conditions->Size();
    const std::size_t keyCount = static_cast<std::size_t>(m_conditionCount) * (1 + testCount) +
                                 static_cast<std::size_t>(conditionalCount);
    // Reserved whole: the positions refer to the keys' texts, which must not move.
    m_keys.reserve(keyCount);
    m_positions.reserve(keyCount);

    for (std::int32_t c = 0; c < m_conditionCount; ++c) {
        const std::string_view state = Keys::StateNameOf(conditions->At(c).Std());
        AddKey(conditions->At(c));
        if (state.size() == 1) {
            std::int32_t& slot = m_conditionOfCharacter[static_cast<unsigned char>(state[0])];
            // The first state with a given character keeps it, which agrees with ConditionNamed
            // returning the first match.
            slot = slot == kNoCount ? c : slot;
        }
    }
    // With 2 conditions and one test of 2 states there are 4 conditional keys, so real counts take
    // places 0 to 5, m_unobserved is 7 and the scratch run covers 6 to 8. Place 6 takes a "-"
    // whose own condition is -1.
    m_unobserved = m_conditionCount + conditionalCount + 1;
    m_slots.assign(static_cast<std::size_t>(testCount) * 256, kNoCount);
    m_ownCondition.assign(static_cast<std::size_t>(testCount) * m_conditionCount, kNoCount);
    std::int32_t mostConditions = 0;
    for (std::int32_t t = 0; t < testCount; ++t) {
        PrepareTest(network.TestAt(t), t, *testKeys[t], static_cast<std::size_t>(testCount));
        mostConditions = std::max(mostConditions, m_tests.back().conditions);
    }
    // Runs only after every test has its conditional keys, because PrepareTest and CountAt both
    // compute observation positions as one block at the end, test by test.
    for (std::int32_t t = 0; t < testCount; ++t) {
        for (std::int32_t c = 0; c < m_conditionCount; ++c) {
            AddKey(Keys::Observation(conditions->At(c), m_tags[t]));
        }
    }
    // The "-" results of a test under a condition it does not know land one before.
    m_counts.assign(static_cast<std::size_t>(m_unobserved) + mostConditions, 0);
}

void CountTable::PrepareTest(const BayesTest& test, std::int32_t position,
                             const Vector<String>& keys, std::size_t testCount) {
    const Vector<String>& states = test.States();
    const std::int32_t first = static_cast<std::int32_t>(m_keys.size());
    // The keys are the states times the test's own conditions: 6 keys for 3 states give 2. A test
    // without states gets 0 instead of a division by zero.
    const std::int32_t conditions = states.Size() == 0 ? 0 : keys.Size() / states.Size();
    m_tags.push_back(test.Tag());
    m_tests.push_back({first, states.Size(), conditions});
    for (std::int32_t k = 0; k < keys.Size(); ++k) {
        AddKey(keys.At(k));
    }

    std::int32_t* const slots = &m_slots[static_cast<std::size_t>(position) * 256];
    for (std::int32_t s = 0; s < states.Size(); ++s) {
        const std::string& state = states.At(s).Std();
        std::int32_t& slot = slots[static_cast<unsigned char>(state[0])];
        // Only one-character states can match a result character; among equal first characters the
        // earliest such state wins.
        if (state.size() == 1 && slot == kNoCount) {
            slot = first + s * conditions;
        }
    }
    // Set after the states, so "-" means unobserved even if the test has a state of that name.
    slots[static_cast<unsigned char>('-')] = m_unobserved;

    // The test's own conditions are those of the hypothesis it was declared under: the
    // conditions of its first state's keys.
    std::vector<std::int32_t> observationOfOwn(static_cast<std::size_t>(conditions), kNoCount);
    for (std::int32_t own = 0; own < conditions; ++own) {
        const std::string_view condition =
            Keys::ConditionAfter(keys.At(own).Std(), test.Tag().Std(), states.At(0).Std());
        // The conditions are the table's first keys.
        const auto found = m_positions.find(condition);
        // A match beyond the first m_conditionCount positions is some other key, not a condition.
        // Skipping leaves both the own index and the observation at -1.
        if (found == m_positions.end() || found->second >= m_conditionCount) {
            continue;
        }
        const std::int32_t c = found->second;
        m_ownCondition[static_cast<std::size_t>(c) * testCount + position] = own;
        // The observation keys follow the conditional keys, test by test.
        observationOfOwn[own] = m_unobserved - 1 + position * m_conditionCount + c;
    }
    // One entry per conditional key, in the order the keys were added, so that index k here and
    // ConditionalPosition(k) mean the same key.
    for (std::int32_t s = 0; s < states.Size(); ++s) {
        for (std::int32_t own = 0; own < conditions; ++own) {
            m_ofConditional.push_back({position, observationOfOwn[own]});
        }
    }
}

std::int32_t CountTable::ConditionNamed(std::string_view hypothesis) const {
    for (std::int32_t c = 0; c < m_conditionCount; ++c) {
        if (Keys::StateNameOf(m_keys[c].Std()) == hypothesis) {
            return c;
        }
    }
    return kNoCount;
}

void CountTable::Count(std::string_view hypothesis, std::string_view results) {
    const std::int32_t condition = ConditionOf(hypothesis);
    if (condition == kNoCount) {
        TRAP(kMissingKey, Keys::Condition(String(hypothesis)));
    }
    const std::size_t testCount = m_tests.size();
    // Only a network loaded again since the table was prepared can get here with another
    // number of results.
    if (results.size() != testCount) {
        TRAP("Expected ", static_cast<std::int32_t>(testCount), " test results but got ",
             static_cast<std::int32_t>(results.size()), " Results:", std::string(results), "\n");
    }
    // Raised before the results are looked at, so a trap on a later result leaves this count one
    // higher.
    ++m_counts[condition];
    const std::int32_t* own =
        m_ownCondition.data() + static_cast<std::size_t>(condition) * testCount;
    const std::int32_t* slots = m_slots.data();
    std::int32_t* const counts = m_counts.data();
    for (std::size_t t = 0; t < testCount; ++t, slots += 256) {
        const std::int32_t slot = slots[static_cast<unsigned char>(results[t])];
        const std::int32_t ownCondition = own[t];
        // A condition the test does not know is accepted only with "-"; for an observed result,
        // adding -1 would raise a neighbouring counter.
        if (slot == kNoCount || (ownCondition == kNoCount && slot != m_unobserved)) {
            MissingConditional(t, results[t], condition);
        }
        // If the state's run starts at 4 and the own condition is 1, place 5 rises. A "-" takes
        // the same addition and ends in the scratch run, so it needs no branch.
        ++counts[slot + ownCondition];
    }
}

void CountTable::MissingConditional(std::size_t test, char result, std::int32_t condition) const {
    TRAP(kMissingKey, Keys::Conditional(m_tags[test], String(result), m_keys[condition]));
}

// Steps through the states at a fixed own condition: with first 2, 2 conditions and own 1, it adds
// places 3 and 5. A condition unknown to the test gives 0, as no observed result can be counted
// under it.
std::int32_t CountTable::ObservationCount(std::int32_t test, std::int32_t condition) const {
    const std::int32_t own =
        m_ownCondition[static_cast<std::size_t>(condition) * m_tests.size() + test];
    if (own == kNoCount) {
        return 0;
    }
    const Test& counted = m_tests[test];
    std::int32_t sum = 0;
    for (std::int32_t s = 0; s < counted.states; ++s) {
        sum += m_counts[counted.first + s * counted.conditions + own];
    }
    return sum;
}

// Observation positions start at m_unobserved - 1 and have no counter behind them. If that start
// is 6 and there are 2 conditions, position 7 is offset 1: test 0, condition 1.
std::int32_t CountTable::CountAt(std::int32_t position) const {
    const std::int32_t observations = m_unobserved - 1;
    if (position < observations) {
        return m_counts[position];
    }
    const std::int32_t observation = position - observations;
    return ObservationCount(observation / m_conditionCount, observation % m_conditionCount);
}

std::int32_t CountTable::Get(const String& key) const {
    const auto found = m_positions.find(key.Std());
    if (found == m_positions.end()) {
        TRAP(kMissingKey, key);
    }
    return CountAt(found->second);
}

}  // namespace tarnwick
