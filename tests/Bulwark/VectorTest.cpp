// Vector: bounds-checked access, removal, and which objects its Ptr items take with them.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Bulwark/Probe.h"
#include "Bulwark/Traps.h"
#include "Bulwark/Vector.h"

namespace {

using tarnwick::CheckedNew;
using tarnwick::Ptr;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::Probe;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::Traps;

// Checks Vector's bounds, its removals, and whether the objects behind Ptr items live or die with
// it. Helpers build lists of single letters and turn them into standard strings, so whole contents
// can be compared at once. Indexed access is run from a table of sizes and bad indexes. The tests
// on Ptr items use a fixture whose probes record their deaths in a shared list, which shows both
// which objects were deleted and in what order.
std::vector<std::string> Texts(const Vector<String>& strings) {
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < strings.Size(); ++i) {
        texts.push_back(strings.At(i).Std());
    }
    return texts;
}

Vector<String> Letters(std::int32_t count) {
    Vector<String> letters;
    for (std::int32_t i = 0; i < count; ++i) {
        // Adding an int to a char gives an int, so the cast is needed to get a letter back:
        // Letters(3) holds a, b and c.
        letters.Add(String(static_cast<char>('a' + i)));
    }
    return letters;
}

struct IndexCase {
    std::int32_t size;
    std::int32_t index;
    const char* message;
    friend void PrintTo(const IndexCase& c, std::ostream* out) {
        *out << c.index << " of " << c.size;
    }
};

class VectorIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(VectorIndex, EveryIndexedAccessTrapsAndChangesNothing) {
    Vector<String> letters = Letters(GetParam().size);
    // Taken before the failing calls, so that a RemoveAt that removed something before trapping
    // would show up in the comparison.
    const std::vector<std::string> before = Texts(letters);
    const std::int32_t index = GetParam().index;
    EXPECT_TRUE(Traps(GetParam().message, [&] { letters.At(index); }));
    EXPECT_TRUE(Traps(GetParam().message, [&] { letters.CheckIndex(index); }));
    EXPECT_TRUE(Traps(GetParam().message, [&] { letters.RemoveAt(index); }));
    EXPECT_EQ(before, Texts(letters));
}

// The upper bound in the message is the size less one, so a single item gives 0-0. An empty vector
// has no range to name and uses its own message, even for index -1.
INSTANTIATE_TEST_SUITE_P(Bounds, VectorIndex,
                         ::testing::Values(IndexCase{0, 0, "Cannot access element of empty Vector"},
                                           IndexCase{0, -1,
                                                     "Cannot access element of empty Vector"},
                                           IndexCase{3, 3, "Index: 3 out of Vector bounds 0-2"},
                                           IndexCase{3, -1, "Index: -1 out of Vector bounds 0-2"},
                                           IndexCase{1, 7, "Index: 7 out of Vector bounds 0-0"}));

TEST(Vector, ValidIndexesReachTheirItems) {
    Vector<String> letters = Letters(3);
    EXPECT_EQ(3, letters.Size());
    // At returns a reference to the stored item, so the assignment changes the vector itself.
    letters.At(2) = "z";
    EXPECT_EQ((std::vector<std::string>{"a", "b", "z"}), Texts(letters));
    EXPECT_EQ(0, Vector<String>().Size());
    EXPECT_EQ("Vector", letters.GetTypeName().Std());
}

TEST(Vector, RemovalKeepsTheOrderOfTheRest) {
    Vector<String> letters = Letters(4);
    letters.RemoveAt(1);
    EXPECT_EQ((std::vector<std::string>{"a", "c", "d"}), Texts(letters));
    letters.Add("a");
    // Only the first match goes: a, c, d, a becomes c, d, a.
    letters.Remove("a");
    EXPECT_EQ((std::vector<std::string>{"c", "d", "a"}), Texts(letters));
    EXPECT_TRUE(
        Traps("Cannot remove item from Vector. Item was not found", [&] { letters.Remove("x"); }));
    EXPECT_EQ((std::vector<std::string>{"c", "d", "a"}), Texts(letters));
    letters.RemoveAll();
    EXPECT_EQ(0, letters.Size());
}

// Three heap objects behind Ptr items, named by their position. The test keeps a Ptr of its
// own to each, so that items can go without a leak report.
class VectorOfPtr : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"0", "1", "2"}) {
            Probe* probe = CheckedNew(new (std::nothrow) Probe(name, &m_deaths));
            m_kept.push_back(probe);
            m_items.Add(probe);
        }
    }
    void TearDown() override {
        // Some tests have already deleted these objects, so this relies on DeleteObject accepting
        // a Ptr whose object is gone.
        for (Ptr<Probe>& probe : m_kept) {
            probe.DeleteObject();
        }
    }

    // Declared first and therefore destroyed last, because the probes hold its address.
    std::vector<std::string> m_deaths;
    std::vector<Ptr<Probe>> m_kept;
    Vector<Ptr<Probe>> m_items;
};

TEST_F(VectorOfPtr, RemoveAllLeavesTheObjectsAlive) {
    EXPECT_TRUE(RunsQuietly([&] { m_items.RemoveAll(); }));
    EXPECT_TRUE(m_deaths.empty());
    EXPECT_EQ(0, m_items.Size());
}

TEST_F(VectorOfPtr, DeleteAllDeletesLiveObjectsOnceFromTheLast) {
    m_kept[1].DeleteObject();
    EXPECT_TRUE(RunsQuietly([&] { m_items.DeleteAll(); }));
    // Probe 1 was deleted by hand. DeleteAll then goes from the back, deletes 2, passes over the
    // dead 1 and deletes 0.
    EXPECT_EQ((std::vector<std::string>{"1", "2", "0"}), m_deaths);
    EXPECT_EQ(0, m_items.Size());
}

TEST_F(VectorOfPtr, DestructionDeletesTheObjectsOnlyWhenAskedTo) {
    EXPECT_TRUE(RunsQuietly([&] {
        // Copying the vector copies the Ptrs, not the probes. The copy ends inside the lambda, so
        // anything its destructor wrote would be caught.
        Vector<Ptr<Probe>> notOwning = m_items;
        EXPECT_FALSE(notOwning.m_deleteItems);
    }));
    EXPECT_TRUE(m_deaths.empty());
    EXPECT_TRUE(RunsQuietly([&] {
        Vector<Ptr<Probe>> owning = m_items;
        // The flag is set on the copy alone, yet the probes are shared, so m_items is left with
        // Ptrs to deleted objects.
        owning.m_deleteItems = true;
    }));
    EXPECT_EQ((std::vector<std::string>{"2", "1", "0"}), m_deaths);
}

}  // namespace
