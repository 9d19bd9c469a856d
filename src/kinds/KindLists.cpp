/*
 * Holds named lists of values and tells which of them contain a given value. Each list is one bit
 * of a 64-bit mask, and two hash tables map a value to its mask, one keyed by the text as written
 * and one by its case-folded form. Loading fills both tables together, so a lookup needs one probe
 * per table however many lists there are.
 */
#include "kinds/KindLists.h"

#include <fstream>

#include "kinds/KindsError.h"
#include "kinds/Text.h"

namespace tarnwick::kinds {

namespace {

constexpr std::size_t kExpectedValues = 200000;

}  // namespace

int KindLists::NewList(const std::string& name) {
    if (m_names.size() == kMaximumLists) {
        throw KindsError("Too many lists (at most 64): " + name);
    }
    m_names.push_back(name);
    m_entries.push_back(0);
    return static_cast<int>(m_names.size()) - 1;
}

// Keys are trimmed here but not in Lookup or LookupFolded, so a caller must trim a value before
// looking it up.
void KindLists::AddValue(int list, std::string_view value) {
    value = TrimBlanks(value);
    if (value.empty()) {
        return;
    }
    // List 2 has bit 4, and a value in lists 0 and 2 has mask 5. The count rises only for a new
    // bit, so a repeated value counts once.
    const std::uint64_t bit = std::uint64_t{1} << list;
    std::uint64_t& exact = m_exact[std::string(value)];
    if ((exact & bit) == 0) {
        ++m_entries[static_cast<std::size_t>(list)];
    }
    exact |= bit;
    FoldCase(value, m_key);
    m_folded[m_key] |= bit;
}

int KindLists::AddFile(const std::string& name, const std::string& path) {
    // Opened before NewList, so that a file that cannot be opened takes no list number.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw KindsError("Cannot open file: " + path);
    }
    const int list = NewList(name);
    // The shipped lists hold some 170,000 values: one table of the right size from the start.
    if (m_exact.empty()) {
        m_exact.reserve(kExpectedValues);
        m_folded.reserve(kExpectedValues);
    }
    std::string line;
    while (std::getline(file, line)) {
        AddValue(list, line);
    }
    if (file.bad()) {
        throw KindsError("Cannot read file: " + path);
    }
    return list;
}

int KindLists::Add(const std::string& name, const std::vector<std::string>& values) {
    const int list = NewList(name);
    for (const std::string& value : values) {
        AddValue(list, value);
    }
    return list;
}

int KindLists::Find(std::string_view name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

KindLists::Match KindLists::Lookup(std::string_view value) const {
    Match match;
    m_key.assign(value);
    const auto exact = m_exact.find(m_key);
    if (exact != m_exact.end()) {
        match.exact = exact->second;
    }
    // LookupFolded overwrites m_key, so the exact probe has to be finished by now.
    match.folded = LookupFolded(value);
    return match;
}

std::uint64_t KindLists::LookupFolded(std::string_view value) const {
    FoldCase(value, m_key);
    const auto folded = m_folded.find(m_key);
    return folded == m_folded.end() ? 0 : folded->second;
}

}  // namespace tarnwick::kinds
