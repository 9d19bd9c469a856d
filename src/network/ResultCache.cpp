#include "network/ResultCache.h"

namespace tarnwick {

ResultCache::Group* ResultCache::FindGroup(const std::string& results) {
    if (m_lastGroup != nullptr && *m_lastResults == results) {
        return m_lastGroup;
    }
    const auto found = m_groups.find(results);
    if (found == m_groups.end()) {
        return nullptr;
    }
    m_lastResults = &found->first;
    m_lastGroup = &found->second;
    return m_lastGroup;
}

const double* ResultCache::Find(const std::string& results, std::int32_t condition) {
    const Group* group = FindGroup(results);
    if (group == nullptr || static_cast<std::size_t>(condition) >= group->present.size() ||
        !group->present[condition]) {
        return nullptr;
    }
    return &group->values[condition];
}

void ResultCache::Store(const std::string& results, std::int32_t condition, double value) {
    Group* group = FindGroup(results);
    if (group == nullptr) {
        const auto inserted = m_groups.emplace(results, Group()).first;
        m_lastResults = &inserted->first;
        m_lastGroup = &inserted->second;
        group = m_lastGroup;
    }
    if (static_cast<std::size_t>(condition) >= group->present.size()) {
        group->values.resize(condition + 1);
        group->present.resize(condition + 1);
    }
    if (!group->present[condition]) {
        group->present[condition] = true;
        ++m_size;
    }
    group->values[condition] = value;
}

void ResultCache::Clear() {
    m_groups.clear();
    m_size = 0;
    m_lastResults = nullptr;
    m_lastGroup = nullptr;
}

}  // namespace tarnwick
