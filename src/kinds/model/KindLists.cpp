#include "kinds/model/KindLists.h"

#include <algorithm>
#include <unordered_set>

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"
#include "kinds/model/ModelFiles.h"

namespace tarnwick::kinds {

namespace {

// A value folded to small letters for a lookup: on the stack for the usual short value, so that
// threads share the lists without a buffer each.
class FoldedKey {
  public:
    explicit FoldedKey(std::string_view value) {
        if (value.size() <= sizeof m_short) {
            FoldCase(value, m_short);
            m_key = std::string_view(m_short, value.size());
        } else {
            FoldCase(value, m_long);
            m_key = m_long;
        }
    }
    FoldedKey(const FoldedKey&) = delete;
    FoldedKey& operator=(const FoldedKey&) = delete;
    std::string_view Key() const { return m_key; }

  private:
    char m_short[64];
    std::string m_long;
    std::string_view m_key;
};

}  // namespace

int KindLists::NewList(const std::string& name) {
    if (m_names.size() == kMaximumLists) {
        throw KindsError("Too many lists (at most 64): " + name);
    }
    m_names.push_back(name);
    m_entries.push_back(0);
    m_shapes.emplace_back();
    return static_cast<int>(m_names.size()) - 1;
}

void KindLists::AddValue(int list, std::string_view value) {
    value = TrimBlanks(value);
    if (value.empty()) {
        return;
    }
    const std::uint64_t bit = std::uint64_t{1} << list;
    if ((m_exact.Or(value, bit) & bit) == 0) {
        ++m_entries[static_cast<std::size_t>(list)];
    }
    const FoldedKey key(value);
    // Each entry once in any case, so a list that holds "de" and "DE" counts one code.
    if ((m_folded.Or(key.Key(), bit) & bit) == 0) {
        CountShape(list, value);
    }
}

std::uint64_t KindLists::ShapeKey(std::string_view value) {
    if (value.empty() || value.size() > kShortEntry) {
        return 0;
    }
    std::uint64_t key = value.size();
    for (char c : value) {
        const char shape = IsAsciiLetter(c) ? 'a' : IsDigit(c) ? '9' : c;
        key = (key << 8) | static_cast<unsigned char>(shape);
    }
    return key;
}

void KindLists::CountShape(int list, std::string_view value) {
    const std::uint64_t key = ShapeKey(value);
    if (key == 0) {
        return;
    }
    Shapes& shapes = m_shapes[static_cast<std::size_t>(list)];
    ++shapes.shortEntries;
    const char letterCase = LetterCase(value);
    if (letterCase != 0) {
        ++shapes.lettered;
        shapes.upper += letterCase == 'u' ? 1 : 0;
        shapes.lower += letterCase == 'l' ? 1 : 0;
        shapes.title += letterCase == 't' ? 1 : 0;
    }
    ++shapes.counts[key];
}

void KindLists::CountAbbreviations(std::string_view words) {
    std::unordered_set<std::string> seen[kAbbreviated + 1];
    std::vector<std::uint32_t> held[kAbbreviated + 1];
    for (auto& counts : held) {
        counts.assign(m_names.size(), 0);
    }
    std::string key;
    for (const std::string_view line : Lines(words)) {
        if (!std::all_of(line.begin(), line.end(), IsAsciiLetter)) {
            continue;
        }
        for (std::size_t letters = kFewestAbbreviated;
             letters <= kAbbreviated && letters < line.size(); ++letters) {
            key.assign(line.substr(0, letters));
            std::transform(key.begin(), key.end(), key.begin(), [](char c) {
                return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
            });
            if (!seen[letters].insert(key).second) {
                continue;
            }
            const std::uint64_t bits = LookupFolded(key);
            for (std::size_t list = 0; list < m_names.size(); ++list) {
                held[letters][list] += (bits >> list) & 1;
            }
        }
    }
    for (std::size_t letters = kFewestAbbreviated; letters <= kAbbreviated; ++letters) {
        for (std::size_t list = 0; list < m_names.size(); ++list) {
            m_shapes[list].abbreviations[letters] =
                seen[letters].empty() ? 0
                                      : static_cast<double>(held[letters][list]) /
                                            static_cast<double>(seen[letters].size());
        }
    }
}

int KindLists::AddFile(const std::string& name, const std::string& path) {
    return AddLines(name, ReadFile(path));
}

int KindLists::AddLines(const std::string& name, std::string_view bytes) {
    const int list = NewList(name);
    for (const std::string_view line : Lines(bytes)) {
        AddValue(list, line);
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
    // What no list holds in any case no list holds as it is spelt.
    match.folded = LookupFolded(value);
    match.exact = match.folded == 0 ? 0 : m_exact.Find(value);
    return match;
}

void KindLists::Prefetch(std::string_view value, bool exact) const {
    m_folded.Prefetch(FoldedKey(value).Key());
    if (exact) {
        m_exact.Prefetch(value);
    }
}

std::uint64_t KindLists::LookupFolded(std::string_view value) const {
    return m_folded.Find(FoldedKey(value).Key());
}

}  // namespace tarnwick::kinds
