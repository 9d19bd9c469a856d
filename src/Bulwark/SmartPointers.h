// Lifetime tracking: every object of the system is a SmartObject; Ptr values refer to it
// without owning it, share one Proxy per object and trap instead of touching a dead object.
#ifndef TARNWICK_BULWARK_SMARTPOINTERS_H
#define TARNWICK_BULWARK_SMARTPOINTERS_H

#include <cstdint>
#include <new>

#include "Bulwark/Trap.h"

namespace tarnwick {

class String;

class ProxyBase {
  public:
    virtual ~ProxyBase() = default;
    virtual void ObjectDeleted() = 0;
};

class SmartObject {
  public:
    SmartObject() = default;
    // An object's identity (its proxy and heap mark) is never copied.
    SmartObject(const SmartObject&) noexcept {}
    SmartObject& operator=(const SmartObject&) noexcept { return *this; }
    virtual ~SmartObject();
    virtual String GetTypeName() const = 0;

    void SetProxy(ProxyBase* proxy);
    ProxyBase* GetProxy() const { return m_proxy; }
    bool IsOnHeap() const { return m_onHeap; }
    void MarkOnHeap() { m_onHeap = true; }

  private:
    ProxyBase* m_proxy = nullptr;
    bool m_onHeap = false;
};

// Writes the leak report of a heap object that dies with a Ptr still on it. Defined apart from
// the pointers, beside the text type its name needs, so that this header needs no String.
void ReportLeak(const SmartObject& object);

// Frees a heap object whose first Ptr could not be made: nothing refers to an object before
// its first Ptr, so nothing else could free it. An object not on the heap is left alone.
void DeleteUntracked(SmartObject* object) noexcept;

template <class T>
class Proxy final : public ProxyBase {
  public:
    explicit Proxy(T* object) : m_object(object) {}
    Proxy(const Proxy&) = delete;
    Proxy& operator=(const Proxy&) = delete;
    ~Proxy() override;

    T* GetObject() const {
        if (m_object == nullptr) {
            TRAP("Tried to access deleted object");
        }
        return m_object;
    }

    void ObjectDeleted() override {
        if (m_object == nullptr) {
            TRAP("Proxy cannot delete NULL pointer");
        }
        m_object = nullptr;
    }

    T* m_object;
    std::int32_t m_refCount = 0;
};

template <class T>
class Ptr {
  public:
    Ptr() = default;
    Ptr(T* object) { Attach(object); }  // NOLINT: a Ptr is made from a fresh object everywhere
    Ptr(const Ptr& other) : m_proxy(other.m_proxy) {
        if (m_proxy != nullptr) {
            ++m_proxy->m_refCount;
        }
    }
    virtual ~Ptr() {
        GuardDestructor("Exception in Ptr dtor!", [this] { Release(); });
    }

    virtual Ptr& operator=(T* object) {
        Attach(object);
        return *this;
    }
    virtual Ptr& operator=(const Ptr& other) {
        Attach(other.GetLive());
        return *this;
    }

    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }

    T* Get() const {
        if (m_proxy == nullptr) {
            TRAP("Pointer is NULL");
        }
        return m_proxy->GetObject();
    }

    bool IsNull() const { return m_proxy == nullptr; }
    bool IsAlive() const { return m_proxy != nullptr && m_proxy->m_object != nullptr; }
    // The object, or null when there is none or it has died; never traps.
    T* GetLive() const { return m_proxy == nullptr ? nullptr : m_proxy->m_object; }
    // Deletes the object when it still lives: the step by which owning containers free items.
    void DeleteObject() {
        if (IsAlive()) {
            delete m_proxy->m_object;
        }
    }

  protected:
    Proxy<T>* m_proxy = nullptr;

  private:
    void Attach(T* object) {
        if (object != nullptr && m_proxy != nullptr && object->GetProxy() == m_proxy) {
            return;  // already attached; releasing first would report a false leak
        }
        Release();
        if (object == nullptr) {
            return;
        }
        if (object->GetProxy() == nullptr) {
            Proxy<T>* proxy = new (std::nothrow) Proxy<T>(object);
            if (proxy == nullptr) {
                DeleteUntracked(object);
                TRAP("Failed to allocate memory");
            }
            object->SetProxy(proxy);
        }
        m_proxy = static_cast<Proxy<T>*>(object->GetProxy());
        ++m_proxy->m_refCount;
    }

    void Release() {
        Proxy<T>* proxy = m_proxy;
        m_proxy = nullptr;
        if (proxy != nullptr && --proxy->m_refCount == 0) {
            delete proxy;
        }
    }
};

// A Ptr that owns its object: it deletes it at the end of its own life and refuses assignment.
template <class T>
class AutoPtr : public Ptr<T> {
  public:
    AutoPtr(const Ptr<T>& ptr) : Ptr<T>(ptr) {}  // NOLINT: takes the Ptr a function returns
    explicit AutoPtr(T* object) : Ptr<T>(object) {}
    AutoPtr(const AutoPtr&) = delete;
    // Hands ownership on, so that a function can return the AutoPtr it filled.
    AutoPtr(AutoPtr&& other) noexcept : Ptr<T>(other), m_owns(other.m_owns) {
        other.m_owns = false;
    }
    ~AutoPtr() override {
        if (m_owns && this->IsAlive()) {
            GuardDestructorReportingTraps("Exception in AutoPtr dtor!",
                                          [this] { this->DeleteObject(); });
        }
    }

    AutoPtr& operator=(T*) override { TRAP("Operator= is disallowed for AutoPtr"); }
    AutoPtr& operator=(const Ptr<T>&) override { TRAP("Operator= is disallowed for AutoPtr"); }
    AutoPtr& operator=(const AutoPtr&) { TRAP("Operator= is disallowed for AutoPtr"); }

  private:
    bool m_owns = true;
};

// Every heap creation of a SmartObject goes through here, with a non-throwing new:
// CheckedNew(new (std::nothrow) Type(...)).
template <class T>
T* CheckedNew(T* object) {
    if (object == nullptr) {
        TRAP("Failed to allocate memory");
    }
    object->MarkOnHeap();
    return object;
}

template <class T>
Proxy<T>::~Proxy() {
    if (m_object == nullptr) {
        return;
    }
    GuardDestructorReportingTraps("Exception in Proxy dtor!", [this] {
        if (m_object->IsOnHeap()) {
            ReportLeak(*m_object);
        }
    });
    m_object->SetProxy(nullptr);
}

}  // namespace tarnwick

#endif
