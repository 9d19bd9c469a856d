// Lifetime tracking: shared proxies, checked pointers to dead objects, leak reports and
// owning pointers.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "Bulwark/Probe.h"
#include "Bulwark/SmartPointers.h"
#include "Bulwark/Traps.h"

namespace {

using tarnwick::AutoPtr;
using tarnwick::CheckedNew;
using tarnwick::Proxy;
using tarnwick::Ptr;
using tarnwick::testing::Probe;
using tarnwick::testing::RunsQuietly;
using tarnwick::testing::Traps;

// Exercises pointers that notice the death of their object through a proxy shared by all Ptr
// values of that object. The proxy counts those values, a dereference asks it whether the object
// still lives, and the end of the last Ptr detaches it from the object. A Ptr does not delete what
// it points to, so tests with heap probes delete them by hand, while AutoPtr deletes at the end of
// its scope. NewProbe supplies objects with the heap mark that leak reports depend on; probes on
// the stack lack it.
Probe* NewProbe(const std::string& name, std::vector<std::string>* deaths = nullptr) {
    return CheckedNew(new (std::nothrow) Probe(name, deaths));
}

TEST(Ptr, ValuesOfOneObjectShareOneProxy) {
    Probe object("shared");
    Ptr<Probe> first(&object);
    Ptr<Probe> second = first;
    Ptr<Probe> third;
    // Assignment from a raw pointer has to find the proxy the object already has; a second proxy
    // would leave this one's count at 2 instead of 3.
    third = &object;
    ASSERT_NE(nullptr, object.GetProxy());
    EXPECT_EQ(3, static_cast<Proxy<Probe>*>(object.GetProxy())->m_refCount);
    EXPECT_EQ("shared", third->Name());
}

TEST(Ptr, EveryValueOfADeletedObjectTrapsAndLettingThemGoWritesNothing) {
    EXPECT_TRUE(RunsQuietly([] {
        Ptr<Probe> first(NewProbe("gone"));
        Ptr<Probe> second = first;
        // Both Ptr values outlive the object and end inside the quiet run, so releasing them must
        // neither report a leak nor touch the dead object.
        delete first.Get();
        EXPECT_TRUE(Traps("Tried to access deleted object", [&] { first->Name(); }));
        EXPECT_TRUE(Traps("Tried to access deleted object", [&] { (*second).Name(); }));
    }));
}

TEST(Ptr, NullValueTraps) {
    Ptr<Probe> none;
    EXPECT_TRUE(none.IsNull());
    EXPECT_TRUE(Traps("Pointer is NULL", [&] { none->Name(); }));
    // Get traps on null just as the arrow does, so a caller has to ask IsNull first.
    EXPECT_TRUE(Traps("Pointer is NULL", [&] { none.Get(); }));
}

TEST(Ptr, AssignmentFromAPtrOfADeadObjectGivesANullPtr) {
    Ptr<Probe> dead(NewProbe("dead"));
    delete dead.Get();
    Ptr<Probe> copy;
    copy = dead;
    EXPECT_TRUE(copy.IsNull());
    EXPECT_TRUE(Traps("Pointer is NULL", [&] { copy->Name(); }));
}

TEST(Ptr, LosingTheLastPtrOfALiveHeapObjectReportsALeakAndLeavesItUsable) {
    Probe* object = NewProbe("kept");
    // The Ptr in the lambda is the only one, so its end reports the leak and removes the proxy but
    // leaves the object alone. The raw pointer stays valid and is deleted below.
    const auto leak = tarnwick::testing::CatchTrap([&] { Ptr<Probe> only(object); });
    EXPECT_EQ("ERROR: Memory leak detected! Object type: Probe\n", leak.err);
    EXPECT_EQ(nullptr, object->GetProxy());
    EXPECT_EQ("kept", object->Name());
    EXPECT_TRUE(RunsQuietly([&] { delete object; }));
}

TEST(Ptr, ObjectsNotMadeOnTheHeapAreNoLeak) {
    Probe onStack;
    EXPECT_TRUE(RunsQuietly([&] { Ptr<Probe> only(&onStack); }));
    EXPECT_EQ(nullptr, onStack.GetProxy());
}

TEST(Ptr, AnObjectWhoseProxyDiedGetsANewOne) {
    Probe object;
    { Ptr<Probe> first(&object); }
    ASSERT_EQ(nullptr, object.GetProxy());
    Ptr<Probe> again(&object);
    ASSERT_NE(nullptr, object.GetProxy());
    EXPECT_EQ(1, static_cast<Proxy<Probe>*>(object.GetProxy())->m_refCount);
}

TEST(Ptr, ReassigningReleasesThePreviousObject) {
    Probe first;
    Probe second;
    Ptr<Probe> pointer(&first);
    pointer = &second;
    EXPECT_EQ(nullptr, first.GetProxy());
    // The cast makes this an assignment from a raw pointer that is null; it has to release second,
    // as the proxy check below shows.
    pointer = static_cast<Probe*>(nullptr);
    EXPECT_TRUE(pointer.IsNull());
    EXPECT_EQ(nullptr, second.GetProxy());
}

TEST(SmartObject, ACopyHasNeitherProxyNorHeapMark) {
    Ptr<Probe> tracked(NewProbe("original"));
    // Source and copy differ on purpose, one tracked and on the heap, the other on the stack. A
    // copied proxy would serve two objects, and a copied heap mark would make a stack object look
    // like a leak.
    const Probe copy(*tracked);
    EXPECT_EQ(nullptr, copy.GetProxy());
    EXPECT_FALSE(copy.IsOnHeap());
    EXPECT_EQ("original", copy.Name());

    Probe target;
    Ptr<Probe> targetPointer(&target);
    // targetPointer reaches target through this proxy, so assignment must neither clear it nor put
    // the source's proxy in its place.
    tarnwick::ProxyBase* const targetProxy = target.GetProxy();
    target = *tracked;
    EXPECT_EQ(targetProxy, target.GetProxy());
    EXPECT_FALSE(target.IsOnHeap());
    // Deleted before tracked ends, or losing the last Ptr would report a leak.
    delete tracked.Get();
}

TEST(SmartObject, ASecondProxyIsRefused) {
    Probe object;
    Ptr<Probe> pointer(&object);
    Proxy<Probe> other(&object);
    EXPECT_TRUE(Traps("Object has already a proxy", [&] { object.SetProxy(&other); }));
    EXPECT_EQ(pointer.Get(), &object);
    other.m_object = nullptr;  // never attached: its end must not touch the object
}

TEST(CheckedNew, MarksTheObjectAndRefusesNothing) {
    Probe* object = NewProbe("heap");
    EXPECT_TRUE(object->IsOnHeap());
    EXPECT_FALSE(Probe().IsOnHeap());
    delete object;
    // new (std::nothrow) gives null when memory runs out, so passing nullptr takes the same path.
    // The type is spelled out because nullptr offers none to deduce.
    EXPECT_TRUE(Traps("Failed to allocate memory", [] { CheckedNew<Probe>(nullptr); }));
}

// Turns the raw pointer into a Ptr returned by value, so that the AutoPtr is built from a
// temporary; handing over must not report a leak when that temporary ends.
Ptr<Probe> Returned(Probe* object) {
    return object;
}

TEST(AutoPtr, DeletesItsObjectAtTheEndOfItsScope) {
    std::vector<std::string> deaths;
    // Declared outside the lambda to outlive the owner and see the object dead afterwards.
    Ptr<Probe> observer;
    EXPECT_TRUE(RunsQuietly([&] {
        AutoPtr<Probe> owner(Returned(NewProbe("owned", &deaths)));
        observer = owner;
    }));
    EXPECT_EQ(std::vector<std::string>{"owned"}, deaths);
    EXPECT_TRUE(observer.IsAlive() == false);
    EXPECT_TRUE(Traps("Tried to access deleted object", [&] { observer->Name(); }));
}

TEST(AutoPtr, DoesNotDeleteAnObjectThatDiedBefore) {
    std::vector<std::string> deaths;
    EXPECT_TRUE(RunsQuietly([&] {
        AutoPtr<Probe> owner(NewProbe("once", &deaths));
        // The owner finds its object dead at the end of the scope. A second delete would be
        // undefined behaviour, so the name must appear just once.
        delete owner.Get();
    }));
    EXPECT_EQ(std::vector<std::string>{"once"}, deaths);
}

struct AssignmentCase {
    const char* name;
    friend void PrintTo(const AssignmentCase& c, std::ostream* out) { *out << c.name; }
    std::function<void(AutoPtr<Probe>&, Probe*)> assign;
};

class AutoPtrAssignment : public ::testing::TestWithParam<AssignmentCase> {};

TEST_P(AutoPtrAssignment, TrapsAndKeepsObjectAndOwnership) {
    std::vector<std::string> deaths;
    Probe other("other");
    {
        AutoPtr<Probe> owner(NewProbe("owned", &deaths));
        // other lives on the stack: had the owner taken it over, it would delete a stack object
        // and lose the heap one.
        EXPECT_TRUE(Traps("Operator= is disallowed for AutoPtr",
                          [&] { GetParam().assign(owner, &other); }));
        EXPECT_EQ("owned", owner->Name());
    }
    EXPECT_EQ(std::vector<std::string>{"owned"}, deaths);
    EXPECT_EQ(nullptr, other.GetProxy());
}

INSTANTIATE_TEST_SUITE_P(Forms, AutoPtrAssignment,
                         ::testing::Values(AssignmentCase{"FromPointer",
                                                          [](AutoPtr<Probe>& owner, Probe* other) {
                                                              owner = other;
                                                          }},
                                           AssignmentCase{"FromPtr",
                                                          [](AutoPtr<Probe>& owner, Probe* other) {
                                                              const Ptr<Probe> pointer(other);
                                                              owner = pointer;
                                                          }},
                                           AssignmentCase{"ThroughABasePtr",
                                                          [](AutoPtr<Probe>& owner, Probe* other) {
                                                              // Through the base reference the call resolves to
                                                              // the assignment of Ptr, so hiding that operator in
                                                              // AutoPtr would not be enough; the refusal must also
                                                              // work through the base type.
                                                              Ptr<Probe>& base = owner;
                                                              base = other;
                                                          }}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
