// The check of a profile against a Table Schema: each field's column, kind, share and
// constraints, one sentence for each that no longer holds.
#include <regex>
#include <set>

#include "kinds/base/KindsError.h"
#include "kinds/checks/ValueReadings.h"
#include "kinds/profile/JsonValue.h"
#include "kinds/profile/SchemaFacts.h"
#include "kinds/profile/TableSchema.h"

namespace tarnwick::kinds {

namespace {

using schema::Facts;
using schema::FactsOf;
using schema::SortedDistinctValues;

std::string Quoted(const std::string& name) {
    return JsonQuoted(name);
}

std::string KindWords(const std::string& kind) {
    return kind.empty() ? "no kind" : kind;
}

// The key of a constraint's bound in the column's order: a number, or a time's key.
bool BoundKey(const JsonValue& bound, const Facts& facts, double& key) {
    // A JSON number is used as the key directly, whatever order the column has.
    if (bound.Is(JsonValue::Type::kNumber)) {
        key = bound.number;
        return true;
    }
    if (!bound.Is(JsonValue::Type::kString)) {
        return false;
    }
    // Text is read as a number only when the column itself is ordered by number, so "5" as the
    // minimum of a number column gives the key 5. Any other text goes on to the time reading
    // below.
    NumberReading number;
    if (facts.stats.order == ColumnStatistics::Order::kNumber &&
        ReadNumberValue(bound.text, number)) {
        key = number.value;
        return true;
    }
    TimeReading time;
    if (ReadTimeValue(bound.text, false, time)) {
        key = time.key;
        return true;
    }
    // False leaves the key unset. CheckConstraints then skips that bound, so a bound that cannot
    // be read adds no sentence to the failures.
    return false;
}

// Tests the constraints one after another without returning early, so one column can add several
// sentences. The enum and the pattern are tested on the distinct values the column kept, the rest
// on its statistics. A constraint of another name is ignored.
void CheckConstraints(const Facts& facts, const JsonValue& constraints,
                      std::vector<std::string>& failures) {
    const std::string column = "column " + Quoted(facts.name);
    const ColumnStatistics::Figures& stats = facts.stats;
    const JsonValue* required = constraints.Find("required");
    if (required != nullptr && required->boolean && stats.empty > 0) {
        failures.push_back(column + " has " + std::to_string(stats.empty) +
                           " empty values; the schema requires a value in every row");
    }
    const JsonValue* unique = constraints.Find("unique");
    // Fewer distinct values than values means a repeat: 10 values with 9 distinct ones fail. An
    // estimated count cannot show that the values are unique, so it fails too. FieldOf keeps to
    // the same rule and writes "unique" only from an exact count.
    if (unique != nullptr && unique->boolean &&
        (stats.distinctEstimated || stats.distinct < stats.values)) {
        failures.push_back(column + " repeats values; the schema says every value is unique");
    }
    const JsonValue* allowed = constraints.Find("enum");
    if (allowed != nullptr && allowed->Is(JsonValue::Type::kArray)) {
        std::set<std::string> texts;
        for (const JsonValue& item : allowed->items) {
            // The column's values are texts, so a number in the enum is turned into its text
            // before the two are compared.
            texts.insert(item.Is(JsonValue::Type::kNumber) ? JsonNumberText(item.number)
                                                           : item.text);
        }
        // The values come sorted, so the one reported is the first in byte order that the enum
        // lacks, whatever order the rows had. One such value is enough for the sentence, hence the
        // break.
        for (const std::string& value : SortedDistinctValues(*facts.column)) {
            if (texts.count(value) == 0) {
                failures.push_back(column + " has the value " + Quoted(value) +
                                   ", which is not one of the schema's enum");
                break;
            }
        }
    }
    // Without an ordered value there is no low or high to compare, so both bounds are skipped.
    const bool ordered = stats.ordered > 0;
    double key = 0;
    const JsonValue* minimum = constraints.Find("minimum");
    // BoundKey must come before the comparison, since it fills the key that the maximum reuses
    // below. The bound itself is allowed: with a minimum of 5, a low of 5 passes and 4.5 fails.
    // The sentence shows the column's own text of its minimum, not the key.
    if (minimum != nullptr && ordered && BoundKey(*minimum, facts, key) && stats.low < key) {
        failures.push_back(column + " has the minimum " + Quoted(stats.minimum) +
                           ", below the schema's minimum");
    }
    const JsonValue* maximum = constraints.Find("maximum");
    if (maximum != nullptr && ordered && BoundKey(*maximum, facts, key) && stats.high > key) {
        failures.push_back(column + " has the maximum " + Quoted(stats.maximum) +
                           ", above the schema's maximum");
    }
    const JsonValue* pattern = constraints.Find("pattern");
    if (pattern != nullptr && pattern->Is(JsonValue::Type::kString)) {
        try {
            // The constructor throws on a malformed pattern, and the catch below turns that into a
            // sentence, so one bad pattern does not end the check of the other columns.
            const std::regex expression(pattern->text, std::regex::ECMAScript);
            for (std::size_t i = 0; i < facts.column->Distinct(); ++i) {
                const std::string value(facts.column->Example(static_cast<int>(i)));
                // regex_match needs the whole value to match, so the pattern holds without ^ and
                // $.
                if (!std::regex_match(value, expression)) {
                    failures.push_back(column + " has the value " + Quoted(value) +
                                       ", which does not match the schema's pattern " +
                                       Quoted(pattern->text));
                    break;
                }
            }
        } catch (const std::regex_error&) {
            failures.push_back(column + ": the schema's pattern " + Quoted(pattern->text) +
                               " is not a regular expression");
        }
    }
}

// The kind is compared first, and a different one ends the check of the field: the share and the
// constraints were stated for the schema's kind and would only add follow-on sentences. A field
// without "tarnwick:kind" goes straight to the share.
void CheckField(const Facts& facts, const JsonValue& field, std::vector<std::string>& failures) {
    const std::string column = "column " + Quoted(facts.name);
    const JsonValue* kind = field.Find("tarnwick:kind");
    if (kind != nullptr) {
        // FieldOf writes null for a column without a kind. It becomes the empty text here, which
        // equals the kind of such a column in Facts.
        const std::string expected = kind->Is(JsonValue::Type::kString) ? kind->text : "";
        if (expected != facts.kind) {
            failures.push_back(column + " is of " + KindWords(facts.kind) + ", not of " +
                               KindWords(expected) + " as the schema says");
            return;
        }
    }
    const JsonValue* share = field.Find("tarnwick:share");
    // Only a fall is reported, and the small tolerance absorbs rounding from writing the share as
    // text and reading it back. Against a schema share of 0.95, 0.94 fails while 0.97 passes.
    if (share != nullptr && share->Is(JsonValue::Type::kNumber) && !facts.kind.empty() &&
        facts.figures.share < share->number - 1e-9) {
        failures.push_back(column + ": " + JsonNumberText(facts.figures.share) +
                           " of its values are " + facts.kind + ", fewer than the schema's " +
                           JsonNumberText(share->number));
    }
    const JsonValue* constraints = field.Find("constraints");
    if (constraints != nullptr && constraints->Is(JsonValue::Type::kObject)) {
        CheckConstraints(facts, *constraints, failures);
    }
}

}  // namespace

// Failures come in the order of the schema's fields, followed by the columns the schema lacks in
// the order of the profile.
std::vector<std::string> TableSchema::Check(Profile& profile, std::string_view text) {
    const JsonValue schema = JsonValue::Parse(text);
    const JsonValue* fields = schema.Find("fields");
    if (!schema.Is(JsonValue::Type::kObject) || fields == nullptr ||
        !fields->Is(JsonValue::Type::kArray)) {
        throw KindsError("The schema has no list of fields");
    }
    // All names are checked before the first column is compared. The loop below can then use the
    // result of Find without a null test, and a malformed schema throws before any column's facts
    // are read.
    for (const JsonValue& field : fields->items) {
        const JsonValue* name = field.Find("name");
        if (name == nullptr || !name->Is(JsonValue::Type::kString)) {
            throw KindsError("A field of the schema has no name");
        }
    }
    std::vector<std::string> failures;
    std::set<std::string> named;
    for (const JsonValue& field : fields->items) {
        const std::string& name = field.Find("name")->text;
        named.insert(name);
        // Columns are matched by header and not by position, so a mere reordering is not reported.
        // The first column with the name is taken.
        std::size_t i = 0;
        while (i < profile.Size() && profile.HeaderOf(i) != name) {
            ++i;
        }
        if (i == profile.Size()) {
            failures.push_back("column " + Quoted(name) + " of the schema is missing");
            continue;
        }
        CheckField(FactsOf(profile, i), field, failures);
    }
    for (std::size_t i = 0; i < profile.Size(); ++i) {
        if (named.count(profile.HeaderOf(i)) == 0) {
            failures.push_back("column " + Quoted(profile.HeaderOf(i)) + " is not in the schema");
        }
    }
    return failures;
}

}  // namespace tarnwick::kinds
