// A SmartObject that notes its own destruction, so that tests can tell which objects an
// owner deleted, and in which order.
#ifndef TARNWICK_TESTS_BULWARK_PROBE_H
#define TARNWICK_TESTS_BULWARK_PROBE_H

#include <string>
#include <vector>

#include "Bulwark/SmartPointers.h"
#include "Bulwark/SmartString.h"

namespace tarnwick::testing {

class Probe : public SmartObject {
  public:
    explicit Probe(std::string name = "", std::vector<std::string>* deaths = nullptr)
        : m_name(std::move(name)), m_deaths(deaths) {}
    // Copies carry the name only: a copy's death is not the original's.
    Probe(const Probe& other) : SmartObject(other), m_name(other.m_name) {}
    Probe& operator=(const Probe& other) {
        SmartObject::operator=(other);
        m_name = other.m_name;
        return *this;
    }
    ~Probe() override {
        if (m_deaths != nullptr) {
            m_deaths->push_back(m_name);
        }
    }

    String GetTypeName() const override { return "Probe"; }
    const std::string& Name() const { return m_name; }

  private:
    std::string m_name;
    std::vector<std::string>* m_deaths = nullptr;
};

}  // namespace tarnwick::testing

#endif
