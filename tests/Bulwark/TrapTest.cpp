// The one way of failing, and the destructor guards that keep failures out of destructors.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <new>
#include <regex>
#include <stdexcept>
#include <string>

#include "Bulwark/Console.h"
#include "Bulwark/HashTable.h"
#include "Bulwark/Probe.h"
#include "Bulwark/SmartPointers.h"
#include "Bulwark/Trap.h"
#include "Bulwark/Traps.h"
#include "Bulwark/Vector.h"

namespace {

using tarnwick::CheckedNew;
using tarnwick::HashTable;
using tarnwick::Ptr;
using tarnwick::SmartObject;
using tarnwick::String;
using tarnwick::TrapException;
using tarnwick::Vector;
using tarnwick::testing::CatchTrap;
using tarnwick::testing::DescriptorCapture;
using tarnwick::testing::Probe;

// Provokes traps and failing destructors and compares the exact text they leave behind. Most tests
// hand a lambda to CatchTrap, which catches TrapException and returns its message and location
// with the bytes written to both streams. The parameterised suites take their lambdas or paths
// from case tables, so a new case is one more row. In the destructor suite the exception must stay
// inside the destructor, and only the text on standard error shows that something failed.
TEST(Trap, WritesItsMessageAsOneLineOnStandardErrorOnly) {
    const auto outcome = CatchTrap([] { TRAP("Something ", String("went"), ' ', "wrong"); });
    ASSERT_TRUE(outcome.trapped);
    // The exception carries the joined pieces without the newline that ends the line on standard
    // error.
    EXPECT_EQ("Something went wrong", outcome.message);
    EXPECT_EQ("Something went wrong\n", outcome.err);
    EXPECT_EQ("", outcome.out);
}

TEST(Trap, PendingStandardOutputReachesTheDescriptorFirst) {
    DescriptorCapture err(2);
    DescriptorCapture both(1);
    // Points descriptor 2 at the target of the captured descriptor 1, so both streams land in one
    // text and their relative order can be checked. Two separate captures would lose that order.
    dup2(1, 2);
    // Ends without a newline, so the trap's first line follows directly after the 9 in the
    // expected text.
    tarnwick::WriteOut("Line: 3 / 9");
    try {
        TRAP("Wrong format in line:\n", "x");
    } catch (const TrapException&) {
    }
    const std::string written = both.Finish();
    err.Finish();
    EXPECT_EQ("Line: 3 / 9Wrong format in line:\nx\n", written);
}

TEST(Trap, ThrowsEvenWhenStandardErrorRefusesTheLine) {
    // A stream with badbit set drops what is inserted into it, so the trap can be noticed only
    // through its exception.
    std::cerr.setstate(std::ios::badbit);
    const auto outcome = CatchTrap([] { TRAP("unheard"); });
    // The state is read before clear() resets it, and cleared before the expectations because
    // std::cerr is shared with the tests that run later.
    const bool bad = std::cerr.bad();
    std::cerr.clear();
    EXPECT_TRUE(outcome.trapped);
    EXPECT_EQ("unheard", outcome.message);
    EXPECT_EQ("", outcome.err);
    EXPECT_TRUE(bad);
}

TEST(Trap, LocationNamesTheUnitAndLineOfTheCheck) {
    // The TRAP must stay on the line directly below this one, or the expected number no longer
    // matches.
    const int line = __LINE__ + 1;
    const auto here = CatchTrap([] { TRAP("here"); });
    EXPECT_EQ("File: Bulwark\\TrapTest, Line: " + std::to_string(line), here.location);

    const auto inVector = CatchTrap([] { Vector<String>().CheckIndex(0); });
    // Four backslashes in the literal make two in the pattern, which match one in the text. The
    // number pattern takes any positive line, so edits to the vector's header do not break the
    // test.
    EXPECT_TRUE(std::regex_match(inVector.location,
                                 std::regex("File: Bulwark\\\\Vector, Line: [1-9][0-9]*")))
        << inVector.location;
}

struct LocationCase {
    const char* sourceFile;
    int line;
    const char* location;
    friend void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.sourceFile; }
};

class TrapLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(TrapLocation, FoundationFilesKeepTheirFolderOthersAreBare) {
    // Built directly instead of through TRAP, so the path and line can be chosen freely. Nothing
    // is added to it, which is why its message is empty.
    const TrapException trap(GetParam().sourceFile, GetParam().line);
    EXPECT_EQ(GetParam().location, trap.GetLocation());
    EXPECT_EQ("", trap.GetMessage());
}

INSTANTIATE_TEST_SUITE_P(
    Units, TrapLocation,
    ::testing::Values(
        LocationCase{"/work/src/Bulwark/SmartString.h", 45, "File: Bulwark\\SmartString, Line: 45"},
        LocationCase{"src\\Bulwark\\HashTable.h", 7, "File: Bulwark\\HashTable, Line: 7"},
        LocationCase{"/work/src/network/NaiveBayesNet.cpp", 12, "File: NaiveBayesNet, Line: 12"},
        LocationCase{"FieldClassifier.cpp", 1, "File: FieldClassifier, Line: 1"}));

struct NumberCase {
    // Also becomes the suffix of the test's name through the lambda that ends the instantiation,
    // so it must be unique in the table and hold only characters GoogleTest allows there.
    const char* name;
    friend void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.name; }
    std::function<void()> trap;
    const char* console;
    const char* message;
};

class TrapNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(TrapNumbers, FloatingNumbersDifferBetweenConsoleAndException) {
    const auto outcome = CatchTrap(GetParam().trap);
    ASSERT_TRUE(outcome.trapped);
    EXPECT_EQ(std::string(GetParam().console) + "\n", outcome.err);
    EXPECT_EQ(GetParam().message, outcome.message);
}

// The console uses six significant digits, the exception six decimals: 1234567.0 is 1.23457e+06 in
// one and 1234567.000000 in the other. -0.0000001 rounds to zero in the exception but keeps its
// sign. Integers read the same in both.
INSTANTIATE_TEST_SUITE_P(
    Pieces, TrapNumbers,
    ::testing::Values(
        NumberCase{"Half", [] { TRAP("p: ", 0.5); }, "p: 0.5", "p: 0.500000"},
        NumberCase{"JustAboveOne", [] { TRAP("p: ", 1.0000001); }, "p: 1", "p: 1.000000"},
        NumberCase{"TinyNegative", [] { TRAP("p: ", -0.0000001); }, "p: -1e-07", "p: -0.000000"},
        NumberCase{"Large", [] { TRAP("p: ", 1234567.0); }, "p: 1.23457e+06", "p: 1234567.000000"},
        NumberCase{"NegativeInteger", [] { TRAP("n: ", -1); }, "n: -1", "n: -1"},
        NumberCase{"LargestInteger", [] { TRAP("n: ", 2147483647); }, "n: 2147483647",
                   "n: 2147483647"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value item whose deletion step fails, found by the vector's call of DeleteItem.
struct Undeletable {
    bool operator==(const Undeletable&) const { return true; }
};

// Must stay in the namespace of Undeletable, where argument-dependent lookup finds it. It throws
// something other than a TrapException and writes nothing, so the trap line in the expected text
// is not its own.
void DeleteItem(Undeletable&) {
    throw std::runtime_error("cannot delete");
}

// An object whose name cannot be given, so that the leak report itself fails.
class Nameless : public SmartObject {
  public:
    explicit Nameless(bool asTrap) : m_asTrap(asTrap) {}
    String GetTypeName() const override {
        // A trap writes its own line before it throws, so that case expects two lines. The plain
        // exception below writes nothing and leaves only the guard's line.
        if (m_asTrap) {
            TRAP("No name for this object");
        }
        throw std::runtime_error("no name");
    }

  private:
    bool m_asTrap;
};

void LoseLeakCheckedObject(bool asTrap) {
    // The inner block ends the only Ptr while the object still lives, which sets off the leak
    // report and with it GetTypeName. The raw pointer is kept so that the object can still be
    // freed.
    Nameless* object = CheckedNew(new (std::nothrow) Nameless(asTrap));
    { Ptr<Nameless> only(object); }
    delete object;  // untracked again after the failed report: deleting it tells nobody
}

struct GuardCase {
    const char* name;
    friend void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }
    std::function<void()> destroy;
    const char* err;
};

class DestructorGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(DestructorGuard, WritesTheTrapLineThenTheErrorLineAndReturns) {
    const auto outcome = CatchTrap(GetParam().destroy);
    // The guard has to swallow the exception: one that left a destructor would by default end the
    // process through std::terminate.
    EXPECT_FALSE(outcome.trapped);
    EXPECT_EQ(GetParam().err, outcome.err);
    EXPECT_EQ("", outcome.out);
}

INSTANTIATE_TEST_SUITE_P(
    Destructors, DestructorGuard,
    ::testing::Values(
        GuardCase{"SmartObjectWithOrphanedProxy",
                  [] {
                      // Declared before the object, so the object is destroyed first, while this
                      // Ptr still refers to it.
                      Ptr<Probe> pointer;
                      Probe object;
                      pointer = &object;
                      // The proxy is told too early that its object is gone, so the object's
                      // destructor later fails on a NULL pointer.
                      object.GetProxy()->ObjectDeleted();
                  },
                  "Proxy cannot delete NULL pointer\nERROR: Exception in SmartObject dtor!\n"},
        GuardCase{"ProxyReportingATrap", [] { LoseLeakCheckedObject(true); },
                  "No name for this object\nERROR: No name for this object\n"},
        GuardCase{"ProxyReportingAnotherException", [] { LoseLeakCheckedObject(false); },
                  "ERROR: Exception in Proxy dtor!\n"},
        GuardCase{"VectorDeletingItems",
                  [] {
                      Vector<Undeletable> items;
                      items.m_deleteItems = true;
                      items.Add(Undeletable());
                      // Deletion begins with the last item, so the message names index 1. It
                      // appears once: after that failure item 0 is not tried.
                      items.Add(Undeletable());
                  },
                  "Failed to delete item: 1 from Vector\nERROR: Exception in Vector dtor\n"},
        GuardCase{"HashTableDeletingItems",
                  [] {
                      Vector<String>* keys = nullptr;
                      {
                          HashTable<Ptr<Probe>> table;
                          table.m_deleteItems = true;
                          table.Add("a", CheckedNew(new (std::nothrow) Probe("a")));
                          // Puts a key into the table's own key list without an entry behind it,
                          // so the clean-up fails when it looks up ghost.
                          table.GetKeys()->Add("ghost");
                          // The address is taken while the table lives, because afterwards no
                          // other way leads to the key list.
                          keys = table.GetKeys().Get();
                      }
                      delete keys;  // left behind, reported as a leak, by the failed clean-up
                  },
                  "Hashtable cannot find key: ghost\n"
                  "Failed to delete item with key: ghost from HashTable\n"
                  "ERROR: Exception in HashTable dtor\n"
                  "ERROR: Memory leak detected! Object type: Vector\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
