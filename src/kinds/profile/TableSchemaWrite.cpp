// The writing of a profile as a Table Schema: each column's type, format and constraints from
// its kind and statistics, and the markers of empty values met.
#include <algorithm>
#include <set>

#include "kinds/base/Text.h"
#include "kinds/checks/ValueReadings.h"
#include "kinds/profile/JsonValue.h"
#include "kinds/profile/SchemaFacts.h"
#include "kinds/profile/TableSchema.h"

namespace tarnwick::kinds {

namespace {

using schema::Facts;
using schema::FactsOf;
using schema::SortedDistinctValues;

// What a field says of its values' form. The format also steers HasRange, which gives a date or
// time of format "any" no bounds.
struct FieldType {
    std::string type;
    std::string format;
};

// The directives a reader of the schema takes, each of a fixed width but names.
bool IsPlainSpelling(std::string_view spelling) {
    // The search resumes two characters on, past the directive's letter. "%d/%m/%Y" passes, as d,
    // m and Y are all in the list; "%H:%M:%S.%f" fails on f, and a lone % at the end fails as
    // well.
    for (std::size_t at = spelling.find('%'); at != std::string_view::npos;
         at = spelling.find('%', at + 2)) {
        if (at + 1 == spelling.size() ||
            std::string_view("YymdHIMSpbBaA").find(spelling[at + 1]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The spelling of every value of a date or time column, "default" when it is the schema's
// own, "any" when the values have several, or digits of varying width.
std::string TimeFormat(const Facts& facts, std::string_view standard) {
    const auto& spellings = facts.stats.spellings;
    // The one spelling must account for the whole column: if it covers 99 of 100 values, the
    // format is "any".
    if (spellings.size() != 1 || spellings[0].count != facts.stats.values ||
        facts.stats.unpadded > 0 || !IsPlainSpelling(spellings[0].text)) {
        return "any";
    }
    return spellings[0].text == standard ? "default" : spellings[0].text;
}

// Maps the column's kind to a Table Schema type. A kind not named here, or none, becomes a plain
// string, and the kind itself is still kept by FieldOf in "tarnwick:kind".
FieldType TypeOf(const Facts& facts) {
    const std::string& kind = facts.kind;
    if (kind == "integer") {
        // Integers with a group separator, such as 1,234, are typed as "number" because FieldOf
        // writes "groupChar" for that type only.
        return {facts.stats.groupSeparator != 0 ? "number" : "integer", "default"};
    }
    if (kind == "decimal") {
        return {"number", "default"};
    }
    if (kind == "date") {
        return {"date", TimeFormat(facts, "%Y-%m-%d")};
    }
    if (kind == "time") {
        return {"time", TimeFormat(facts, "%H:%M:%S")};
    }
    if (kind == "datetime") {
        return {"datetime", TimeFormat(facts, "%Y-%m-%dT%H:%M:%SZ")};
    }
    if (kind == "boolean") {
        return {"boolean", "default"};
    }
    if (kind == "email" || kind == "uuid") {
        return {"string", kind};
    }
    return {"string", kind == "url" ? "uri" : "default"};
}

bool IsAscii(std::string_view text) {
    return std::none_of(text.begin(), text.end(), IsNonAscii);
}

// A shape as a regular expression: runs of one class counted, other characters escaped.
std::string PatternOf(std::string_view shape) {
    std::string pattern;
    // Each pass takes one run of equal characters and moves past it, so "AA-9999" becomes
    // "[A-Z]{2}-[0-9]{4}".
    for (std::size_t i = 0; i < shape.size();) {
        std::size_t run = 1;
        while (i + run < shape.size() && shape[i + run] == shape[i]) {
            ++run;
        }
        const char c = shape[i];
        if (c == 'A') {
            pattern += "[A-Z]";
        } else if (c == 'a') {
            pattern += "[a-z]";
        } else if (c == '9') {
            pattern += "[0-9]";
        } else {
            // A character with a meaning in regular expressions is escaped before the count is
            // added, so two dots become "\.{2}" and the count applies to the escaped dot.
            if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos) {
                pattern.push_back('\\');
            }
            pattern.push_back(c);
        }
        if (run > 1) {
            pattern += '{' + std::to_string(run) + '}';
        }
        i += run;
    }
    return pattern;
}

// The pattern every value of a text column has, or "" when there is none.
std::string CommonPattern(const Facts& facts) {
    const auto& shapes = facts.stats.shapes;
    // The first shape must cover the whole column, or some value would break the pattern on the
    // next check. The count of distinct values must be exact, because the test below sees only the
    // values the column kept.
    if (shapes.empty() || shapes[0].count != facts.stats.values || facts.stats.distinctEstimated ||
        shapes[0].text.size() > kShapeLength) {
        return "";
    }
    // The classes PatternOf writes match ASCII only: [a-z] does not match é. One value outside
    // ASCII therefore drops the pattern.
    for (std::size_t i = 0; i < facts.column->Distinct(); ++i) {
        if (!IsAscii(facts.column->Example(static_cast<int>(i)))) {
            return "";
        }
    }
    return PatternOf(shapes[0].text);
}

// Ten distinct values among 20 make an enum, but among 19 they do not, and eleven are too many for
// any count of values. The test for at least one value matters, since 0 >= 2 * 0 would otherwise
// give an empty column an empty enum.
bool IsEnum(const Facts& facts, const FieldType& type) {
    return type.type == "string" && !facts.stats.distinctEstimated && facts.stats.values > 0 &&
           facts.stats.distinct <= TableSchema::kEnumDistinct &&
           facts.stats.values >= 2 * facts.stats.distinct;
}

bool HasRange(const Facts& facts, const FieldType& type) {
    // The bounds must speak for the whole column, so a single value that could not be ordered
    // drops both of them.
    if (facts.stats.ordered == 0 || facts.stats.ordered != facts.stats.values) {
        return false;
    }
    return type.type == "number" || type.type == "integer" ||
           ((type.type == "date" || type.type == "time" || type.type == "datetime") &&
            type.format != "any");
}

std::string TextList(const std::vector<std::string>& texts) {
    std::string list = "[";
    for (std::size_t i = 0; i < texts.size(); ++i) {
        list += (i == 0 ? "" : ", ") + JsonQuoted(texts[i]);
    }
    return list + ']';
}

// The spellings of true and false among a boolean column's values, when each is one of them.
std::string BooleanValues(const Facts& facts) {
    std::vector<std::string> trues;
    std::vector<std::string> falses;
    // Values are compared in folded case but listed as the column spells them, so "Yes" is
    // recognised as yes and written as "Yes".
    for (const std::string& value : SortedDistinctValues(*facts.column)) {
        std::string folded;
        FoldCase(value, folded);
        for (std::string_view word : {"true", "t", "yes", "y", "1", "on"}) {
            if (folded == word) {
                trues.push_back(value);
            }
        }
        for (std::string_view word : {"false", "f", "no", "n", "0", "off"}) {
            if (folded == word) {
                falses.push_back(value);
            }
        }
    }
    // Both lists must be filled and together account for all distinct values. With yes, no and
    // maybe, 1 + 1 is not 3, so neither list is written.
    if (trues.empty() || falses.empty() || trues.size() + falses.size() != facts.stats.distinct) {
        return "";
    }
    // The text starts with a comma because FieldOf appends it inside an object that is still open.
    return ", \"trueValues\": " + TextList(trues) + ", \"falseValues\": " + TextList(falses);
}

// Builds the field as JSON text from left to right. Optional parts bring their own leading comma,
// while the constraints are gathered first so that the object is left out when there are none.
std::string FieldOf(const Facts& facts) {
    const FieldType type = TypeOf(facts);
    const ColumnStatistics::Figures& stats = facts.stats;
    std::string field = "{\"name\": " + JsonQuoted(facts.name) + ", \"type\": \"" + type.type +
                        "\", \"format\": " + JsonQuoted(type.format);
    // A separator of 0 means that none was found. The point is not written either, as it is what a
    // reader assumes.
    if (type.type == "number" && stats.decimalSeparator != 0 && stats.decimalSeparator != '.') {
        field += ", \"decimalChar\": " + JsonQuoted(std::string(1, stats.decimalSeparator));
    }
    if (type.type == "number" && stats.groupSeparator != 0) {
        field += ", \"groupChar\": " + JsonQuoted(std::string(1, stats.groupSeparator));
    }
    if (type.type == "boolean") {
        field += BooleanValues(facts);
    }
    std::vector<std::string> constraints;
    // At least one value is needed here and for "unique", so a column without values promises
    // nothing that its first real data could break.
    if (stats.values > 0 && stats.empty == 0) {
        constraints.push_back("\"required\": true");
    }
    if (stats.values > 0 && !stats.distinctEstimated && stats.distinct == stats.values) {
        constraints.push_back("\"unique\": true");
    }
    // An enum needs twice as many values as distinct ones, so it cannot appear together with
    // "unique".
    if (IsEnum(facts, type)) {
        constraints.push_back("\"enum\": " + TextList(SortedDistinctValues(*facts.column)));
    }
    if (HasRange(facts, type)) {
        // Numbers are written bare from their keys. Dates and times are written as the column's
        // own texts, which BoundKey turns back into keys when the schema is checked.
        const bool numbers = type.type == "number" || type.type == "integer";
        constraints.push_back("\"minimum\": " +
                              (numbers ? JsonNumberText(stats.low) : JsonQuoted(stats.minimum)));
        constraints.push_back("\"maximum\": " +
                              (numbers ? JsonNumberText(stats.high) : JsonQuoted(stats.maximum)));
    }
    if (type.type == "string") {
        const std::string pattern = CommonPattern(facts);
        if (!pattern.empty()) {
            constraints.push_back("\"pattern\": " + JsonQuoted(pattern));
        }
    }
    if (!constraints.empty()) {
        field += ", \"constraints\": {";
        for (std::size_t i = 0; i < constraints.size(); ++i) {
            field += (i == 0 ? "" : ", ") + constraints[i];
        }
        field += '}';
    }
    field += ", \"tarnwick:kind\": " + (facts.kind.empty() ? "null" : JsonQuoted(facts.kind)) +
             ", \"tarnwick:share\": " + JsonNumberText(facts.figures.share) + '}';
    return field;
}

}  // namespace

// Takes the facts of one column at a time and joins the fields with a comma and a line break. The
// markers of empty values are gathered on the way, since the schema has one list of them for the
// whole table.
std::string TableSchema::Write(Profile& profile) {
    std::string schema = "{\n  \"fields\": [";
    // A set, so that a marker met in several columns is listed once and the list comes out in the
    // same order whatever the order of the columns.
    std::set<std::string> markers = {""};
    for (std::size_t i = 0; i < profile.Size(); ++i) {
        const Facts facts = FactsOf(profile, i);
        schema += (i == 0 ? "\n    " : ",\n    ") + FieldOf(facts);
        for (const ColumnStatistics::Counted& marker : facts.stats.emptyMarkers) {
            markers.insert(marker.text);
        }
    }
    // Without columns the list closes on the line it was opened on, as "[]".
    schema += profile.Size() == 0 ? "],\n" : "\n  ],\n";
    return schema + "  \"missingValues\": " +
           TextList(std::vector<std::string>(markers.begin(), markers.end())) + "\n}\n";
}

}  // namespace tarnwick::kinds
