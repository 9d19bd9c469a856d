// Turns a value into the test-result string of the kinds network: shape tests, check tests
// of the format kinds and membership tests against the lists, one character each.
#ifndef TARNWICK_KINDS_EXTRACTOR_H
#define TARNWICK_KINDS_EXTRACTOR_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "kinds/model/KindLists.h"

namespace tarnwick::kinds {

class Extractor {
  public:
    struct Test {
        std::string label;   // what it looks at, as the definition names it
        std::string states;  // its states, one character each
    };

    // A kind that a value can only have when one of its tests is in one of these states: a
    // value that fails a kind's check or is in none of its lists is never of that kind.
    struct Requirement {
        std::string kind;
        std::string test;    // the test's label
        std::string states;  // the states that allow the kind
    };
    static const std::vector<Requirement>& Requirements();

    // The lists of the built-in membership tests, by name; a model's other lists each get a
    // membership test of their own after the built-in tests.
    static const std::vector<std::string>& BuiltInLists();
    // The label of the membership test of a model's own list.
    static std::string ListTestLabel(const std::string& list);

    // The lists stay owned by the caller and must outlive the extractor.
    explicit Extractor(const KindLists& lists);

    const std::vector<Test>& Tests() const { return m_tests; }
    // What extracting one value works with beside the extractor, one per thread: its words,
    // each without the punctuation around it (empty for a word of punctuation only), their
    // lists (kNoWord for a word of punctuation only), and a text to build keys in.
    struct Scratch {
        std::vector<std::string_view> words;
        std::vector<std::uint64_t> wordBits;
        std::string text;
        // The trimmed value with ASCII case folded, once, in its first bytes: its words'
        // folded keys lie in it.
        std::string folded;
    };

    // The test-result string of a value (trimmed of blanks first), one character per test,
    // with the caller's scratch (a classification's state owns one) or the thread's.
    void Extract(std::string_view value, std::string& results, Scratch& scratch) const;
    void Extract(std::string_view value, std::string& results) const;
    // Asks the memory for the lists' entries that Extract of a trimmed value looks up first
    // (the value's and its words'), for a caller that knows its next value early.
    void Prefetch(std::string_view value) const;
    // The network definition's test lines: "T1 = \"label\" a, b" for every test.
    std::string DefinitionLines() const;

  private:
    // The shape, check and built-in membership tests, in the order of a test-result string.
    static const std::vector<Test>& BuiltInTests();
    // What one pass over a value counts, and the checks that it leaves possible.
    struct Facts;
    struct Gates;
    // Each writes its tests' results at out and returns the place after them.
    char* ExtractShape(std::string_view value, const Facts& facts, Scratch& scratch,
                       char* out) const;
    char* ExtractFormats(std::string_view value, const Gates& open, Scratch& scratch,
                         char* out) const;
    char* ExtractMembership(std::string_view value, const Gates& open, Scratch& scratch,
                            char* out) const;
    char DomainState(std::string_view value, Scratch& scratch) const;
    // Listed, or else shaped like one when mayBeShaped (its gate is open).
    char SubdivisionState(std::string_view value, const KindLists::Match& match,
                          bool mayBeShaped) const;
    char MediaTypeState(std::string_view value, const KindLists::Match& match, Scratch& scratch,
                        bool mayBeShaped) const;
    // The shares of the words (without punctuation) in the lists of words and in those of
    // names, in one pass.
    void WordShares(const Scratch& scratch, char* out) const;
    void LookUpWords(std::string_view value, const KindLists::Match& match, Scratch& scratch) const;
    std::uint64_t ListBits(std::initializer_list<std::size_t> builtIns) const;
    int Bit(std::size_t builtIn) const { return m_builtIn[builtIn]; }
    // A built-in list's bit as a mask, 0 when the model has no such list.
    std::uint64_t Mask(std::size_t builtIn) const { return m_masks[builtIn]; }

    const KindLists& m_lists;
    std::vector<Test> m_tests;
    // The list index of each built-in list (-1 when the model has none), and the user lists.
    std::vector<int> m_builtIn;
    std::vector<int> m_extra;
    std::vector<std::uint64_t> m_masks;
    // The bits of the lists of words and of names, which every value's words are counted in.
    std::uint64_t m_wordLists = 0;
    std::uint64_t m_nameLists = 0;
    static constexpr std::uint64_t kNoWord = ~std::uint64_t{0};
};

}  // namespace tarnwick::kinds

#endif
