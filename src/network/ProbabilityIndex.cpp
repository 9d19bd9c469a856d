/*
 * Turns the text-keyed probabilities of a hypothesis and its tests into arrays addressed by
 * position. Build numbers the conditions by hypothesis state, and that number is the position in
 * the priors and in every column. IndexTest then sorts the keys of one test into a column per
 * result character, and CollectCompleteColumns copies the columns without gaps into one padded
 * array. The steps run in that order because each reads what the one before it filled.
 */
#include "network/ProbabilityIndex.h"

#include "network/Keys.h"

namespace tarnwick {

std::int32_t ProbabilityIndex::FindCondition(const std::string& condition) const {
    const auto found = m_conditionIndex.find(condition);
    return found == m_conditionIndex.end() ? -1 : found->second;
}

void ProbabilityIndex::Clear() {
    m_built = false;
    m_conditions.clear();
    m_stateNames.clear();
    m_conditionIndex.clear();
    m_priors.clear();
    m_tests.clear();
    m_columnOffsets.clear();
    m_columns.clear();
    m_paddedPriors.clear();
}

void ProbabilityIndex::Build(const Hypothesis& hypothesis, const std::vector<BayesTest*>& tests) {
    Clear();
    const Vector<String>& states = hypothesis.States();
    m_hasEveryPrior = true;
    for (std::int32_t i = 0; i < states.Size(); ++i) {
        const String condition = Keys::Condition(states.At(i));
        const Double* prior = hypothesis.FindProbability(condition);
        m_conditions.push_back(condition);
        // emplace keeps the first entry, so a repeated condition is found at its earliest
        // position.
        m_conditionIndex.emplace(condition.Std(), i);
        m_priors.push_back(prior == nullptr ? kMissing : prior->m_value);
        m_hasEveryPrior = m_hasEveryPrior && prior != nullptr;
    }
    // A second pass, since growing m_conditions can move its strings and leave views taken earlier
    // dangling.
    for (const String& condition : m_conditions) {
        m_stateNames.push_back(Keys::StateNameOf(condition.Std()));
    }
    m_tests.resize(tests.size());
    for (std::size_t t = 0; t < tests.size(); ++t) {
        IndexTest(*tests[t], m_tests[t]);
    }
    CollectCompleteColumns();
    m_built = true;
}

void ProbabilityIndex::CollectCompleteColumns() {
    const std::size_t conditionCount = m_conditions.size();
    // Rounds up to whole blocks: with a kBlock of 4, 5 conditions give (5 + 3) / 4 * 4 = 8.
    m_columnStride = (conditionCount + kBlock - 1) / kBlock * kBlock;
    m_paddedPriors = m_priors;
    m_paddedPriors.resize(m_columnStride, 1.0);
    m_columns.assign(m_columnStride, 1.0);
    m_columnOffsets.assign(m_tests.size() * 256, -1);
    for (std::size_t t = 0; t < m_tests.size(); ++t) {
        std::int32_t* offsets = &m_columnOffsets[t * 256];
        // Offset 0 is the column of ones assigned above; the loop skips '-', so this holds even if
        // a test has probabilities under that character.
        offsets[static_cast<unsigned char>('-')] = 0;
        for (int state = 0; state < 256; ++state) {
            const double* column = CompleteColumn(t, static_cast<unsigned char>(state));
            if (state == '-' || column == nullptr) {
                continue;
            }
            // Taken before the insert, so it is a multiple of the stride: with a stride of 8, the
            // first copied column starts at 8, the next at 16.
            offsets[state] = static_cast<std::int32_t>(m_columns.size());
            m_columns.insert(m_columns.end(), column, column + conditionCount);
            m_columns.resize(m_columns.size() + m_columnStride - conditionCount, 1.0);
        }
    }
}

// Only keys of the form tag=c|condition, with one character c and a condition of the
// current hypothesis, can be asked for by inference.
void ProbabilityIndex::IndexTest(const BayesTest& test, TestEntries& entries) const {
    // 0 is a valid slot, so absence needs -1.
    entries.slots.fill(-1);
    const std::size_t conditionCount = m_conditions.size();
    Ptr<Vector<String>> keys = test.GetProbabilityKeys();
    std::int32_t slotCount = 0;
    for (std::int32_t k = 0; k < keys->Size(); ++k) {
        char state;
        std::string_view conditionText;
        if (!Keys::SplitConditional(keys->At(k).Std(), test.Tag().Std(), state, conditionText)) {
            continue;
        }
        const auto condition = m_conditionIndex.find(std::string(conditionText));
        if (condition == m_conditionIndex.end()) {
            continue;
        }
        // A plain char may be negative, which would index before the array.
        const unsigned char slotOf = static_cast<unsigned char>(state);
        if (entries.slots[slotOf] < 0) {
            entries.slots[slotOf] = slotCount++;
            // slotCount is already raised, so this appends one column of kMissing and keeps the
            // earlier ones.
            entries.values.resize(slotCount * conditionCount, kMissing);
            entries.missing.push_back(static_cast<std::int32_t>(conditionCount));
        }
        const std::int32_t slot = entries.slots[slotOf];
        double& value = entries.values[slot * conditionCount + condition->second];
        // Counts a condition down only on its first value.
        if (value == kMissing) {
            --entries.missing[slot];
        }
        value = test.FindProbability(keys->At(k))->m_value;
    }
}

}  // namespace tarnwick
