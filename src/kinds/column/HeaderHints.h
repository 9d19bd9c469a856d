// What a column's header says of its kind: "date", "Country", "e-mail" or "ip_addr" name
// kinds, and a column is judged by its values and that. Only kinds with a check or a list are
// named, so a header can only choose among kinds its values already allow: a header "name"
// over product names makes no person names.
#ifndef TARNWICK_KINDS_HEADERHINTS_H
#define TARNWICK_KINDS_HEADERHINTS_H

#include <string_view>
#include <vector>

namespace tarnwick::kinds {

// How much likelier a value is taken to be of a kind its column's header names.
constexpr double kHeaderWeight = 1000.0;

// The ids of the shipped kinds that a header names, each once, in the order of the table.
std::vector<std::string_view> KindsNamedBy(std::string_view header);

// Whether a header's words say its column holds names of the kind id (city: "city", "town",
// "capital"; person-name: "author", "player", "surname" ...): weaker evidence than a kind
// word, which a column weighs as a whole and never puts on a single value.
bool HintsAt(std::string_view header, std::string_view id);

// Whether a header's words name things that are of no kind (sex, status, type, team, code,
// id, ...): evidence against the kinds that words could be by chance, as a kind word is for
// its kinds.
bool NamesNoKind(std::string_view header);

// Whether the header's words hold the words of a kind's id in a row: "Product Code" and
// "product_code_2" name a user's kind "product-code".
bool NamesId(std::string_view header, std::string_view id);

}  // namespace tarnwick::kinds

#endif
