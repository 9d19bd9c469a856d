// The shipped lists (and a user's own), looked up exactly and with ASCII case folded: one
// table from every list value to the set of lists that hold it.
#ifndef TARNWICK_KINDS_KINDLISTS_H
#define TARNWICK_KINDS_KINDLISTS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kinds/model/BitsTable.h"

namespace tarnwick::kinds {

class KindLists {
  public:
    // At most this many lists, one bit each.
    static constexpr std::size_t kMaximumLists = 64;

    struct Match {
        std::uint64_t exact = 0;   // lists that hold the value as it is spelt
        std::uint64_t folded = 0;  // lists that hold it in any ASCII case
    };

    // Adds a list read from a file of one value a line; returns its index. Throws KindsError
    // when the file cannot be read, passes a cap of ModelFiles.h or there are too many lists.
    int AddFile(const std::string& name, const std::string& path);
    // Adds a list of one value a line.
    int AddLines(const std::string& name, std::string_view bytes);
    // Adds a list from values in memory.
    int Add(const std::string& name, const std::vector<std::string>& values);
    // The index of the list with this name, or -1.
    int Find(std::string_view name) const;
    // The bit of the list with this name in a lookup's answer, 0 for a model without it.
    std::uint64_t Mask(std::string_view name) const {
        const int list = Find(name);
        return list < 0 ? 0 : std::uint64_t{1} << list;
    }
    std::size_t Size() const { return m_names.size(); }
    const std::string& Name(int list) const { return m_names[static_cast<std::size_t>(list)]; }
    std::size_t Entries(int list) const { return m_entries[static_cast<std::size_t>(list)]; }

    // What a list's short entries look like, for telling a column of its codes from codes of
    // the same shape that match it by chance: entries of at most kShortEntry bytes by shape
    // (ShapeKey) and by letter case, each entry once in any case.
    static constexpr std::size_t kShortEntry = 6;
    // Words shortened to three or four letters; two letters are as often initials as a word's
    // start, and the shape's space already gives them nearly the words' share (37 % against
    // 45 % for country codes).
    static constexpr std::size_t kFewestAbbreviated = 3;
    static constexpr std::size_t kAbbreviated = 4;
    struct Shapes {
        std::unordered_map<std::uint64_t, std::uint32_t> counts;  // by ShapeKey
        std::uint32_t shortEntries = 0;
        std::uint32_t upper = 0;  // short entries whose letters are all capitals
        std::uint32_t lower = 0;  // ... all small letters
        std::uint32_t title = 0;  // ... a capital followed by small letters
        std::uint32_t lettered = 0;
        // Of the words' first letters (three or four: an index by count), the share the
        // list holds: codes made by shortening words (And for Andromeda, Ant for Antlia) are
        // entries of a list of such codes far more often than letters drawn at random.
        double abbreviations[kAbbreviated + 1] = {};
    };
    const Shapes& ShapesOf(int list) const { return m_shapes[static_cast<std::size_t>(list)]; }
    // The shape of a value of at most kShortEntry bytes as one number: its bytes with ASCII
    // letters as 'a' and digits as '9', so "US-1" and "aa-9" have the same; 0 for a longer one.
    static std::uint64_t ShapeKey(std::string_view value);

    // The list of the dictionary's words, which codes made by shortening words come from.
    static constexpr std::string_view kEverydayWords = "words";
    // Counts each list's Shapes::abbreviations from a list of words (one a line): the first
    // three and four letters of each word of letters longer than them, each once.
    void CountAbbreviations(std::string_view words);

    Match Lookup(std::string_view value) const;
    // The same for a caller that has folded the value already (folded is FoldCase of value),
    // so that a value and its words are folded once.
    Match Lookup(std::string_view value, std::string_view folded) const;
    // The folded bits only (words of a value).
    std::uint64_t LookupFolded(std::string_view value) const;
    // The folded bits of a key in small letters already.
    std::uint64_t FindFolded(std::string_view folded) const { return m_folded.Find(folded); }
    // Asks the memory for what Lookup (exact) or LookupFolded (exact false) of value reads.
    void Prefetch(std::string_view value, bool exact) const;

  private:
    int NewList(const std::string& name);
    void AddValue(int list, std::string_view value);
    void CountShape(int list, std::string_view value);

    std::vector<std::string> m_names;
    std::vector<std::size_t> m_entries;
    std::vector<Shapes> m_shapes;
    BitsTable m_exact;
    BitsTable m_folded;
};

}  // namespace tarnwick::kinds

#endif
