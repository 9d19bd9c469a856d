/*
 * Measures how far confidence levels spread when a single test is observed. DPValues and CPValues
 * share Of, which swaps the roles of hypothesis conditions and test states as group and member. Of
 * asks inference for each member's level as a percentage, takes the largest difference inside each
 * group, and keeps the greatest for the test.
 */
#include "network/Figures.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "network/Inference.h"
#include "network/Keys.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick {

namespace {

// A result string has one character per test, so a longer or empty state has no place in it.
char SingleCharacter(const String& state) {
    if (state.Length() != 1) {
        TRAP("Test value must be 1 character only");
    }
    return state.Std()[0];
}

// The difference is truncated, not the values: 70.9 and 50.2 differ by 20.7, which counts as 20.
// Fewer than two values give 0.
int LargestDifference(const std::vector<double>& values) {
    int largest = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        for (std::size_t j = i + 1; j < values.size(); ++j) {
            const int difference = std::abs(static_cast<int>(values[i] - values[j]));
            if (difference > largest) {
                largest = difference;
            }
        }
    }
    return largest;
}

}  // namespace

AutoPtr<DubiousDataLists> Figures::DPValues(Inference& inference) {
    return Of(inference, true);
}

AutoPtr<DubiousDataLists> Figures::CPValues(Inference& inference) {
    return Of(inference, false);
}

AutoPtr<DubiousDataLists> Figures::Of(Inference& inference, bool perCondition) {
    const NaiveBayesNet& network = inference.Network();
    network.Check();
    AutoPtr<DubiousDataLists> figures(CheckedNew(new (std::nothrow) DubiousDataLists()));
    // Set before any item is added, so that a trap further on frees the items along with the
    // table.
    figures->m_deleteItems = true;
    AutoPtr<Vector<String>> conditions = network.GetHypothesisConditions();
    // Each condition is looked up once; every question of the figures names one of them.
    std::vector<std::int32_t> positions;
    for (std::int32_t c = 0; c < conditions->Size(); ++c) {
        if (!Keys::IsCondition(conditions->At(c))) {
            TRAP("Hypothesis must start with H=");
        }
        // This lookup also rebuilds an index dropped by a network change. LevelOf by position does
        // not, so the lookups must precede the questions.
        positions.push_back(inference.ConditionIndex(conditions->At(c)));
    }
    std::vector<double> percentages;
    for (std::int32_t position = 0; position < network.TestCount(); ++position) {
        const BayesTest& test = network.TestAt(position);
        const Vector<String>& states = test.States();
        // Starts afresh for each test with nothing observed; of four tests, the third in state y
        // is asked as "--y-".
        std::string results(static_cast<std::size_t>(network.TestCount()), '-');
        // With three conditions and two states, DP compares three groups of two percentages and CP
        // two groups of three.
        const std::int32_t groups = perCondition ? conditions->Size() : states.Size();
        const std::int32_t members = perCondition ? states.Size() : conditions->Size();
        double figure = 0.0;
        for (std::int32_t group = 0; group < groups; ++group) {
            if (!perCondition) {
                results[position] = SingleCharacter(states.At(group));
            }
            percentages.clear();
            for (std::int32_t member = 0; member < members; ++member) {
                if (perCondition) {
                    results[position] = SingleCharacter(states.At(member));
                }
                percentages.push_back(
                    100.0 * inference.LevelOf(positions[perCondition ? group : member], results));
            }
            const int difference = LargestDifference(percentages);
            if (difference > figure) {
                figure = difference;
            }
        }
        // Added even when the figure is 0, so each test has an entry, in network order.
        AddDubiousData(*figures, test.Tag(), figure);
    }
    return figures;
}

int Figures::MaxDifference(HashTable<Double>& percentages) {
    Ptr<Vector<String>> keys = percentages.GetKeys();
    std::vector<double> values;
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        values.push_back(percentages.Get(keys->At(i)).m_value);
    }
    return LargestDifference(values);
}

}  // namespace tarnwick
