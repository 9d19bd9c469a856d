/*
 * Resolves the counts that a sample can raise to pointers in one pass, so that later lookups are
 * array steps. Build starts with Clear, takes the conditions first, then for each test its
 * observation pointers and one run of pointers per one-character state. Those runs share the
 * condition order, which lets one condition index address them all.
 */
#include "engine/CountIndex.h"

#include "network/Keys.h"

namespace tarnwick {

void CountIndex::Clear() {
    m_built = false;
    m_conditionOf.fill(-1);
    m_conditionCounts.clear();
    m_observationCounts.clear();
    m_tests.clear();
}

void CountIndex::Build(HashTable<Long>& counts, const Vector<String>& conditions,
                       const std::vector<const Vector<String>*>& testStates,
                       const Vector<String>& tags, std::uint64_t generation) {
    Clear();
    const std::int32_t conditionCount = conditions.Size();
    for (std::int32_t c = 0; c < conditionCount; ++c) {
        const String& condition = conditions.At(c);
        const String state = Keys::StateOf(condition);
        if (state.Length() == 1) {
            m_conditionOf[static_cast<unsigned char>(state.Std()[0])] = c;
        }
        m_conditionCounts.push_back(counts.Find(condition));
    }
    m_tests.resize(testStates.size());
    // Without conditions there is nothing to point at, and the slot division below would divide by
    // zero.
    if (conditionCount == 0) {
        m_tests.clear();
    }
    for (std::size_t t = 0; t < m_tests.size(); ++t) {
        const String& tag = tags.At(static_cast<std::int32_t>(t));
        for (std::int32_t c = 0; c < conditionCount; ++c) {
            m_observationCounts.push_back(counts.Find(Keys::Observation(conditions.At(c), tag)));
        }
        TestCounts& test = m_tests[t];
        test.slots.fill(-1);
        const Vector<String>& states = *testStates[t];
        for (std::int32_t s = 0; s < states.Size(); ++s) {
            const String& state = states.At(s);
            const unsigned char value = static_cast<unsigned char>(state.Std()[0]);
            if (state.Length() != 1 || test.slots[value] >= 0) {
                continue;
            }
            // Runs are numbered as they are added: with 3 conditions, the second accepted state
            // finds 3 pointers, gets slot 1 and fills places 3 to 5.
            test.slots[value] = static_cast<std::int32_t>(test.counts.size() / conditionCount);
            for (std::int32_t c = 0; c < conditionCount; ++c) {
                test.counts.push_back(counts.Find(Keys::Conditional(tag, state, conditions.At(c))));
            }
        }
    }
    m_generation = generation;
    // Serves compares this revision and the generation, so the pointers are refused once either
    // differs.
    m_revision = counts.Revision();
    m_built = true;
}

}  // namespace tarnwick
