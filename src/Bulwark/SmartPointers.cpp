/*
 * Tells an object's proxy when the object dies, and holds each object to one proxy at a time.
 */
#include "Bulwark/SmartPointers.h"

namespace tarnwick {

SmartObject::~SmartObject() {
    GuardDestructor("Exception in SmartObject dtor!", [this] {
        if (m_proxy != nullptr) {
            ProxyBase* proxy = m_proxy;
            m_proxy = nullptr;
            proxy->ObjectDeleted();
        }
    });
}

void DeleteUntracked(SmartObject* object) noexcept {
    if (object->IsOnHeap()) {
        delete object;
    }
}

void SmartObject::SetProxy(ProxyBase* proxy) {
    // Null is accepted even when a proxy is set: a dying Proxy detaches itself this way.
    if (m_proxy != nullptr && proxy != nullptr) {
        TRAP("Object has already a proxy");
    }
    m_proxy = proxy;
}

}  // namespace tarnwick
