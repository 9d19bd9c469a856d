// HashTable: an ordered map with String keys that refuses duplicates, traps on missing keys
// and remembers the order in which keys were added, which is how callers enumerate it.
#ifndef TARNWICK_BULWARK_HASHTABLE_H
#define TARNWICK_BULWARK_HASHTABLE_H

#include <cstdint>
#include <map>

#include "Bulwark/SmartPointers.h"
#include "Bulwark/SmartString.h"
#include "Bulwark/Vector.h"

namespace tarnwick {

template <class V>
class HashTable : public SmartObject {
  public:
    static constexpr const char* kMissingKey = "Hashtable cannot find key: ";

    HashTable() : m_keys(CheckedNew(new (std::nothrow) Vector<String>())) {}
    HashTable(const HashTable&) = delete;
    HashTable& operator=(const HashTable&) = delete;
    ~HashTable() override {
        GuardDestructor("Exception in HashTable dtor", [this] {
            if (m_deleteItems) {
                DeleteAll();
            } else {
                RemoveAll();
            }
            m_keys.DeleteObject();
        });
    }

    String GetTypeName() const override { return "HashTable"; }

    void Add(const String& key, const V& value) {
        const auto place = m_map.lower_bound(key);
        if (place != m_map.end() && !(key < place->first)) {
            TRAP("HashTable cannot add duplicate key: ", key);
        }
        AddAt(place, key, value);
    }

    // The item under key, which value is added as, after the others, when the key is absent.
    // One search of the map either way.
    V& FindOrAdd(const String& key, const V& value) {
        const auto place = m_map.lower_bound(key);
        if (place != m_map.end() && !(key < place->first)) {
            return place->second;
        }
        return AddAt(place, key, value)->second;
    }

    V& Get(const String& key) {
        const auto entry = m_map.find(key);
        if (entry == m_map.end()) {
            TRAP(kMissingKey, key);
        }
        return entry->second;
    }
    const V& Get(const String& key) const {
        const V* found = Find(key);
        if (found == nullptr) {
            TRAP(kMissingKey, key);
        }
        return *found;
    }

    // The stored value or null; for hot paths that handle a missing key themselves.
    V* Find(const String& key) {
        const auto entry = m_map.find(key);
        return entry == m_map.end() ? nullptr : &entry->second;
    }
    const V* Find(const String& key) const {
        const auto entry = m_map.find(key);
        return entry == m_map.end() ? nullptr : &entry->second;
    }

    bool Contains(const String& key) const { return m_map.find(key) != m_map.end(); }
    std::int32_t Size() const { return static_cast<std::int32_t>(m_map.size()); }
    Ptr<Vector<String>> GetKeys() const { return m_keys; }

    void DeleteAll() {
        for (std::int32_t i = 0; i < m_keys->Size(); ++i) {
            const String& key = m_keys->At(i);
            const auto entry = m_map.find(key);
            try {
                if (entry == m_map.end()) {
                    TRAP(kMissingKey, key);
                }
                DeleteItem(entry->second);
            } catch (...) {
                TRAP("Failed to delete item with key: ", key, " from HashTable");
            }
            m_map.erase(entry);
        }
        if (!m_map.empty()) {
            TRAP("HashTable failed to delete all items correctly: ", Size(), " items remain");
        }
        m_keys->RemoveAll();
    }

    void RemoveAll() {
        m_map.clear();
        if (!m_map.empty()) {
            TRAP("HashTable failed to remove all items correctly: ", Size(), " items remain");
        }
        m_keys->RemoveAll();
    }

    bool m_deleteItems = false;

  private:
    using Map = std::map<String, V>;

    // Adds key, absent from the map, before place, the first key after it.
    typename Map::iterator AddAt(typename Map::iterator place, const String& key, const V& value) {
        const auto entry = m_map.emplace_hint(place, key, value);
        try {
            m_keys->Add(key);
        } catch (...) {
            m_map.erase(entry);  // keeps the key list and the map in step
            throw;
        }
        return entry;
    }

    Map m_map;
    Ptr<Vector<String>> m_keys;
};

}  // namespace tarnwick

#endif
