#include "network/ProbabilityIndex.h"

namespace tarnwick {

std::int32_t ProbabilityIndex::FindCondition(const std::string& condition) const {
    const auto found = m_conditionIndex.find(condition);
    return found == m_conditionIndex.end() ? -1 : found->second;
}

void ProbabilityIndex::Build(Hypothesis& hypothesis, const std::vector<BayesTest*>& tests) {
    m_valid = false;
    m_conditions.clear();
    m_conditionIndex.clear();
    m_priors.clear();
    m_tests.clear();
    const Vector<String>& states = hypothesis.States();
    for (std::int32_t i = 0; i < states.Size(); ++i) {
        const String condition = "H=" + states.At(i);
        const Double* prior = hypothesis.FindProbability(condition);
        m_conditions.push_back(condition);
        m_conditionIndex.emplace(condition.Std(), i);
        m_priors.push_back(prior == nullptr ? kMissing : prior->m_value);
    }
    m_tests.resize(tests.size());
    for (std::size_t t = 0; t < tests.size(); ++t) {
        IndexTest(*tests[t], m_tests[t]);
    }
    m_valid = true;
}

// Only keys of the form tag=c|condition, with one character c and a condition of the
// current hypothesis, can be asked for by inference.
void ProbabilityIndex::IndexTest(BayesTest& test, TestEntries& entries) const {
    entries.slots.fill(-1);
    const std::string& tag = test.Tag().Std();
    const std::size_t conditionCount = m_conditions.size();
    HashTable<Double>& probabilities = test.Probabilities();
    Ptr<Vector<String>> keys = probabilities.GetKeys();
    std::int32_t slotCount = 0;
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        const std::string& key = keys->At(k).Std();
        const std::size_t stateAt = tag.size() + 1;
        if (key.size() < stateAt + 2 || key.compare(0, tag.size(), tag) != 0 ||
            key[tag.size()] != '=' || key[stateAt + 1] != '|') {
            continue;
        }
        const auto condition = m_conditionIndex.find(key.substr(stateAt + 2));
        if (condition == m_conditionIndex.end()) {
            continue;
        }
        const unsigned char state = static_cast<unsigned char>(key[stateAt]);
        if (entries.slots[state] < 0) {
            entries.slots[state] = slotCount++;
            entries.values.resize(slotCount * conditionCount, kMissing);
        }
        entries.values[entries.slots[state] * conditionCount + condition->second] =
            probabilities.Get(keys->At(k)).m_value;
    }
}

}  // namespace tarnwick
