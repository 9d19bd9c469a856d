// The count table of a training run: one count per count key (every condition, every
// conditional key of the network, every observation key), in the order the trained file lists
// them. The counts lie in one array, so that counting a sample builds no key text and follows
// no pointer: each result character finds its count through a table per test. An observation
// key's count is not kept but summed from its test's conditional counts, which rise with it
// one for one.
#ifndef TARNWICK_ENGINE_COUNTTABLE_H
#define TARNWICK_ENGINE_COUNTTABLE_H

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Bulwark/SmartString.h"

namespace tarnwick {

class BayesTest;
class NaiveBayesNet;

class CountTable {
  public:
    CountTable();

    // Empties the table and creates every count key of the network at 0: the conditions, the
    // conditional keys in the network's order, then per test the observation key of every
    // condition. A key text that two names give alike traps as a duplicate key.
    void Prepare(NaiveBayesNet& network);
    void Clear();

    // Raises the condition of the hypothesis value, then for every observed result (not "-")
    // its conditional count, which raises its observation count too. A key the network does
    // not have traps "Hashtable cannot find key: " with its text; counts raised before stay.
    void Count(std::string_view hypothesis, std::string_view results);

    // Every count key, in table order.
    std::int32_t Size() const { return static_cast<std::int32_t>(m_keys.size()); }
    const String& KeyAt(std::int32_t position) const { return m_keys[position]; }
    std::int32_t CountAt(std::int32_t position) const;
    // The count of a key by its text; traps "Hashtable cannot find key: " when there is none.
    std::int32_t Get(const String& key) const;

    std::int32_t ConditionCount() const { return m_conditionCount; }
    std::int32_t ConditionalCount() const {
        return static_cast<std::int32_t>(m_ofConditional.size());
    }
    // Position of the conditional key k (0 for the first conditional key) in table order.
    std::int32_t ConditionalPosition(std::int32_t k) const { return m_conditionCount + k; }
    // Position of the observation key of conditional key k, or -1 when its condition is not
    // one of the network's conditions (a test declared under an earlier hypothesis line).
    std::int32_t ObservationOf(std::int32_t k) const { return m_ofConditional[k].observation; }
    // The number of states of the test of conditional key k.
    std::int32_t StatesOf(std::int32_t k) const { return m_tests[m_ofConditional[k].test].states; }

  private:
    struct Test {
        // Position of the test's first conditional count; its keys run state by state, each
        // state through the test's own conditions.
        std::int32_t first;
        std::int32_t states;
        std::int32_t conditions;
    };
    struct Conditional {
        std::int32_t test;
        std::int32_t observation;
    };

    void AddKey(String key);
    void PrepareTest(const BayesTest& test, std::int32_t position, const Vector<String>& keys,
                     std::size_t testCount);
    // The condition of a hypothesis state, -1 when there is none; a one-character state
    // by its table, as nearly every sample gives it.
    std::int32_t ConditionOf(std::string_view hypothesis) const {
        return hypothesis.size() == 1
                   ? m_conditionOfCharacter[static_cast<unsigned char>(hypothesis[0])]
                   : ConditionNamed(hypothesis);
    }
    std::int32_t ConditionNamed(std::string_view hypothesis) const;
    std::int32_t ObservationCount(std::int32_t test, std::int32_t condition) const;
    [[noreturn]] void MissingConditional(std::size_t test, char result,
                                         std::int32_t condition) const;

    std::vector<String> m_keys;
    // Every key's position by its text, which refers to the key in m_keys.
    std::unordered_map<std::string_view, std::int32_t> m_positions;
    std::vector<String> m_tags;
    std::int32_t m_conditionCount = 0;
    std::vector<Test> m_tests;
    std::vector<Conditional> m_ofConditional;
    // The counts of the conditions and the conditional keys in table order, then a scratch
    // run that the "-" results raise instead of a count.
    std::vector<std::int32_t> m_counts;
    std::int32_t m_unobserved = 0;
    // m_slots[test * 256 + result]: position of the first conditional count of that result's
    // state, m_unobserved for "-", -1 for a character that is no state of the test.
    std::vector<std::int32_t> m_slots;
    // m_ownCondition[condition * tests + test]: the test's own index of the network's
    // condition, -1 when the test was declared under another hypothesis.
    std::vector<std::int32_t> m_ownCondition;
    // The condition of each one-character hypothesis state, -1 for any other character.
    std::int32_t m_conditionOfCharacter[256];
};

}  // namespace tarnwick

#endif
