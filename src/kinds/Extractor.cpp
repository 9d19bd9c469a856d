/*
 * Turns one value into a string of one-character answers, one per test, so that a value can be
 * described by position alone. Extract trims the value and splits it into words, then appends the
 * answers on shape, on formats and on list membership, in that order; the constructor puts the
 * tests of additional lists last, as the membership step does with their answers. Answers carry no
 * label, so an append that is added, skipped or moved shifts the meaning of those after it. The
 * const methods write to shared scratch members (the words, their list bits, a string), so one
 * extractor must not serve two threads at once.
 */
#include "kinds/Extractor.h"

#include <algorithm>
#include <iterator>

#include "kinds/Checks.h"
#include "kinds/Text.h"

namespace tarnwick::kinds {

namespace {

// The built-in lists, in the order of their membership tests.
enum BuiltIn : std::size_t {
    // Bit() turns these into list numbers; a negative number means that the list is absent, and
    // the helpers below then answer no.
    kCountryNames,
    kCountryAlpha2,
    kCountryAlpha3,
    kCountryNumeric,
    kSubdivisionCodes,
    kCurrencyCodes,
    kLanguageAlpha2,
    kLanguageAlpha3,
    kScriptCodes,
    kTimeZones,
    kMediaTypes,
    kPublicSuffixes,
    kMacPrefixes,
    kCities,
    kGivenNames,
    kFamilyNames,
    kWords,
    kBuiltInCount
};

// Counts of three and more share one state: 2 gives '2', 3 and 17 both give '3'.
char Band(std::size_t n) {
    return n >= 3 ? '3' : static_cast<char>('0' + n);
}

char YesNo(bool yes) {
    return yes ? 'y' : 'n';
}

// An exact match wins over one that holds only after case folding. The test for a negative list
// comes first because shifting by a negative count is undefined; a list number must also stay
// below 64, the width of the masks.
char ExactFolded(const KindLists::Match& match, int list) {
    if (list < 0) {
        return 'n';
    }
    const std::uint64_t bit = std::uint64_t{1} << list;
    return (match.exact & bit) != 0 ? 'y' : (match.folded & bit) != 0 ? 'f' : 'n';
}

bool Holds(std::uint64_t bits, int list) {
    return list >= 0 && (bits & (std::uint64_t{1} << list)) != 0;
}

// A word without the punctuation around it ("Hello," is "Hello").
std::string_view Bare(std::string_view word) {
    // Digits go as well as punctuation, so "B2" becomes "B" and "42" becomes empty. Non-ASCII
    // bytes stay, which keeps accented letters at the edges whole.
    while (!word.empty() && !IsAsciiLetter(word.front()) && !IsNonAscii(word.front())) {
        word.remove_prefix(1);
    }
    while (!word.empty() && !IsAsciiLetter(word.back()) && !IsNonAscii(word.back())) {
        word.remove_suffix(1);
    }
    return word;
}

}  // namespace

Extractor::Extractor(const KindLists& lists) : m_lists(lists), m_tests(BuiltInTests()) {
    for (const std::string& name : BuiltInLists()) {
        m_builtIn.push_back(lists.Find(name));
    }
    for (std::size_t list = 0; list < lists.Size(); ++list) {
        const std::vector<std::string>& names = BuiltInLists();
        if (std::find(names.begin(), names.end(), lists.Name(static_cast<int>(list))) ==
            names.end()) {
            // Both vectors grow together: the last loop of ExtractMembership walks m_extra and so
            // answers these tests in the order they are added here. The states are the three
            // characters ExactFolded can return.
            m_extra.push_back(static_cast<int>(list));
            m_tests.push_back({ListTestLabel(lists.Name(static_cast<int>(list))), "yfn"});
        }
    }
}

// Gives one line per test, numbered from 1 in the order of m_tests; an additional list's line ends
// in "y, f, n".
std::string Extractor::DefinitionLines() const {
    std::string lines;
    for (std::size_t t = 0; t < m_tests.size(); ++t) {
        lines += "T" + std::to_string(t + 1) + " = \"" + m_tests[t].label + "\" ";
        for (std::size_t s = 0; s < m_tests[t].states.size(); ++s) {
            lines += s == 0 ? "" : ", ";
            lines += m_tests[t].states[s];
        }
        lines += "\n";
    }
    return lines;
}

void Extractor::Extract(std::string_view value, std::string& results) const {
    value = TrimBlanks(value);
    results.clear();
    // Has to precede the shape and membership steps, which both read m_words and would otherwise
    // see the words of the previous value.
    SplitWords(value, m_words);
    ExtractShape(value, results);
    ExtractFormats(value, results);
    ExtractMembership(value, results);
}

void Extractor::ExtractShape(std::string_view value, std::string& results) const {
    std::size_t letters = 0, digits = 0, upper = 0, lower = 0;
    std::size_t dots = 0, colons = 0, hyphens = 0, slashes = 0;
    bool at = false, underscore = false, plus = false, hash = false, comma = false;
    bool parens = false, other = false, nonAscii = false;
    for (char c : value) {
        if (IsDigit(c)) {
            ++digits;
        } else if (IsAsciiLetter(c)) {
            ++letters;
            ++(IsUpper(c) ? upper : lower);
        } else if (IsNonAscii(c)) {
            nonAscii = true;
            // Counts a UTF-8 character once, by skipping its continuation bytes: the two bytes of
            // "é" add one letter. Upper and lower stay untouched, so the letter case below rests
            // on ASCII letters only.
            letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        } else {
            switch (c) {
                case '.':
                    ++dots;
                    break;
                case ':':
                    ++colons;
                    break;
                case '-':
                    ++hyphens;
                    break;
                case '/':
                    ++slashes;
                    break;
                case '@':
                    at = true;
                    break;
                case '_':
                    underscore = true;
                    break;
                case '+':
                    plus = true;
                    break;
                case '#':
                    hash = true;
                    break;
                case ',':
                    comma = true;
                    break;
                case '(':
                case ')':
                    parens = true;
                    break;
                default:
                    other = other || !IsBlank(c);
                    break;
            }
        }
    }
    const std::size_t length = CodePoints(value);
    // Each entry is the longest length of its band, in code points. Length 5 passes 1, 2, 3 and 4
    // but not 6, so band 4 gives 'e'; an empty value gives 'a' and anything over 80 gives 'l'.
    static constexpr std::size_t kBands[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 40, 80};
    std::size_t band = 0;
    while (band < std::size(kBands) && length > kBands[band]) {
        ++band;
    }
    results += static_cast<char>('a' + band);
    results += letters > 0 ? (digits > 0 ? 'M' : 'L') : (digits > 0 ? 'D' : 'N');

    // Title case needs every word to hold a letter, not start in lower case and have no capital
    // further on. "New York" qualifies; "McDonald" fails on its inner capital and "Widget 42" on
    // its second word, which is empty once bare.
    bool title = !m_words.empty();
    for (std::string_view word : m_words) {
        const std::string_view bare = Bare(word);
        title = title && !bare.empty() && !IsLower(bare.front());
        for (std::size_t i = 1; i < bare.size() && title; ++i) {
            title = !IsUpper(bare[i]);
        }
    }
    // Sentence case: a capital first word, then words all in lower case ("Blue widget").
    bool sentence = m_words.size() >= 2 && !Bare(m_words.front()).empty() &&
                    IsUpper(Bare(m_words.front()).front());
    // Only the first word's first letter is exempt from the ban on capitals. Words without letters
    // pass, so "Widget 42" is sentence case though it is not title case.
    for (std::size_t w = 0; w < m_words.size() && sentence; ++w) {
        const std::string_view bare = Bare(m_words[w]);
        for (std::size_t i = w == 0 ? 1 : 0; i < bare.size() && sentence; ++i) {
            sentence = !IsUpper(bare[i]);
        }
    }
    char letterCase = 'n';
    if (upper + lower > 0) {
        // The order decides overlaps: a lone "A" also fits title case but is reported as 'u'.
        letterCase = lower == 0 ? 'u' : upper == 0 ? 'l' : title ? 't' : sentence ? 's' : 'm';
    }
    results += letterCase;

    const std::size_t characters = value.empty() ? 1 : length;
    // Compares the share of digits with one third and two thirds in whole numbers. Of 8
    // characters, 2 digits give 's' (6 < 8), 3 give 'h' (9 < 16) and 6 give 'm' (18 is not below
    // 16).
    results += digits == 0                   ? 'n'
               : digits == characters        ? 'a'
               : digits * 3 < characters     ? 's'
               : digits * 3 < characters * 2 ? 'h'
                                             : 'm';
    const std::size_t words = m_words.size();
    // No words at all counts as one; 4 to 6 words share '4', and 7 or more give '7'.
    results += words <= 3   ? static_cast<char>('0' + std::max<std::size_t>(words, 1))
               : words <= 6 ? '4'
                            : '7';
    // The blank stands in for the missing first character of an empty value, which ends up as 'p'.
    const char first = value.empty() ? ' ' : value.front();
    results += IsUpper(first)                 ? 'u'
               : IsLower(first)               ? 'l'
               : IsDigit(first)               ? 'd'
               : first == '+' || first == '-' ? 's'
               : IsNonAscii(first)            ? 'n'
                                              : 'p';
    results += Band(dots);
    results += Band(colons);
    results += Band(hyphens);
    results += Band(slashes);
    for (bool present : {at, underscore, plus, hash, comma, parens, other, nonAscii}) {
        results += YesNo(present);
    }
}

// Every check runs whatever the earlier ones answered, so a value may fit several formats and each
// still fills its own place.
void Extractor::ExtractFormats(std::string_view value, std::string& results) const {
    results += YesNo(IsEmail(value));
    results += YesNo(IsUrl(value));
    results += Ipv4State(value);
    results += YesNo(IsIpv6(value));
    char digits[12];
    const std::string_view mac = MacDigits(value, digits);
    // 's' is an address in MAC form whose first six digits are not in the prefix list.
    results += mac.empty()                                                        ? 'n'
               : Holds(m_lists.LookupFolded(mac.substr(0, 6)), Bit(kMacPrefixes)) ? 'y'
                                                                                  : 's';
    results += YesNo(IsUuid(value));
    results += HexDigestState(value);
    results += YesNo(IsHexColor(value));
    results += IbanState(value);
    results += YesNo(IsDate(value));
    results += YesNo(IsTime(value));
    results += YesNo(IsDateTime(value));
    results += YesNo(IsInteger(value));
    results += YesNo(IsDecimal(value));
    results += YesNo(IsVersion(value));
    results += YesNo(IsPortProtocol(value));
    results += PhoneState(value);
    results += YesNo(IsBooleanWord(value));
    results += YesNo(IsDayOrMonthName(value));
    results += DomainState(value);
}

std::uint64_t Extractor::ListBits(std::initializer_list<std::size_t> builtIns) const {
    std::uint64_t bits = 0;
    for (std::size_t builtIn : builtIns) {
        // An absent list adds no bit; if none is present the mask is 0 and WordShare answers 'n'.
        bits |= Bit(builtIn) >= 0 ? std::uint64_t{1} << Bit(builtIn) : 0;
    }
    return bits;
}

// 'y' is a host name under a listed public suffix, 's' a host name without one, such as a single
// label. For "shop.example.co.uk" the loop tries "example.co.uk", "co.uk" and "uk"; starting after
// the first dot ensures a label before the suffix.
char Extractor::DomainState(std::string_view value) const {
    if (!IsHostName(value)) {
        return 'n';
    }
    if (value.back() == '.') {
        value.remove_suffix(1);
    }
    // Some suffix of whole labels, or its parent under a wildcard rule, is a public suffix
    // with at least one label before it.
    for (std::size_t dot = value.find('.'); dot != std::string_view::npos;
         dot = value.find('.', dot + 1)) {
        const std::string_view suffix = value.substr(dot + 1);
        if (Holds(m_lists.LookupFolded(suffix), Bit(kPublicSuffixes))) {
            return 'y';
        }
        const std::size_t parent = suffix.find('.');
        if (parent != std::string_view::npos) {
            // Replaces the suffix's first label by the wildcard: "foo.ck" is looked up as "*.ck".
            m_scratch = "*";
            m_scratch.append(suffix.substr(parent));
            if (Holds(m_lists.LookupFolded(m_scratch), Bit(kPublicSuffixes))) {
                return 'y';
            }
        }
    }
    return 's';
}

// A code that is not listed still gets 's' when it has the right form: a country code matched in
// its exact case, a hyphen, then one to three ASCII letters or digits.
char Extractor::SubdivisionState(std::string_view value, const KindLists::Match& match) const {
    const char listed = ExactFolded(match, Bit(kSubdivisionCodes));
    if (listed != 'n') {
        return listed;
    }
    const std::size_t dash = value.find('-');
    // A value without a hyphen leaves here too, since npos is not 2.
    if (dash != 2 || value.size() < 4 || value.size() > 6) {
        return 'n';
    }
    for (char c : value.substr(3)) {
        if (!IsAsciiLetter(c) && !IsDigit(c)) {
            return 'n';
        }
    }
    return ExactFolded(m_lists.Lookup(value.substr(0, 2)), Bit(kCountryAlpha2)) == 'y' ? 's' : 'n';
}

char Extractor::MediaTypeState(std::string_view value, const KindLists::Match& match) const {
    const char listed = ExactFolded(match, Bit(kMediaTypes));
    if (listed != 'n') {
        return listed;
    }
    const std::size_t slash = value.find('/');
    // The subtype must be non-empty and hold neither a blank nor a second slash.
    if (slash == std::string_view::npos || slash + 1 == value.size() ||
        value.find_first_of(" /", slash + 1) != std::string_view::npos) {
        return 'n';
    }
    // Folding lets "Image/x-foo" pass as an unlisted subtype of a known type, which gives 's'.
    FoldCase(value.substr(0, slash), m_scratch);
    for (std::string_view type : {"application", "audio", "font", "image", "message", "model",
                                  "multipart", "text", "video"}) {
        if (m_scratch == type) {
            return 's';
        }
    }
    return 'n';
}

// Words without letters count neither as known nor in the total. With "Anna 42 Blorp" and only
// "Anna" listed, 1 of 2 is known, which gives 'm'; 1 of 3 would give 's'.
char Extractor::WordShare(std::uint64_t lists) const {
    std::size_t total = 0;
    std::size_t known = 0;
    for (std::uint64_t bits : m_wordBits) {
        if (bits != kNoWord) {
            ++total;
            known += (bits & lists) != 0 ? 1 : 0;
        }
    }
    if (total == 0 || known == 0) {
        return 'n';
    }
    return known == total ? 'a' : known * 2 >= total ? 'm' : 's';
}

// The lists of each word, each word looked up once; a value of one word is its own word.
void Extractor::LookUpWords(std::string_view value, const KindLists::Match& match) const {
    m_wordBits.clear();
    for (std::string_view word : m_words) {
        const std::string_view bare = Bare(word);
        // Pushes one entry per word, even for a word without letters, so that front and back stay
        // the first and last word. A word equal to the whole value reuses the lookup already made.
        m_wordBits.push_back(bare.empty()    ? kNoWord
                             : bare == value ? match.folded
                                             : m_lists.LookupFolded(bare));
    }
}

// A single lookup of the value yields the bits of all lists, which the tests then only read.
void Extractor::ExtractMembership(std::string_view value, std::string& results) const {
    const KindLists::Match match = m_lists.Lookup(value);
    results += SubdivisionState(value, match);
    results += ExactFolded(match, Bit(kCountryNames));
    results += ExactFolded(match, Bit(kCountryAlpha2));
    results += ExactFolded(match, Bit(kCountryAlpha3));
    results += YesNo(Holds(match.exact, Bit(kCountryNumeric)));
    results += ExactFolded(match, Bit(kCurrencyCodes));
    results += ExactFolded(match, Bit(kLanguageAlpha2));
    results += ExactFolded(match, Bit(kLanguageAlpha3));
    results += ExactFolded(match, Bit(kScriptCodes));
    results += ExactFolded(match, Bit(kTimeZones));
    results += MediaTypeState(value, match);
    results += ExactFolded(match, Bit(kCities));
    LookUpWords(value, match);
    const bool named = !m_wordBits.empty();
    // kNoWord is a marker, not a set of lists, so it is ruled out before its bits are read.
    results += YesNo(named && m_wordBits.front() != kNoWord &&
                     Holds(m_wordBits.front(), Bit(kGivenNames)));
    results +=
        YesNo(named && m_wordBits.back() != kNoWord && Holds(m_wordBits.back(), Bit(kFamilyNames)));
    results += WordShare(ListBits({kWords}));
    results += WordShare(ListBits({kGivenNames, kFamilyNames}));
    const char last = value.empty() ? ' ' : value.back();
    // Closing punctuation counts only after at least two words, so "Inc." alone gives 'n'.
    results += YesNo(m_words.size() >= 2 && (last == '.' || last == '!' || last == '?'));
    for (int list : m_extra) {
        results += ExactFolded(match, list);
    }
}

}  // namespace tarnwick::kinds
