// A bounded memo of numbers computed for (test-result string, hypothesis state) pairs.
// Entries are grouped by test-result string so that the many lookups of one ranking, which
// all share one string, find their group at once.
#ifndef TARNWICK_NETWORK_RESULTCACHE_H
#define TARNWICK_NETWORK_RESULTCACHE_H

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace tarnwick {

class ResultCache {
  public:
    // The stored value, or null.
    const double* Find(const std::string& results, std::int32_t condition);
    void Store(const std::string& results, std::int32_t condition, double value);
    void Clear();
    // The number of (string, state) entries held.
    std::int32_t Size() const { return m_size; }

  private:
    struct Group {
        std::vector<double> values;
        std::vector<bool> present;
    };

    Group* FindGroup(const std::string& results);

    std::unordered_map<std::string, Group> m_groups;
    std::int32_t m_size = 0;
    const std::string* m_lastResults = nullptr;
    Group* m_lastGroup = nullptr;
};

}  // namespace tarnwick

#endif
