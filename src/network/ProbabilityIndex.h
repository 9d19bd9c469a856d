// A dense copy of the probabilities that inference reads, so that a product costs one array
// read per observed test instead of building and looking up a text key. Built from the nodes
// by the inference that owns it, and dropped by it whenever a node tells it of a change; a
// missing entry sends the caller to the keyed lookup, which reports it.
#ifndef TARNWICK_NETWORK_PROBABILITYINDEX_H
#define TARNWICK_NETWORK_PROBABILITYINDEX_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "network/BayesTest.h"
#include "network/EvenWidth.h"
#include "network/Hypothesis.h"

namespace tarnwick {

class ProbabilityIndex {
  public:
    static constexpr double kMissing = -1.0;

    void Build(const Hypothesis& hypothesis, const std::vector<BayesTest*>& tests);
    // Marks the index out of date; what it holds stays readable until the next Build.
    void Invalidate() { m_built = false; }
    bool IsBuilt() const { return m_built; }

    std::int32_t ConditionCount() const { return static_cast<std::int32_t>(m_conditions.size()); }
    const String& Condition(std::int32_t index) const { return m_conditions[index]; }
    // The hypothesis state of a condition.
    std::string_view StateName(std::int32_t index) const { return m_stateNames[index]; }
    // The position of a condition among the hypothesis states, or -1.
    std::int32_t FindCondition(const std::string& condition) const;
    // Every prior in condition order, kMissing where the hypothesis has none.
    const double* Priors() const { return m_priors.data(); }
    bool HasEveryPrior() const { return m_hasEveryPrior; }
    // The probabilities of one state of a test under every condition, in condition order
    // (kMissing where the test has none), or null when the test has none for the state.
    const double* Column(std::size_t test, unsigned char state) const {
        const std::int32_t slot = m_tests[test].slots[state];
        return slot < 0 ? nullptr : &m_tests[test].values[slot * m_conditions.size()];
    }
    // The column, when it holds a probability under every condition; otherwise null.
    const double* CompleteColumn(std::size_t test, unsigned char state) const {
        const std::int32_t slot = m_tests[test].slots[state];
        return slot < 0 || m_tests[test].missing[slot] != 0
                   ? nullptr
                   : &m_tests[test].values[slot * m_conditions.size()];
    }

    // For the test-result strings whose every probability is present: per test position and
    // result character, the offset in Columns() of the column to multiply by, or -1 when a
    // probability of it is missing. An unobserved result ("-") has a column of ones, which
    // leaves every product as it is. Each column, and PaddedPriors(), holds ColumnStride()
    // values: one per condition, then ones up to a multiple of kBlock.
    static constexpr std::size_t kBlock = kMostWidth;
    std::size_t ColumnStride() const { return m_columnStride; }
    const std::int32_t* ColumnOffsets() const { return m_columnOffsets.data(); }
    const double* Columns() const { return m_columns.data(); }
    const double* PaddedPriors() const { return m_paddedPriors.data(); }

  private:
    struct TestEntries {
        std::array<std::int32_t, 256> slots;
        std::vector<double> values;
        // Per slot: how many conditions its column lacks.
        std::vector<std::int32_t> missing;
    };

    void Clear();
    void IndexTest(const BayesTest& test, TestEntries& entries) const;
    void CollectCompleteColumns();

    bool m_built = false;
    std::vector<String> m_conditions;
    // Views into m_conditions, which is filled before they are taken.
    std::vector<std::string_view> m_stateNames;
    std::unordered_map<std::string, std::int32_t> m_conditionIndex;
    std::vector<double> m_priors;
    bool m_hasEveryPrior = false;
    std::vector<TestEntries> m_tests;
    std::size_t m_columnStride = 0;
    std::vector<std::int32_t> m_columnOffsets;
    std::vector<double> m_columns;
    std::vector<double> m_paddedPriors;
};

}  // namespace tarnwick

#endif
