// The tables of the extractor: its built-in tests in the order of a test-result string, the
// requirements of the kinds that have a check or a list, and the built-in lists.
#include "kinds/model/Extractor.h"

namespace tarnwick::kinds {

// A test's place in this table is the place of its character in a test-result string: the e-mail
// test, 19th here, is answered by results[18]. KindModel's constructor compares these labels with
// the manifest's in order, so renaming, moving or adding one makes it refuse a manifest that has
// the old ones. A test named in Requirements needs 'n' among its states, because
// KindModel::AllowStates starts from 'n' for all of those and corrects only the rest.
const std::vector<Extractor::Test>& Extractor::BuiltInTests() {
    // Built once, on the first call, and kept until the program ends, so callers may hold on to
    // the reference.
    static const std::vector<Extractor::Test> tests = {
        {"length in characters", "abcdefghijkl"},
        {"letters and digits", "LDMN"},
        {"letter case (upper, lower, title, sentence, mixed)", "ultsmn"},
        {"share of digits", "nshma"},
        {"number of words", "12347"},
        {"first character", "uldspn"},
        {"dots", "0123"},
        {"colons", "0123"},
        {"hyphens", "0123"},
        {"slashes", "0123"},
        {"has @", "yn"},
        {"has _", "yn"},
        {"has +", "yn"},
        {"has #", "yn"},
        {"has a comma", "yn"},
        {"has parentheses", "yn"},
        {"has other punctuation", "yn"},
        {"has non-ASCII characters", "yn"},
        {"e-mail address", "yn"},
        {"URL with a scheme", "yn"},
        {"IPv4 address", "ysn"},
        {"IPv6 address", "yn"},
        {"MAC address (known vendor, other)", "ysn"},
        {"UUID layout", "yn"},
        {"hex digest length (MD5, SHA-1, SHA-256, other)", "msxon"},
        {"hex colour", "yn"},
        {"IBAN (check holds, fails)", "ysn"},
        {"calendar date", "yn"},
        {"time of day", "yn"},
        {"date and time", "yn"},
        {"whole number", "yn"},
        {"decimal number", "yn"},
        {"software version", "yn"},
        {"port and protocol", "yn"},
        {"phone number (punctuated, bare digits)", "ydn"},
        {"true/false word", "yn"},
        {"name or abbreviation of a weekday or month", "yn"},
        {"host name (public suffix, other)", "ysn"},
        {"in the list of ISO 3166-2 codes (exact, any case, shape)", "yfsn"},
        {"in the list of country names", "yfn"},
        {"in the list of ISO 3166-1 alpha-2 codes", "yfn"},
        {"in the list of ISO 3166-1 alpha-3 codes", "yfn"},
        {"in the list of ISO 3166-1 numeric codes", "yn"},
        {"in the list of ISO 4217 codes", "yfn"},
        {"in the list of ISO 639-1 codes", "yfn"},
        {"in the list of ISO 639-2/639-3 codes", "yfn"},
        {"in the list of ISO 15924 codes", "yfn"},
        {"in the list of IANA time zones", "yfn"},
        {"in the list of media types (exact, any case, shape)", "yfsn"},
        {"in the list of cities", "yfn"},
        {"first word in the list of given names", "yn"},
        {"last word in the list of family names", "yn"},
        {"share of words in the English word list", "amsn"},
        {"share of words in the lists of given and family names", "amsn"},
        {"ends like a sentence", "yn"},
    };
    return tests;
}

// KindModel::MapRequirements finds the test of a row by its whole label, so a label that differs
// from BuiltInTests in one character throws as soon as a model has the kind. Rows of kinds that
// the model lacks are skipped. Keep to one row a kind, as a kind's state holds a single test
// index.
const std::vector<Extractor::Requirement>& Extractor::Requirements() {
    // The states left out count as much as those given: a hex digest of another length answers
    // 'o', which "msx" lacks, so it is never a "hash", while a code listed only in another case
    // answers 'f' and may still be a "country-alpha2".
    static const std::vector<Requirement> requirements = {
        {"email", "e-mail address", "y"},
        {"url", "URL with a scheme", "y"},
        {"ipv4", "IPv4 address", "y"},
        {"ipv6", "IPv6 address", "y"},
        {"mac-address", "MAC address (known vendor, other)", "ys"},
        {"uuid", "UUID layout", "y"},
        {"hash", "hex digest length (MD5, SHA-1, SHA-256, other)", "msx"},
        {"hex-color", "hex colour", "y"},
        {"iban", "IBAN (check holds, fails)", "y"},
        {"date", "calendar date", "y"},
        {"time", "time of day", "y"},
        {"datetime", "date and time", "y"},
        {"integer", "whole number", "y"},
        {"decimal", "decimal number", "y"},
        {"version", "software version", "y"},
        {"port-protocol", "port and protocol", "y"},
        {"phone-number", "phone number (punctuated, bare digits)", "yd"},
        {"boolean", "true/false word", "y"},
        {"domain-name", "host name (public suffix, other)", "y"},
        {"subdivision-code", "in the list of ISO 3166-2 codes (exact, any case, shape)", "yfs"},
        {"country-name", "in the list of country names", "yf"},
        {"country-alpha2", "in the list of ISO 3166-1 alpha-2 codes", "yf"},
        {"country-alpha3", "in the list of ISO 3166-1 alpha-3 codes", "yf"},
        {"country-numeric", "in the list of ISO 3166-1 numeric codes", "y"},
        {"currency-code", "in the list of ISO 4217 codes", "yf"},
        {"language-alpha2", "in the list of ISO 639-1 codes", "yf"},
        {"language-alpha3", "in the list of ISO 639-2/639-3 codes", "yf"},
        {"script-code", "in the list of ISO 15924 codes", "yf"},
        {"time-zone", "in the list of IANA time zones", "yf"},
        {"mime-type", "in the list of media types (exact, any case, shape)", "yfs"},
    };
    return requirements;
}

// A list named "colours" gives "in the list colours". This has to be the very label that the
// list's test carries, since MapRequirements searches the tests for it and throws when none
// matches.
std::string Extractor::ListTestLabel(const std::string& list) {
    return "in the list " + list;
}

// Names here are exempt from the closed-set rule, by which MapRequirements lets only values in a
// model's own list be of the kind named like that list. "cities" and "words" stand here and have
// no row in Requirements, so a value outside them loses no kind by it.
const std::vector<std::string>& Extractor::BuiltInLists() {
    static const std::vector<std::string> names = {"country-names",
                                                   "country-alpha2",
                                                   "country-alpha3",
                                                   "country-numeric",
                                                   "subdivision-codes",
                                                   "currency-codes",
                                                   "language-alpha2",
                                                   "language-alpha3",
                                                   "script-codes",
                                                   "time-zones",
                                                   "media-types",
                                                   "public-suffixes",
                                                   "mac-prefixes",
                                                   "cities",
                                                   "given-names",
                                                   "family-names",
                                                   "words",
                                                   "name-words",
                                                   "subdivision-names"};
    return names;
}

}  // namespace tarnwick::kinds
