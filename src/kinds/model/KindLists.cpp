/*
 * Stores every list value in two tables, one by its spelling and one by its folded form, where bit
 * i of an entry's 64-bit set stands for list i. Adding a list claims the next bit, then puts each
 * trimmed line in both tables and counts the shapes of short entries on the way. Lookups fold the
 * value and read the sets, so one search answers for all lists at once. CountAbbreviations reads
 * the folded table and therefore has to run after the last list is added.
 */
#include "kinds/model/KindLists.h"

#include <algorithm>

#include "kinds/base/KindsError.h"
#include "kinds/base/Text.h"
#include "kinds/model/ModelFiles.h"

namespace tarnwick::kinds {

namespace {

// A value folded to small letters for a lookup: on the stack for the usual short value, so that
// threads share the lists without a buffer each.
class FoldedKey {
  public:
    // Up to 64 bytes fit the buffer in the object; from 65 on the string takes over.
    explicit FoldedKey(std::string_view value) {
        if (value.size() <= sizeof m_short) {
            FoldCase(value, m_short);
            m_key = std::string_view(m_short, value.size());
        } else {
            FoldCase(value, m_long);
            m_key = m_long;
        }
    }
    // m_key may point into this object's own m_short, so a copy would view the buffer of the
    // object it was copied from.
    FoldedKey(const FoldedKey&) = delete;
    FoldedKey& operator=(const FoldedKey&) = delete;
    std::string_view Key() const { return m_key; }

  private:
    char m_short[64];
    std::string m_long;
    std::string_view m_key;
};

}  // namespace

// The three vectors grow together, so one index serves them all and is also the list's bit: 0 to
// 63, the shifts that a 64-bit set allows.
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
    // Or answers with the bits held before the call, so a clear bit means a new entry. Adding
    // "de", "DE" and "de" to one list counts two entries here but one shape below, that of "de",
    // the first spelling.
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
    // The length goes in first, so no shape gives 0 and six bytes still fit: "US-1" becomes
    // 0x0461612D39.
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
    // An entry without a letter case counts as short but not as lettered, so shares by case should
    // be taken of lettered.
    if (letterCase != 0) {
        ++shapes.lettered;
        shapes.upper += letterCase == 'u' ? 1 : 0;
        shapes.lower += letterCase == 'l' ? 1 : 0;
        shapes.title += letterCase == 't' ? 1 : 0;
    }
    ++shapes.counts[key];
}

// Lists added after this call keep abbreviations of 0. A word of four letters gives only its first
// three, a longer one its first three and its first four.
void KindLists::CountAbbreviations(std::string_view words) {
    // Each start once, marked in a table of every string of its letters (26^4 bits at most).
    std::vector<bool> seen[kAbbreviated + 1];
    std::size_t starts[kAbbreviated + 1] = {};
    std::vector<std::uint32_t> held[kAbbreviated + 1];
    for (std::size_t letters = kFewestAbbreviated; letters <= kAbbreviated; ++letters) {
        std::size_t space = 1;
        for (std::size_t i = 0; i < letters; ++i) {
            space *= 26;
        }
        seen[letters].assign(space, false);
        held[letters].assign(m_names.size(), 0);
    }
    char key[kAbbreviated];
    for (const std::string_view line : Lines(words)) {
        if (line.size() <= kFewestAbbreviated ||
            !std::all_of(line.begin(), line.end(), IsAsciiLetter)) {
            continue;
        }
        std::size_t index = 0;
        for (std::size_t letters = 1; letters <= kAbbreviated && letters < line.size(); ++letters) {
            const char c = line[letters - 1];
            key[letters - 1] = IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
            // The start read as a number in base 26: "and" is 0, then 0 * 26 + 13 = 13, then 13 *
            // 26 + 3 = 341.
            index = index * 26 + static_cast<std::size_t>(key[letters - 1] - 'a');
            // The length is tested first because seen has no table for one or two letters.
            if (letters < kFewestAbbreviated || seen[letters][index]) {
                continue;
            }
            seen[letters][index] = true;
            ++starts[letters];
            const std::uint64_t bits = LookupFolded(std::string_view(key, letters));
            for (std::size_t list = 0; list < m_names.size(); ++list) {
                held[letters][list] += (bits >> list) & 1;
            }
        }
    }
    for (std::size_t letters = kFewestAbbreviated; letters <= kAbbreviated; ++letters) {
        for (std::size_t list = 0; list < m_names.size(); ++list) {
            m_shapes[list].abbreviations[letters] = starts[letters] == 0
                                                        ? 0
                                                        : static_cast<double>(held[letters][list]) /
                                                              static_cast<double>(starts[letters]);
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

// When two lists share a name, the first one added is found.
int KindLists::Find(std::string_view name) const {
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        if (m_names[i] == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

KindLists::Match KindLists::Lookup(std::string_view value) const {
    // The folded key is a temporary that lives until this statement ends, so its view must not be
    // kept in a variable for later.
    return Lookup(value, FoldedKey(value).Key());
}

KindLists::Match KindLists::Lookup(std::string_view value, std::string_view folded) const {
    Match match;
    // What no list holds in any case no list holds as it is spelt.
    match.folded = m_folded.Find(folded);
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
