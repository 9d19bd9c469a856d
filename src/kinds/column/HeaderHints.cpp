/*
 * Tells from the words of a column's header what its values may be. Each question first cuts the
 * header into lower-case words with Words and then compares whole words, so "mail" is not found
 * inside "mailbox". Some answers come from fixed tables that tie words to kinds or mark words of
 * categories and codes, while NamesId needs no table and looks for the words of an id in the
 * header. Nothing is kept between calls but those tables, which are built at their first use.
 */
#include "kinds/column/HeaderHints.h"

#include <algorithm>
#include <string>

#include "kinds/base/Text.h"

namespace tarnwick::kinds {

namespace {

// A word and the kinds it points to. The word has to be one that Words can yield: lower case,
// letters and digits only, with no space or hyphen, or it would never match. The views refer to
// string literals, which last as long as the program.
struct Hint {
    std::string_view word;
    std::vector<std::string_view> kinds;
};

// Words of headers, in lower case, and the kinds they name.
const std::vector<Hint>& Hints() {
    // Built once, at the first call. A word may name several kinds, and their order here is the
    // order in which KindsNamedBy returns them. Compounds such as "datetime" need their own entry,
    // since Words does not cut inside a run of lower-case letters.
    static const std::vector<Hint> hints = {
        {"date", {"date"}},
        {"dob", {"date"}},
        {"birthdate", {"date"}},
        {"time", {"time"}},
        {"datetime", {"datetime"}},
        {"timestamp", {"datetime"}},
        {"version", {"version"}},
        {"ver", {"version"}},
        {"country", {"country-name", "country-alpha2", "country-alpha3", "country-numeric"}},
        {"nationality", {"country-name", "country-alpha2", "country-alpha3"}},
        {"subdivision", {"subdivision-code"}},
        {"currency", {"currency-code"}},
        {"ccy", {"currency-code"}},
        {"language", {"language-alpha2", "language-alpha3"}},
        {"lang", {"language-alpha2", "language-alpha3"}},
        {"script", {"script-code"}},
        {"timezone", {"time-zone"}},
        {"tz", {"time-zone"}},
        {"zone", {"time-zone"}},
        {"mime", {"mime-type"}},
        {"mimetype", {"mime-type"}},
        {"email", {"email"}},
        {"mail", {"email"}},
        {"url", {"url"}},
        {"uri", {"url"}},
        {"link", {"url"}},
        {"website", {"url"}},
        {"homepage", {"url"}},
        {"ip", {"ipv4", "ipv6"}},
        {"ipv4", {"ipv4"}},
        {"ipv6", {"ipv6"}},
        {"mac", {"mac-address"}},
        {"uuid", {"uuid"}},
        {"guid", {"uuid"}},
        {"hash", {"hash"}},
        {"md5", {"hash"}},
        {"sha1", {"hash"}},
        {"sha256", {"hash"}},
        {"checksum", {"hash"}},
        {"digest", {"hash"}},
        {"color", {"hex-color"}},
        {"colour", {"hex-color"}},
        {"iban", {"iban"}},
        {"phone", {"phone-number"}},
        {"telephone", {"phone-number"}},
        {"tel", {"phone-number"}},
        {"mobile", {"phone-number"}},
        {"fax", {"phone-number"}},
        {"domain", {"domain-name"}},
        {"host", {"domain-name"}},
        {"hostname", {"domain-name"}},
        {"port", {"port-protocol"}},
    };
    return hints;
}

// The words of a header in lower case: runs of ASCII letters and digits, split also where a
// lower-case letter meets an upper-case one ("createdDate") and before the last capital of a
// run that a lower-case letter follows ("IPAddress": "ip", "address").
std::vector<std::string> Words(std::string_view header) {
    // Starts with one empty word so that back() is valid from the beginning. split opens a new
    // word only when the current one has letters, so several separators in a row leave no empty
    // words between.
    std::vector<std::string> words(1);
    const auto split = [&] {
        if (!words.back().empty()) {
            words.emplace_back();
        }
    };
    for (std::size_t i = 0; i < header.size(); ++i) {
        const char c = header[i];
        if (!IsAsciiLetter(c) && !IsDigit(c)) {
            split();
            continue;
        }
        const bool upper = IsUpper(c);
        if (upper && i > 0 &&
            (IsLower(header[i - 1]) ||
             (IsUpper(header[i - 1]) && i + 1 < header.size() && IsLower(header[i + 1])))) {
            split();
        }
        words.back().push_back(upper ? static_cast<char>(c - 'A' + 'a') : c);
    }
    // An empty last word is left by a separator at the end, or by a header with no letters or
    // digits, for which the result is empty.
    if (words.back().empty()) {
        words.pop_back();
    }
    return words;
}

}  // namespace

// Gathers the kinds of all matching words, in the order of the header's words and, within a word,
// of the table. "Date Time" gives "date" and "time", but "datetime" only "datetime". The views
// returned point into the table's literals and not into header, so they stay valid after the
// header is gone.
std::vector<std::string_view> KindsNamedBy(std::string_view header) {
    std::vector<std::string_view> kinds;
    for (const std::string& word : Words(header)) {
        for (const Hint& hint : Hints()) {
            if (hint.word != word) {
                continue;
            }
            for (std::string_view kind : hint.kinds) {
                // Several words can name the same kind, which is returned once: "Country
                // Nationality" gives the four country kinds of the first word, and the second adds
                // none.
                if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
                    kinds.push_back(kind);
                }
            }
        }
    }
    return kinds;
}

// Tells whether a word of the header points to the kind id, from a table apart from that of
// KindsNamedBy, which therefore does not return "city" or "person-name". As the table holds only
// these two kinds, any other id gives false. "HomeTown" hints at "city" through "town", and
// "hometown" through its own entry.
bool HintsAt(std::string_view header, std::string_view id) {
    static const std::vector<Hint> hints = {{"city", {"city"}},
                                            {"town", {"city"}},
                                            {"capital", {"city"}},
                                            {"municipality", {"city"}},
                                            {"village", {"city"}},
                                            {"birthplace", {"city"}},
                                            {"person", {"person-name"}},
                                            {"author", {"person-name"}},
                                            {"player", {"person-name"}},
                                            {"surname", {"person-name"}},
                                            {"firstname", {"person-name"}},
                                            {"lastname", {"person-name"}},
                                            {"maintainer", {"person-name"}},
                                            {"leader", {"person-name"}},
                                            {"president", {"person-name"}},
                                            {"employee", {"person-name"}},
                                            {"customer", {"person-name"}},
                                            {"forename", {"person-name"}},
                                            {"given", {"person-name"}},
                                            {"owner", {"person-name"}},
                                            {"manager", {"person-name"}},
                                            {"director", {"person-name"}},
                                            {"artist", {"person-name"}},
                                            {"composer", {"person-name"}},
                                            {"writer", {"person-name"}},
                                            {"actor", {"person-name"}},
                                            {"driver", {"person-name"}},
                                            {"coach", {"person-name"}},
                                            {"candidate", {"person-name"}},
                                            {"founder", {"person-name"}},
                                            {"inventor", {"person-name"}},
                                            {"spouse", {"person-name"}},
                                            {"husband", {"person-name"}},
                                            {"wife", {"person-name"}},
                                            {"father", {"person-name"}},
                                            {"mother", {"person-name"}},
                                            {"successor", {"person-name"}},
                                            {"predecessor", {"person-name"}},
                                            {"monarch", {"person-name"}},
                                            {"sovereign", {"person-name"}},
                                            {"ruler", {"person-name"}},
                                            {"king", {"person-name"}},
                                            {"queen", {"person-name"}},
                                            {"emperor", {"person-name"}},
                                            {"hometown", {"city"}}};
    for (const std::string& word : Words(header)) {
        for (const Hint& hint : hints) {
            // The word and the id must match in the same entry; a word that points to another kind
            // does not end the search, and a later word may still match.
            if (hint.word == word &&
                std::find(hint.kinds.begin(), hint.kinds.end(), id) != hint.kinds.end()) {
                return true;
            }
        }
    }
    return false;
}

// Tells whether any one word of the header is in the list, whatever stands beside it. "Country
// Code" is true through "code" although KindsNamedBy names country kinds for the same header, so
// both answers can hold at once and a caller has to weigh them.
bool NamesNoKind(std::string_view header) {
    // Categories, codes and keys of a table's own: their values are often words or codes
    // that a list holds by chance.
    static const std::vector<std::string_view> words = {
        "sex",      "gender",       "race",      "ethnicity", "status",   "type",       "kind",
        "category", "class",        "group",     "team",      "state",    "code",       "id",
        "key",      "label",        "level",     "grade",     "rank",     "tier",       "region",
        "island",   "county",       "district",  "province",  "division", "conference", "league",
        "species",  "breed",        "genus",     "family",    "flag",     "segment",    "sector",
        "industry", "symbol",       "ticker",    "brand",     "model",    "make",       "product",
        "company",  "airline",      "airport",   "station",   "weather",  "day",        "month",
        "season",   "smoker",       "result",    "outcome",   "answer",   "response",   "side",
        "position", "role",         "mode",      "method",    "origin",   "source",     "series",
        "codename", "abbreviation", "abbr",      "short",     "branch",   "store",      "shop",
        "office",   "depot",        "warehouse", "plant",     "title"};
    for (const std::string& word : Words(header)) {
        if (std::find(words.begin(), words.end(), word) != words.end()) {
            return true;
        }
    }
    return false;
}

// Tells whether the words of id stand in the header side by side and in the same order. Both go
// through Words, so case and separators do not count: "country-alpha2" is found in "Country Alpha2
// (ISO)" but not in "alpha2 country".
bool NamesId(std::string_view header, std::string_view id) {
    const std::vector<std::string> words = Words(header);
    const std::vector<std::string> named = Words(id);
    // An id without letters or digits has no words, and std::equal over an empty range is true, so
    // without this test it would match any header that has words.
    if (named.empty() || named.size() > words.size()) {
        return false;
    }
    // The bound keeps std::equal, which is given no end for the header's words, from reading past
    // them: for three words and an id of two, at takes 0 and 1.
    for (std::size_t at = 0; at + named.size() <= words.size(); ++at) {
        if (std::equal(named.begin(), named.end(),
                       words.begin() + static_cast<std::ptrdiff_t>(at))) {
            return true;
        }
    }
    return false;
}

}  // namespace tarnwick::kinds
