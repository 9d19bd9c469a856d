// HashTable: keys in insertion order, refused duplicates, missing keys, and which objects its
// Ptr values take with them.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "Bulwark/HashTable.h"
#include "Bulwark/Probe.h"
#include "Bulwark/Traps.h"

namespace {

using tarnwick::CheckedNew;
using tarnwick::HashTable;
using tarnwick::Long;
using tarnwick::Ptr;
using tarnwick::String;
using tarnwick::Vector;
using tarnwick::testing::CatchTrap;
using tarnwick::testing::Probe;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::Traps;

// Checks a table from string keys to values, first with plain Long values and then with Ptr values
// to heap objects. Keys copies the table's key vector into standard strings, so that one assertion
// compares both contents and order. The Ptr tests share a fixture whose probes append their names
// to m_deaths as they die, which makes the set and the order of deletions visible. The fixture
// keeps its own Ptr to each probe and deletes the survivors in TearDown, after the test's tables
// are gone.
template <class V>
std::vector<std::string> Keys(const HashTable<V>& table) {
    Ptr<Vector<String>> keys = table.GetKeys();
    std::vector<std::string> texts;
    for (std::int32_t i = 0; i < keys->Size(); ++i) {
        texts.push_back(keys->At(i).Std());
    }
    return texts;
}

TEST(HashTable, KeysComeBackInInsertionOrder) {
    HashTable<Long> counts;
    // The order b, a, c, A is not sorted, so a table that kept its keys sorted would fail the
    // comparison.
    for (const char* key : {"b", "a", "c", "A"}) {
        counts.Add(key, Long(0));
    }
    EXPECT_EQ((std::vector<std::string>{"b", "a", "c", "A"}), Keys(counts));
    EXPECT_EQ(4, counts.Size());
    EXPECT_TRUE(counts.Contains("A"));
    EXPECT_FALSE(counts.Contains("B"));
    EXPECT_EQ("HashTable", counts.GetTypeName().Std());
}

TEST(HashTable, KeysDifferingInCaseOrWhiteSpaceAreDifferent) {
    HashTable<Long> counts;
    counts.Add("a", Long(1));
    counts.Add("A", Long(2));
    counts.Add(" a", Long(3));
    EXPECT_EQ(1, counts.Get("a").m_value);
    EXPECT_EQ(2, counts.Get("A").m_value);
    EXPECT_EQ(3, counts.Get(" a").m_value);
}

TEST(HashTable, GetGivesTheStoredValueToChangeInPlace) {
    HashTable<Long> counts;
    counts.Add("H=A", Long(0));
    ++counts.Get("H=A").m_value;
    ++counts.Get("H=A").m_value;
    EXPECT_EQ(2, counts.Get("H=A").m_value);
}

TEST(HashTable, DuplicateKeyTrapsAndChangesNothing) {
    HashTable<Long> counts;
    counts.Add("b", Long(1));
    counts.Add("a", Long(2));
    // The refused value 9 differs from the stored 1, so the last check would show an overwrite
    // made before the trap.
    EXPECT_TRUE(Traps("HashTable cannot add duplicate key: b", [&] { counts.Add("b", Long(9)); }));
    EXPECT_EQ(2, counts.Size());
    EXPECT_EQ((std::vector<std::string>{"b", "a"}), Keys(counts));
    EXPECT_EQ(1, counts.Get("b").m_value);
}

TEST(HashTable, MissingKeyTrapsWithTheKey) {
    HashTable<Long> counts;
    counts.Add("T1=1|H=A", Long(0));
    EXPECT_TRUE(Traps("Hashtable cannot find key: T1=7|H=A", [&] { counts.Get("T1=7|H=A"); }));
    EXPECT_EQ(1, counts.Size());
}

TEST(HashTable, KeysKeptBeyondTheTablesLifeTrap) {
    Ptr<Vector<String>> keys;
    EXPECT_TRUE(RunsQuietly([&] {
        HashTable<Long> counts;
        counts.Add("a", Long(0));
        // GetKeys hands out the table's own vector, not a copy, and the Ptr does not keep it
        // alive: it dies with the table when the lambda ends.
        keys = counts.GetKeys();
    }));
    EXPECT_TRUE(Traps("Tried to access deleted object", [&] { keys->Size(); }));
}

// Three heap objects under the keys c, a and b; the test keeps a Ptr of its own to each, so
// that entries can go without a leak report.
class HashTableOfPtr : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"c", "a", "b"}) {
            m_kept.push_back(CheckedNew(new (std::nothrow) Probe(name, &m_deaths)));
        }
    }
    // Some probes are already dead here, deleted through a table, so this relies on DeleteObject
    // passing over dead objects.
    void TearDown() override {
        for (Ptr<Probe>& probe : m_kept) {
            probe.DeleteObject();
        }
    }

    void Fill(HashTable<Ptr<Probe>>& table) {
        for (Ptr<Probe>& probe : m_kept) {
            table.Add(probe->Name(), probe);
        }
    }

    std::vector<std::string> m_deaths;
    std::vector<Ptr<Probe>> m_kept;
};

TEST_F(HashTableOfPtr, DeleteAllDeletesLiveObjectsOnceInInsertionOrder) {
    HashTable<Ptr<Probe>> table;
    Fill(table);
    // The probe a dies first, so its name leads m_deaths; DeleteAll then passes over its entry and
    // adds c and b.
    m_kept[1].DeleteObject();
    EXPECT_TRUE(RunsQuietly([&] { table.DeleteAll(); }));
    EXPECT_EQ((std::vector<std::string>{"a", "c", "b"}), m_deaths);
    EXPECT_EQ(0, table.Size());
    EXPECT_TRUE(Keys(table).empty());

    table.Add("c", m_kept[0]);
    EXPECT_EQ((std::vector<std::string>{"c"}), Keys(table));
}

TEST_F(HashTableOfPtr, RemoveAllLeavesTheObjectsAliveEvenWhenTheTableOwnsThem) {
    HashTable<Ptr<Probe>> table;
    table.m_deleteItems = true;
    Fill(table);
    EXPECT_TRUE(RunsQuietly([&] { table.RemoveAll(); }));
    EXPECT_TRUE(m_deaths.empty());
    EXPECT_EQ(0, table.Size());
    EXPECT_TRUE(Keys(table).empty());
    table.Add("b", m_kept[2]);
    table.Add("c", m_kept[0]);
    EXPECT_EQ((std::vector<std::string>{"b", "c"}), Keys(table));
    // The table still has m_deleteItems set, so its destructor would delete b and c; emptying it
    // first leaves them to TearDown.
    table.RemoveAll();
}

TEST_F(HashTableOfPtr, DestructionDeletesTheObjectsOnlyWhenAskedTo) {
    EXPECT_TRUE(RunsQuietly([&] {
        HashTable<Ptr<Probe>> notOwning;
        Fill(notOwning);
    }));
    EXPECT_TRUE(m_deaths.empty());
    EXPECT_TRUE(RunsQuietly([&] {
        HashTable<Ptr<Probe>> owning;
        owning.m_deleteItems = true;
        Fill(owning);
    }));
    EXPECT_EQ((std::vector<std::string>{"c", "a", "b"}), m_deaths);
}

TEST_F(HashTableOfPtr, DeleteAllStopsAtAKeyItCannotFind) {
    HashTable<Ptr<Probe>> table;
    table.Add("c", m_kept[0]);
    // Plants a key without an entry between c and a. DeleteAll follows the key vector, so it
    // deletes c, fails at ghost and never gets to a.
    table.GetKeys()->Add("ghost");
    table.Add("a", m_kept[1]);
    const auto outcome = CatchTrap([&] { table.DeleteAll(); });
    EXPECT_EQ("Failed to delete item with key: ghost from HashTable", outcome.message);
    EXPECT_EQ(
        "Hashtable cannot find key: ghost\nFailed to delete item with key: ghost from HashTable\n",
        outcome.err);
    EXPECT_EQ((std::vector<std::string>{"c"}), m_deaths);
    // Size counts entries, not keys: only a is left, while the key vector still lists three names.
    EXPECT_EQ(1, table.Size());
    EXPECT_EQ((std::vector<std::string>{"c", "ghost", "a"}), Keys(table));
    table.GetKeys()->Remove("ghost");
}

TEST_F(HashTableOfPtr, DeleteAllCountsTheEntriesItCouldNotReach) {
    HashTable<Ptr<Probe>> table;
    Fill(table);
    // Takes c out of the key vector but leaves its entry. DeleteAll reaches a and b only, and 3
    // entries less 2 give the 1 in the message.
    table.GetKeys()->RemoveAt(0);
    const auto outcome = CatchTrap([&] { table.DeleteAll(); });
    EXPECT_EQ("HashTable failed to delete all items correctly: 1 items remain", outcome.message);
    EXPECT_EQ(outcome.message + "\n", outcome.err);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), m_deaths);
    EXPECT_EQ(1, table.Size());
    // The trap comes before the key vector is cleared, so it still names a and b although both
    // entries are gone.
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), Keys(table));
    table.RemoveAll();
}

}  // namespace
