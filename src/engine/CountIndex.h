// Direct references to the counts that sample counting raises, built when the count table is
// prepared, so that counting a sample builds no key texts. A count it lacks sends the caller
// to the keyed lookup, which reports the missing key.
#ifndef TARNWICK_ENGINE_COUNTINDEX_H
#define TARNWICK_ENGINE_COUNTINDEX_H

#include <array>
#include <cstdint>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"

namespace tarnwick {

class CountIndex {
  public:
    void Clear();
    // conditions are "H=" + state in state order; tags and the states of each test in test
    // order; generation identifies the network the table was prepared from. The index serves
    // only as long as no entry of counts is added or removed.
    void Build(HashTable<Long>& counts, const Vector<String>& conditions,
               const std::vector<const Vector<String>*>& testStates, const Vector<String>& tags,
               std::uint64_t generation);

    bool Serves(std::uint64_t generation, const HashTable<Long>& counts) const {
        return m_built && m_generation == generation && m_revision == counts.Revision();
    }
    // The condition index of a one-character hypothesis value, or -1.
    std::int32_t ConditionOf(unsigned char value) const { return m_conditionOf[value]; }
    Long* ConditionCount(std::int32_t condition) const { return m_conditionCounts[condition]; }
    Long* ObservationCount(std::size_t test, std::int32_t condition) const {
        return m_observationCounts[test * m_conditionCounts.size() + condition];
    }
    Long* ConditionalCount(std::size_t test, unsigned char state, std::int32_t condition) const {
        const std::int32_t slot = m_tests[test].slots[state];
        return slot < 0 ? nullptr
                        : m_tests[test].counts[slot * m_conditionCounts.size() + condition];
    }

  private:
    struct TestCounts {
        std::array<std::int32_t, 256> slots;
        std::vector<Long*> counts;
    };

    bool m_built = false;
    std::uint64_t m_generation = 0;
    std::uint64_t m_revision = 0;
    std::array<std::int32_t, 256> m_conditionOf{};
    std::vector<Long*> m_conditionCounts;
    std::vector<Long*> m_observationCounts;
    std::vector<TestCounts> m_tests;
};

}  // namespace tarnwick

#endif
