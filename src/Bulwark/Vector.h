// Vector: a sequence whose every indexed access is bounds-checked.
#ifndef TARNWICK_BULWARK_VECTOR_H
#define TARNWICK_BULWARK_VECTOR_H

#include <cstdint>
#include <vector>

#include "Bulwark/SmartPointers.h"
#include "Bulwark/SmartString.h"

namespace tarnwick {

// The per-item deletion step of owning containers: objects behind Ptr items are deleted,
// value items need nothing.
template <class T>
void DeleteItem(T&) {}

// Overload resolution prefers this more specialized form for Ptr items; other item types get the
// empty one.
template <class T>
void DeleteItem(Ptr<T>& item) {
    item.DeleteObject();
}

template <class T>
class Vector : public SmartObject {
  public:
    Vector() = default;
    // m_deleteItems is not copied: the new vector starts with false, so it does not delete objects
    // the source may own. Assignment likewise leaves the target's flag as it was, and replaces its
    // old items without DeleteItem.
    Vector(const Vector& other) : SmartObject(), m_items(other.m_items) {}
    Vector& operator=(const Vector& other) {
        m_items = other.m_items;
        return *this;
    }
    ~Vector() override {
        GuardDestructor("Exception in Vector dtor", [this] {
            if (m_deleteItems) {
                DeleteAll();
            } else {
                RemoveAll();
            }
        });
    }

    String GetTypeName() const override { return "Vector"; }

    std::int32_t Size() const { return static_cast<std::int32_t>(m_items.size()); }

    void Add(T item) { m_items.push_back(std::move(item)); }

    T& At(std::int32_t index) {
        CheckIndex(index);
        return m_items[index];
    }

    const T& At(std::int32_t index) const {
        CheckIndex(index);
        return m_items[index];
    }

    void CheckIndex(std::int32_t index) const {
        // Handled apart because the range below would have no valid upper bound. With three items,
        // index 3 reports bounds 0-2.
        if (m_items.empty()) {
            TRAP("Cannot access element of empty Vector");
        }
        if (index < 0 || index >= Size()) {
            TRAP("Index: ", index, " out of Vector bounds 0-", Size() - 1);
        }
    }

    void RemoveAt(std::int32_t index) {
        CheckIndex(index);
        m_items.erase(m_items.begin() + index);
    }

    // Takes out the first equal item only, without DeleteItem, and traps when there is none.
    void Remove(T item) {
        for (std::int32_t i = 0; i < Size(); ++i) {
            if (m_items[i] == item) {
                RemoveAt(i);
                return;
            }
        }
        TRAP("Cannot remove item from Vector. Item was not found");
    }

    void RemoveAll() {
        while (!m_items.empty()) {
            // Going from the back, each erase has no later items to shift.
            RemoveAt(Size() - 1);
        }
    }

    void DeleteAll() {
        while (!m_items.empty()) {
            const std::int32_t last = Size() - 1;
            try {
                DeleteItem(At(last));
            } catch (...) {
                // The item is still in the vector here, as are those before it; the ones after it
                // are already deleted and removed.
                TRAP("Failed to delete item: ", last, " from Vector");
            }
            RemoveAt(last);
        }
    }

    // Read by the destructor: true makes it run DeleteItem on the items, false only drops them.
    bool m_deleteItems = false;

  private:
    std::vector<T> m_items;
};

}  // namespace tarnwick

#endif
