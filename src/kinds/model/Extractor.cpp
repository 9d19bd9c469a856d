// The extractor: a value's test results in one pass, from the counts of its bytes through the
// gates they open to the checks and the lists' lookups. It stays one file because those steps
// follow one another for every value and share its scratch and gates, on the path every value
// takes; the checks themselves (checks/) and the table of tests (ExtractorTables.cpp) have
// files of their own.
#include "kinds/model/Extractor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "kinds/base/Text.h"
#include "kinds/checks/Checks.h"

namespace tarnwick::kinds {

namespace {

// The built-in lists, in the order of their membership tests.
enum BuiltIn : std::size_t {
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

char Band(std::size_t n) {
    return n >= 3 ? '3' : static_cast<char>('0' + n);
}

char YesNo(bool yes) {
    return yes ? 'y' : 'n';
}

char ExactFolded(const KindLists::Match& match, int list) {
    if (list < 0) {
        return 'n';
    }
    const std::uint64_t bit = std::uint64_t{1} << list;
    return (match.exact & bit) != 0 ? 'y' : (match.folded & bit) != 0 ? 'f' : 'n';
}

// The same for the lists of a mask (a built-in list's bit, or none).
char ExactFoldedIn(const KindLists::Match& match, std::uint64_t mask) {
    return (match.exact & mask) != 0 ? 'y' : (match.folded & mask) != 0 ? 'f' : 'n';
}

// A word without the punctuation around it ("Hello," is "Hello").
std::string_view Bare(std::string_view word) {
    while (!word.empty() && !IsAsciiLetter(word.front()) && !IsNonAscii(word.front())) {
        word.remove_prefix(1);
    }
    while (!word.empty() && !IsAsciiLetter(word.back()) && !IsNonAscii(word.back())) {
        word.remove_suffix(1);
    }
    return word;
}

// Each byte as a blank, a byte a bare word keeps (an ASCII letter or any byte of a non-ASCII
// character) or another.
enum : unsigned char { kBetweenWords, kInWord, kKeptInWord };

constexpr std::array<unsigned char, 256> WordBytes() {
    std::array<unsigned char, 256> bytes{};
    for (int c = 0; c < 256; ++c) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
        bytes[static_cast<std::size_t>(c)] = blank ? kBetweenWords : kept ? kKeptInWord : kInWord;
    }
    return bytes;
}

constexpr std::array<unsigned char, 256> kWordByte = WordBytes();

// The bands of a value's length in characters: band b holds the lengths above the first b
// bounds, and every length above the last is in the last band.
constexpr std::size_t kLengthBounds[] = {1, 2, 3, 4, 6, 8, 12, 16, 24, 40, 80};
constexpr unsigned char kLengthBands = std::size(kLengthBounds);

constexpr std::array<unsigned char, 81> LengthBands() {
    std::array<unsigned char, 81> bands{};
    for (std::size_t length = 0; length < bands.size(); ++length) {
        unsigned char band = 0;
        while (band < kLengthBands && length > kLengthBounds[band]) {
            ++band;
        }
        bands[length] = band;
    }
    return bands;
}

constexpr std::array<unsigned char, 81> kLengthBand = LengthBands();

// The value's words split at blanks, each Bare, in one pass over the bytes: a word of
// punctuation or digits alone stays as an empty word.
void SplitBareWords(std::string_view value, std::vector<std::string_view>& words) {
    words.clear();
    const char* bytes = value.data();
    const std::size_t size = value.size();
    std::size_t i = 0;
    for (;;) {
        while (i < size && kWordByte[static_cast<unsigned char>(bytes[i])] == kBetweenWords) {
            ++i;
        }
        if (i == size) {
            return;
        }
        const std::size_t begin = i;
        while (i < size && kWordByte[static_cast<unsigned char>(bytes[i])] != kBetweenWords) {
            ++i;
        }
        // Then the punctuation at either end, if any, off.
        std::size_t first = begin;
        std::size_t end = i;
        while (first < end && kWordByte[static_cast<unsigned char>(bytes[first])] != kKeptInWord) {
            ++first;
        }
        while (end > first &&
               kWordByte[static_cast<unsigned char>(bytes[end - 1])] != kKeptInWord) {
            --end;
        }
        words.push_back(first == end ? std::string_view(bytes + i, 0)
                                     : std::string_view(bytes + first, end - first));
    }
}

}  // namespace

Extractor::Extractor(const KindLists& lists) : m_lists(lists), m_tests(BuiltInTests()) {
    for (const std::string& name : BuiltInLists()) {
        m_builtIn.push_back(lists.Find(name));
    }
    for (std::size_t builtIn = 0; builtIn < m_builtIn.size(); ++builtIn) {
        m_masks.push_back(ListBits({builtIn}));
    }
    m_wordLists = ListBits({kWords});
    m_nameLists = ListBits({kGivenNames, kFamilyNames});
    for (std::size_t list = 0; list < lists.Size(); ++list) {
        const std::vector<std::string>& names = BuiltInLists();
        if (std::find(names.begin(), names.end(), lists.Name(static_cast<int>(list))) ==
            names.end()) {
            m_extra.push_back(static_cast<int>(list));
            m_tests.push_back({ListTestLabel(lists.Name(static_cast<int>(list))), "yfn"});
        }
    }
}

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

// What one pass over a value counts: the shape tests are made of it, and it tells which check
// tests the value cannot pass, so that a value is scanned by the few checks it may pass.
struct Extractor::Facts {
    std::size_t bytes = 0;
    std::size_t codePoints = 0;
    std::size_t letters = 0;  // ASCII letters and the first bytes of non-ASCII characters
    std::size_t upper = 0;
    std::size_t lower = 0;
    std::size_t digits = 0;
    std::size_t hexLetters = 0;  // a to f in either case
    std::size_t dots = 0;
    std::size_t colons = 0;
    std::size_t hyphens = 0;
    std::size_t slashes = 0;
    bool at = false;
    bool underscore = false;
    bool plus = false;
    bool hash = false;
    bool comma = false;
    bool parens = false;
    bool other = false;  // punctuation of no test of its own
    bool nonAscii = false;
    bool notInHostNames = false;  // a blank or ASCII punctuation other than '.' and '-'

    static Facts Of(std::string_view value);
    std::size_t HexDigits() const { return digits + hexLetters; }
};

namespace {

// The classes of bytes that the facts of a value count.
enum ByteClass : unsigned char {
    kDigitByte,
    kHexUpper,  // A to F
    kOtherUpper,
    kHexLower,  // a to f
    kOtherLower,
    kLeadByte,  // the first byte of a non-ASCII character
    kContinuationByte,
    kDotByte,
    kColonByte,
    kHyphenByte,
    kSlashByte,
    kAtByte,
    kUnderscoreByte,
    kPlusByte,
    kHashByte,
    kCommaByte,
    kParenthesisByte,
    kBlankByte,
    kOtherByte,  // punctuation of no test of its own, and control characters
    kByteClasses
};

constexpr unsigned char PunctuationClass(int c) {
    switch (c) {
        case '.':
            return kDotByte;
        case ':':
            return kColonByte;
        case '-':
            return kHyphenByte;
        case '/':
            return kSlashByte;
        case '@':
            return kAtByte;
        case '_':
            return kUnderscoreByte;
        case '+':
            return kPlusByte;
        case '#':
            return kHashByte;
        case ',':
            return kCommaByte;
        case '(':
        case ')':
            return kParenthesisByte;
        case ' ':
        case '\t':
        case '\r':
        case '\n':
            return kBlankByte;
        default:
            return kOtherByte;
    }
}

constexpr std::array<unsigned char, 256> ByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c) {
        unsigned char byteClass = PunctuationClass(c);
        if (c >= '0' && c <= '9') {
            byteClass = kDigitByte;
        } else if (c >= 'A' && c <= 'Z') {
            byteClass = c <= 'F' ? kHexUpper : kOtherUpper;
        } else if (c >= 'a' && c <= 'z') {
            byteClass = c <= 'f' ? kHexLower : kOtherLower;
        } else if (c >= 0x80) {
            byteClass = (c & 0xC0) == 0x80 ? kContinuationByte : kLeadByte;
        }
        classes[static_cast<std::size_t>(c)] = byteClass;
    }
    return classes;
}

constexpr std::array<unsigned char, 256> kByteClass = ByteClasses();

}  // namespace

// One count per class of byte, without a branch per byte; the facts follow from the counts.
Extractor::Facts Extractor::Facts::Of(std::string_view value) {
    std::array<std::size_t, kByteClasses> counts{};
    for (char c : value) {
        ++counts[kByteClass[static_cast<unsigned char>(c)]];
    }
    Facts facts;
    facts.bytes = value.size();
    // Continuation bytes belong to the code point before them.
    facts.codePoints = value.size() - counts[kContinuationByte];
    facts.upper = counts[kHexUpper] + counts[kOtherUpper];
    facts.lower = counts[kHexLower] + counts[kOtherLower];
    facts.letters = facts.upper + facts.lower + counts[kLeadByte];
    facts.digits = counts[kDigitByte];
    facts.hexLetters = counts[kHexUpper] + counts[kHexLower];
    facts.dots = counts[kDotByte];
    facts.colons = counts[kColonByte];
    facts.hyphens = counts[kHyphenByte];
    facts.slashes = counts[kSlashByte];
    facts.at = counts[kAtByte] > 0;
    facts.underscore = counts[kUnderscoreByte] > 0;
    facts.plus = counts[kPlusByte] > 0;
    facts.hash = counts[kHashByte] > 0;
    facts.comma = counts[kCommaByte] > 0;
    facts.parens = counts[kParenthesisByte] > 0;
    facts.other = counts[kOtherByte] > 0;
    facts.nonAscii = counts[kLeadByte] + counts[kContinuationByte] > 0;
    facts.notInHostNames = value.size() != facts.letters + counts[kContinuationByte] +
                                               facts.digits + facts.dots + facts.hyphens;
    return facts;
}

// The check tests that a value may pass, and the shapes of two lists' codes. Each gate is a
// condition that every value a check accepts meets, whatever spellings of its kind the check
// takes (a hex colour with or without '#', a UUID with or without hyphens, a date and time with
// or without 'T' or separators): a closed gate gives the check's "no" without running it.
struct Extractor::Gates {
    explicit Gates(const Facts& f)
        // An address is a local part, '@' and a host.
        : email(f.at),
          // A scheme ends in "://".
          url(f.colons >= 1 && f.slashes >= 2),
          // Four dotted numbers and nothing else, in range or not.
          ipv4(f.dots == 3 && f.digits + 3 == f.bytes),
          // The shortest address, "::", has two colons, as has every other spelling.
          ipv6(f.colons >= 2),
          // Six bytes of two hex digits each, however they are joined.
          mac(f.HexDigits() >= 12),
          // 128 bits in 32 hex digits, however they are joined or wrapped.
          uuid(f.HexDigits() >= 32),
          // A digest is hex digits alone.
          hexDigest(f.bytes > 0 && f.HexDigits() == f.bytes),
          // The shortest colour has three hex digits.
          hexColour(f.HexDigits() >= 3),
          // Two letters of the country, two check digits and at least 11 more characters.
          iban(f.bytes >= 15 && f.letters >= 2 && f.digits >= 2),
          // A day of the month is written with digits whatever the month is written with; the
          // month is a number (digits and two separators, or eight digits alone) or a name of
          // at least three letters.
          date(f.digits >= 1 && f.bytes >= 6 &&
               (f.letters >= 3 || (f.letters == 0 && (f.dots + f.hyphens + f.slashes >= 2 ||
                                                      (f.bytes == 8 && f.digits == 8))))),
          // An hour is written with digits and a colon before its minutes.
          time(f.digits >= 1 && f.colons >= 1),
          // A date and a time, each with a digit of its own; the time has a colon unless both
          // are in the compact form of at least 13 characters.
          dateTime(f.digits >= 2 && (f.colons >= 1 || f.bytes >= 13)),
          // Digits with a sign and group separators: no letter.
          integer(f.digits >= 1 && f.letters == 0),
          // A number has a digit, before or after its point or in its exponent, and no letter
          // but the exponent's 'e'.
          decimal(f.digits >= 1 && f.letters <= 1),
          // A release is numbers joined by dots, or a number after an epoch and a colon.
          version(f.digits >= 1 && f.dots + f.colons >= 1),
          // A port number, '/' and the protocol.
          portProtocol(f.digits >= 1 && f.slashes >= 1),
          // A number of 7 to 15 digits.
          phone(f.digits >= 7),
          // A word of at most eight bytes: "true", "yes", "on", "t", "disabled", ...
          boolean(f.letters >= 1 && f.bytes <= 8),
          // Names of three to ten bytes ("wednesday."), at least three letters, no digit.
          dayOrMonth(f.letters >= 3 && f.digits == 0 && f.bytes <= 10),
          // Labels of letters, digits and hyphens, joined by dots.
          hostName(f.dots >= 1 && !f.notInHostNames),
          // The shape of a subdivision code that no list holds: a country's code, '-' and more.
          subdivisionShape(f.hyphens >= 1),
          // The shape of a media type that no list holds: a type, '/' and a subtype.
          mediaTypeShape(f.slashes >= 1) {}

    bool email, url, ipv4, ipv6, mac, uuid, hexDigest, hexColour, iban, date, time, dateTime,
        integer, decimal, version, portProtocol, phone, boolean, dayOrMonth, hostName,
        subdivisionShape, mediaTypeShape;
};

namespace {

// One per thread for the callers without a state of their own, so that threads share an
// extractor.
thread_local Extractor::Scratch t_scratch;

}  // namespace

void Extractor::Extract(std::string_view value, std::string& results) const {
    Extract(value, results, t_scratch);
}

void Extractor::Extract(std::string_view value, std::string& results, Scratch& scratch) const {
    value = TrimBlanks(value);
    SplitBareWords(value, scratch.words);
    // Grown only, so that a shorter value costs no call; its folded bytes are the first ones.
    if (scratch.folded.size() < value.size()) {
        scratch.folded.resize(value.size());
    }
    FoldCase(value, scratch.folded.data());
    const Facts facts = Facts::Of(value);
    // One character per test, written in place.
    if (results.size() != m_tests.size()) {
        results.resize(m_tests.size());
    }
    char* out = results.data();
    out = ExtractShape(value, facts, scratch, out);
    const Gates open(facts);
    out = ExtractFormats(value, open, scratch, out);
    ExtractMembership(value, open, scratch, out);
}

void Extractor::Prefetch(std::string_view value) const {
    m_lists.Prefetch(value, true);
    const std::size_t blank = value.find(' ');
    if (blank == std::string_view::npos) {
        return;  // a value of one word is looked up as its own word
    }
    std::size_t begin = 0;
    while (begin < value.size()) {
        std::size_t end = begin;
        while (end < value.size() && !IsBlank(value[end])) {
            ++end;
        }
        const std::string_view bare = Bare(value.substr(begin, end - begin));
        if (!bare.empty()) {
            m_lists.Prefetch(bare, false);
        }
        begin = end + 1;
    }
}

char* Extractor::ExtractShape(std::string_view value, const Facts& facts, Scratch& scratch,
                              char* out) const {
    const std::size_t length = facts.codePoints;
    *out++ =
        static_cast<char>('a' + (length < kLengthBand.size() ? kLengthBand[length] : kLengthBands));
    *out++ = facts.letters > 0 ? (facts.digits > 0 ? 'M' : 'L') : (facts.digits > 0 ? 'D' : 'N');

    bool title = !scratch.words.empty();
    for (std::string_view bare : scratch.words) {
        title = title && !bare.empty() && !IsLower(bare.front());
        for (std::size_t i = 1; i < bare.size() && title; ++i) {
            title = !IsUpper(bare[i]);
        }
    }
    // Sentence case: a capital first word, then words all in lower case ("Blue widget").
    bool sentence = scratch.words.size() >= 2 && !scratch.words.front().empty() &&
                    IsUpper(scratch.words.front().front());
    for (std::size_t w = 0; w < scratch.words.size() && sentence; ++w) {
        const std::string_view bare = scratch.words[w];
        for (std::size_t i = w == 0 ? 1 : 0; i < bare.size() && sentence; ++i) {
            sentence = !IsUpper(bare[i]);
        }
    }
    const std::size_t upper = facts.upper;
    const std::size_t lower = facts.lower;
    char letterCase = 'n';
    if (upper + lower > 0) {
        letterCase = lower == 0 ? 'u' : upper == 0 ? 'l' : title ? 't' : sentence ? 's' : 'm';
    }
    *out++ = letterCase;

    const std::size_t digits = facts.digits;
    const std::size_t characters = value.empty() ? 1 : length;
    *out++ = digits == 0                   ? 'n'
             : digits == characters        ? 'a'
             : digits * 3 < characters     ? 's'
             : digits * 3 < characters * 2 ? 'h'
                                           : 'm';
    const std::size_t words = scratch.words.size();
    *out++ = words <= 3   ? static_cast<char>('0' + std::max<std::size_t>(words, 1))
             : words <= 6 ? '4'
                          : '7';
    const char first = value.empty() ? ' ' : value.front();
    *out++ = IsUpper(first)                 ? 'u'
             : IsLower(first)               ? 'l'
             : IsDigit(first)               ? 'd'
             : first == '+' || first == '-' ? 's'
             : IsNonAscii(first)            ? 'n'
                                            : 'p';
    *out++ = Band(facts.dots);
    *out++ = Band(facts.colons);
    *out++ = Band(facts.hyphens);
    *out++ = Band(facts.slashes);
    out[0] = YesNo(facts.at);
    out[1] = YesNo(facts.underscore);
    out[2] = YesNo(facts.plus);
    out[3] = YesNo(facts.hash);
    out[4] = YesNo(facts.comma);
    out[5] = YesNo(facts.parens);
    out[6] = YesNo(facts.other);
    out[7] = YesNo(facts.nonAscii);
    out += 8;
    return out;
}

char* Extractor::ExtractFormats(std::string_view value, const Gates& open, Scratch& scratch,
                                char* out) const {
    *out++ = YesNo(open.email && IsEmail(value));
    *out++ = YesNo(open.url && IsUrl(value));
    *out++ = open.ipv4 ? Ipv4State(value) : 'n';
    *out++ = YesNo(open.ipv6 && IsIpv6(value));
    char digits[12];
    const std::string_view mac = open.mac ? MacDigits(value, digits) : std::string_view();
    *out++ = mac.empty()                                                          ? 'n'
             : (m_lists.LookupFolded(mac.substr(0, 6)) & Mask(kMacPrefixes)) != 0 ? 'y'
                                                                                  : 's';
    *out++ = YesNo(open.uuid && IsUuid(value));
    *out++ = open.hexDigest ? HexDigestState(value) : 'n';
    *out++ = YesNo(open.hexColour && IsHexColor(value));
    *out++ = open.iban ? IbanState(value) : 'n';
    *out++ = YesNo(open.date && IsDate(value));
    *out++ = YesNo(open.time && IsTime(value));
    *out++ = YesNo(open.dateTime && IsDateTime(value));
    *out++ = YesNo(open.integer && IsInteger(value));
    *out++ = YesNo(open.decimal && IsDecimal(value));
    *out++ = YesNo(open.version && IsVersion(value));
    *out++ = YesNo(open.portProtocol && IsPortProtocol(value));
    *out++ = open.phone ? PhoneState(value) : 'n';
    *out++ = YesNo(open.boolean && IsBooleanWord(value));
    *out++ = YesNo(open.dayOrMonth && IsDayOrMonthName(value));
    *out++ = open.hostName ? DomainState(value, scratch) : 'n';
    return out;
}

std::uint64_t Extractor::ListBits(std::initializer_list<std::size_t> builtIns) const {
    std::uint64_t bits = 0;
    for (std::size_t builtIn : builtIns) {
        bits |= Bit(builtIn) >= 0 ? std::uint64_t{1} << Bit(builtIn) : 0;
    }
    return bits;
}

char Extractor::DomainState(std::string_view value, Scratch& scratch) const {
    if (!IsHostName(value)) {
        return 'n';
    }
    if (value.back() == '.') {
        value.remove_suffix(1);
    }
    const std::string_view folded = std::string_view(scratch.folded).substr(0, value.size());
    // Some suffix of whole labels, or its parent under a wildcard rule, is a public suffix
    // with at least one label before it.
    for (std::size_t dot = value.find('.'); dot != std::string_view::npos;
         dot = value.find('.', dot + 1)) {
        const std::string_view suffix = value.substr(dot + 1);
        if ((m_lists.FindFolded(folded.substr(dot + 1)) & Mask(kPublicSuffixes)) != 0) {
            return 'y';
        }
        const std::size_t parent = suffix.find('.');
        if (parent != std::string_view::npos) {
            scratch.text = "*";
            scratch.text.append(suffix.substr(parent));
            if ((m_lists.LookupFolded(scratch.text) & Mask(kPublicSuffixes)) != 0) {
                return 'y';
            }
        }
    }
    return 's';
}

char Extractor::SubdivisionState(std::string_view value, const KindLists::Match& match,
                                 bool mayBeShaped) const {
    const char listed = ExactFoldedIn(match, Mask(kSubdivisionCodes));
    if (listed != 'n' || !mayBeShaped) {
        return listed;
    }
    const std::size_t dash = value.find('-');
    if (dash != 2 || value.size() < 4 || value.size() > 6) {
        return 'n';
    }
    for (char c : value.substr(3)) {
        if (!IsAsciiLetter(c) && !IsDigit(c)) {
            return 'n';
        }
    }
    return ExactFoldedIn(m_lists.Lookup(value.substr(0, 2)), Mask(kCountryAlpha2)) == 'y' ? 's'
                                                                                          : 'n';
}

char Extractor::MediaTypeState(std::string_view value, const KindLists::Match& match,
                               Scratch& scratch, bool mayBeShaped) const {
    const char listed = ExactFoldedIn(match, Mask(kMediaTypes));
    if (listed != 'n' || !mayBeShaped) {
        return listed;
    }
    const std::size_t slash = value.find('/');
    if (slash == std::string_view::npos || slash + 1 == value.size() ||
        value.find_first_of(" /", slash + 1) != std::string_view::npos) {
        return 'n';
    }
    static constexpr std::string_view kTypes[] = {
        "application", "audio", "font", "image", "message", "model", "multipart", "text", "video"};
    const std::string_view folded = std::string_view(scratch.folded).substr(0, slash);
    for (std::string_view type : kTypes) {
        if (folded == type) {
            return 's';
        }
    }
    return 'n';
}

void Extractor::WordShares(const Scratch& scratch, char* out) const {
    const std::uint64_t words = m_wordLists;
    const std::uint64_t names = m_nameLists;
    std::size_t total = 0;
    std::size_t knownWords = 0;
    std::size_t knownNames = 0;
    for (std::uint64_t bits : scratch.wordBits) {
        if (bits != kNoWord) {
            ++total;
            knownWords += (bits & words) != 0 ? 1 : 0;
            knownNames += (bits & names) != 0 ? 1 : 0;
        }
    }
    const auto share = [total](std::size_t known) {
        if (total == 0 || known == 0) {
            return 'n';
        }
        return known == total ? 'a' : known * 2 >= total ? 'm' : 's';
    };
    out[0] = share(knownWords);
    out[1] = share(knownNames);
}

// The lists of each word, each word looked up once; a value of one word is its own word.
void Extractor::LookUpWords(std::string_view value, const KindLists::Match& match,
                            Scratch& scratch) const {
    scratch.wordBits.clear();
    const std::string_view folded = scratch.folded;
    for (std::string_view bare : scratch.words) {
        // A word is a piece of the value, so its folded bytes are the same piece of folded.
        scratch.wordBits.push_back(
            bare.empty() ? kNoWord
            : bare == value
                ? match.folded
                : m_lists.FindFolded(folded.substr(
                      static_cast<std::size_t>(bare.data() - value.data()), bare.size())));
    }
}

char* Extractor::ExtractMembership(std::string_view value, const Gates& open, Scratch& scratch,
                                   char* out) const {
    const KindLists::Match match =
        m_lists.Lookup(value, std::string_view(scratch.folded).substr(0, value.size()));
    // Most values are in no list in any case (and so in none as spelt): "n" for each list.
    const bool listed = match.folded != 0;
    *out++ = SubdivisionState(value, match, open.subdivisionShape);
    if (listed) {
        *out++ = ExactFoldedIn(match, Mask(kCountryNames));
        *out++ = ExactFoldedIn(match, Mask(kCountryAlpha2));
        *out++ = ExactFoldedIn(match, Mask(kCountryAlpha3));
        *out++ = YesNo((match.exact & Mask(kCountryNumeric)) != 0);
        *out++ = ExactFoldedIn(match, Mask(kCurrencyCodes));
        *out++ = ExactFoldedIn(match, Mask(kLanguageAlpha2));
        *out++ = ExactFoldedIn(match, Mask(kLanguageAlpha3));
        *out++ = ExactFoldedIn(match, Mask(kScriptCodes));
        *out++ = ExactFoldedIn(match, Mask(kTimeZones));
    } else {
        std::memset(out, 'n', 9);
        out += 9;
    }
    *out++ = MediaTypeState(value, match, scratch, open.mediaTypeShape);
    *out++ = listed ? ExactFoldedIn(match, Mask(kCities)) : 'n';
    LookUpWords(value, match, scratch);
    const bool named = !scratch.wordBits.empty();
    *out++ = YesNo(named && scratch.wordBits.front() != kNoWord &&
                   (scratch.wordBits.front() & Mask(kGivenNames)) != 0);
    *out++ = YesNo(named && scratch.wordBits.back() != kNoWord &&
                   (scratch.wordBits.back() & Mask(kFamilyNames)) != 0);
    WordShares(scratch, out);
    out += 2;
    const char last = value.empty() ? ' ' : value.back();
    *out++ = YesNo(scratch.words.size() >= 2 && (last == '.' || last == '!' || last == '?'));
    for (int list : m_extra) {
        *out++ = listed ? ExactFolded(match, list) : 'n';
    }
    return out;
}

}  // namespace tarnwick::kinds
