// The minimum probability of a trained network: small probabilities are raised to 0.001 and
// the greatest probability of the same test under the same hypothesis state pays for it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Bulwark/Traps.h"
#include "engine/MinimumProbability.h"

namespace {

using tarnwick::Double;
using tarnwick::HashTable;
using tarnwick::Ptr;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::RunsQuietly;

using Probabilities = std::vector<std::pair<std::string, double>>;

// One row of the table. Both lists must be written in the order GetKeys returns the keys, because
// the test compares them as sequences and not as sets.
struct MinimumCase {
    const char* name;
    Probabilities before;
    Probabilities after;
    // GoogleTest finds this by argument-dependent lookup, so a failing case is reported by its
    // name alone.
    friend void PrintTo(const MinimumCase& c, std::ostream* out) { *out << c.name; }
};

class MinimumProbability : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(MinimumProbability, RaisesSmallValuesAtTheExpenseOfTheirGroupsGreatest) {
    HashTable<Double> probabilities;
    for (const auto& [key, value] : GetParam().before) {
        probabilities.Add(key, Double(value));
    }
    // Apply works on the table in place: the values read back below come from the same object that
    // was filled above.
    EXPECT_TRUE(RunsQuietly([&] { tarnwick::MinimumProbability::Apply(probabilities); }));
    Probabilities after;
    // The table is read back key by key, so the comparison also catches an entry that Apply added,
    // dropped or moved, not just a wrong value.
    Ptr<Vector<String>> keys = probabilities.GetKeys();
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        after.emplace_back(keys->At(i).Std(), probabilities.Get(keys->At(i)).m_value);
    }
    // Compared to the bit: the expected values are the same subtractions in the same order.
    EXPECT_EQ(GetParam().after, after);
}

// Expected values are written as expressions on this constant and not as finished decimals, since
// 0.9991 - (0.001 - 0.0009) need not round to the same double as 0.999.
const double kFloor = 0.001;

// Where one donor pays twice, 0.001 is subtracted twice, as (1.0 - 0.001) - 0.001, because a
// single subtraction of 0.002 may differ in the last bit. In the case of the groups, T1=0 under A
// is paid for by T1=1 under A, which drops from 0.4 to 0.399, although 0.9 (same test, state B)
// and 0.6 (other test, state A) are greater. A lone entry of 0.0004 is raised to 0.001 and then
// pays the 0.0006 itself, which brings it back to 0.0004 but for rounding.
INSTANTIATE_TEST_SUITE_P(
    Groups, MinimumProbability,
    ::testing::Values(
        MinimumCase{"FloorItselfStays",
                    {{"T1=0|H=A", 0.001}, {"T1=1|H=A", 0.999}},
                    {{"T1=0|H=A", 0.001}, {"T1=1|H=A", 0.999}}},
        MinimumCase{"JustBelowIsRaised",
                    {{"T1=0|H=A", 0.0009}, {"T1=1|H=A", 0.9991}},
                    {{"T1=0|H=A", kFloor}, {"T1=1|H=A", 0.9991 - (kFloor - 0.0009)}}},
        MinimumCase{"FirstOfEqualGreatestDonates",
                    {{"T1=0|H=A", 0.0}, {"T1=1|H=A", 0.5}, {"T1=2|H=A", 0.5}},
                    {{"T1=0|H=A", kFloor}, {"T1=1|H=A", 0.5 - kFloor}, {"T1=2|H=A", 0.5}}},
        MinimumCase{"DonorLaterInKeyOrder",
                    {{"T1=0|H=A", 0.2}, {"T1=1|H=A", 0.0}, {"T1=2|H=A", 0.8}},
                    {{"T1=0|H=A", 0.2}, {"T1=1|H=A", kFloor}, {"T1=2|H=A", 0.8 - kFloor}}},
        MinimumCase{
            "OneDonorForSeveral",
            {{"T1=0|H=A", 0.0}, {"T1=1|H=A", 0.0}, {"T1=2|H=A", 1.0}},
            {{"T1=0|H=A", kFloor}, {"T1=1|H=A", kFloor}, {"T1=2|H=A", (1.0 - kFloor) - kFloor}}},
        MinimumCase{"GroupsAreOneTestUnderOneState",
                    {{"T1=0|H=A", 0.0},
                     {"T1=0|H=B", 0.9},
                     {"T1=1|H=A", 0.4},
                     {"T1=1|H=B", 0.1},
                     {"T2=0|H=A", 0.6},
                     {"T2=1|H=A", 0.4}},
                    {{"T1=0|H=A", kFloor},
                     {"T1=0|H=B", 0.9},
                     {"T1=1|H=A", 0.4 - kFloor},
                     {"T1=1|H=B", 0.1},
                     {"T2=0|H=A", 0.6},
                     {"T2=1|H=A", 0.4}}},
        MinimumCase{"AnEntryThatIsItsOwnDonorKeepsItsValue",
                    {{"T1=0|H=A", 0.0004}},
                    {{"T1=0|H=A", kFloor - (kFloor - 0.0004)}}},
        MinimumCase{"TheWorkedExample",
                    {{"T1=0|H=A", 0.0},
                     {"T1=0|H=B", 0.0},
                     {"T1=1|H=A", 1.0},
                     {"T1=1|H=B", 1.0},
                     {"T2=0|H=A", 1.0},
                     {"T2=0|H=B", 0.5},
                     {"T2=1|H=A", 0.0},
                     {"T2=1|H=B", 0.5}},
                    {{"T1=0|H=A", kFloor},
                     {"T1=0|H=B", kFloor},
                     {"T1=1|H=A", 1.0 - kFloor},
                     {"T1=1|H=B", 1.0 - kFloor},
                     {"T2=0|H=A", 1.0 - kFloor},
                     {"T2=0|H=B", 0.5},
                     {"T2=1|H=A", kFloor},
                     {"T2=1|H=B", 0.5}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
