/*
 * Turns one column's statistics into cells of a table, fields of a TSV or CSV line, or members of
 * a JSON object. JsonFields makes the JSON text of each value once, and its order is tied by
 * position to StatisticsFieldNames: StatisticsJson pairs the two, while AddStatisticsFields turns
 * the same texts into plain fields. A field added or moved in one list must be added or moved in
 * the other. The table takes its own path, with StatisticsTable giving the headings and
 * AddStatisticsRow the shortened cells.
 */
#include "ColumnsStatistics.h"

#include <cstdio>

#include "Json.h"
#include "KindsText.h"

namespace tarnwick_tool {

namespace {

// Width given to Displayed for a minimum, a maximum and a shape; the percentage after a shape is
// added later and does not count towards it.
constexpr std::size_t kRangeWidth = 20;
// Applies to the whole joined list of top values, not to each value in it.
constexpr std::size_t kTopWidth = 40;

// An order without a case of its own, a newly added constant included, is reported as "bytes".
const char* OrderName(int order) {
    switch (order) {
        case TARNWICK_ORDER_NUMBER:
            return "number";
        case TARNWICK_ORDER_TIME:
            return "time";
        case TARNWICK_ORDER_VERSION:
            return "version";
        default:
            return "bytes";
    }
}

// Gate for the mean, deviation, quartiles and separators: an order of numbers is not enough, at
// least one value must have been ordered, or the figures would describe nothing.
bool HasNumbers(const ColumnStatisticsRow& row) {
    return row.stats.order == TARNWICK_ORDER_NUMBER && row.stats.ordered > 0;
}

// The name is the key each value is written under: SE 4 and DK 2 under "value" give
// [{"value":"SE","count":4},{"value":"DK","count":2}]. An empty list gives [], not null.
std::string JsonList(const std::vector<std::pair<std::string, std::uint64_t>>& list,
                     const char* name) {
    std::string text = "[";
    for (std::size_t i = 0; i < list.size(); ++i) {
        text += (i == 0 ? "{\"" : ",{\"") + std::string(name) +
                "\":" + JsonExactString(list[i].first) +
                ",\"count\":" + std::to_string(list[i].second) + '}';
    }
    return text + ']';
}

// Only the counts of the bins are written, in order; their texts are left out, and a reader places
// the bins from low, high and the number of counts. Bins of 3, 0 and 5 give "counts":[3,0,5].
std::string JsonHistogram(const ColumnStatisticsRow& row) {
    const auto& bins = row.lists[TARNWICK_LIST_HISTOGRAM];
    if (bins.empty()) {
        return "null";
    }
    std::string text = "{\"low\":" + JsonNumber(row.stats.low) +
                       ",\"high\":" + JsonNumber(row.stats.high) + ",\"counts\":[";
    for (std::size_t i = 0; i < bins.size(); ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(bins[i].second);
    }
    return text + "]}";
}

// A zero character stands for no separator seen and becomes null, which AddStatisticsFields in
// turn writes as an empty field.
std::string JsonSeparator(char separator) {
    return separator == 0 ? "null" : JsonString(std::string(1, separator));
}

// Each field's JSON text, in the order of StatisticsFieldNames.
std::vector<std::string> JsonFields(const ColumnStatisticsRow& row) {
    const TarnwickColumnStats& s = row.stats;
    const bool numbers = HasNumbers(row);
    // Without numbers these figures are null rather than 0, so that they cannot be taken for a
    // measured mean or quartile.
    const auto number = [&](double value) { return numbers ? JsonNumber(value) : "null"; };
    // Nothing compares the length of this list with that of the names, so an entry left out here
    // would put every later value under the wrong name.
    return {
        JsonList(row.lists[TARNWICK_LIST_EMPTY_MARKERS], "value"),
        s.distinctEstimated ? "true" : "false",
        std::string("\"") + OrderName(s.order) + '"',
        std::to_string(s.ordered),
        row.hasRange ? JsonExactString(row.minimum) : "null",
        row.hasRange ? JsonExactString(row.maximum) : "null",
        number(s.mean),
        number(s.deviation),
        number(s.quartiles[0]),
        number(s.quartiles[1]),
        number(s.quartiles[2]),
        s.quartilesEstimated ? "true" : "false",
        std::to_string(s.shortest),
        std::to_string(s.longest),
        JsonList(row.lists[TARNWICK_LIST_TOP_VALUES], "value"),
        s.topEstimated ? "true" : "false",
        JsonList(row.lists[TARNWICK_LIST_SHAPES], "shape"),
        JsonList(row.lists[TARNWICK_LIST_SPELLINGS], "spelling"),
        JsonSeparator(s.decimalSeparator),
        JsonSeparator(s.groupSeparator),
        JsonHistogram(row),
    };
}

// A list as the table shows it: "SE 4, DK 2".
std::string ShownList(const std::vector<std::pair<std::string, std::uint64_t>>& list,
                      std::size_t width) {
    std::string text;
    for (const auto& [value, count] : list) {
        text += (text.empty() ? "" : ", ") + value + ' ' + std::to_string(count);
    }
    // The cut comes after the joining, so a long first value can leave no room for the ones after
    // it.
    return Displayed(text, width);
}

// The format of the values: a spelling of dates and times, the separators of numbers.
std::string FormatOf(const ColumnStatisticsRow& row) {
    const auto& spellings = row.lists[TARNWICK_LIST_SPELLINGS];
    // Only the first spelling is shown. A time column without spellings falls through to the next
    // test, which it fails for having no numbers, and gets an empty format.
    if (row.stats.order == TARNWICK_ORDER_TIME && !spellings.empty()) {
        return spellings[0].first;
    }
    if (!HasNumbers(row) || (row.stats.decimalSeparator == 0 && row.stats.groupSeparator == 0)) {
        return "";
    }
    // A column with both separators reads: decimal ',', thousands '.'; with one alone, the comma
    // between the parts is left out.
    std::string format;
    if (row.stats.decimalSeparator != 0) {
        format = std::string("decimal '") + row.stats.decimalSeparator + '\'';
    }
    if (row.stats.groupSeparator != 0) {
        format += (format.empty() ? "" : ", ") + std::string("thousands '") +
                  row.stats.groupSeparator + '\'';
    }
    return format;
}

std::string ShapeShare(const ColumnStatisticsRow& row) {
    const auto& shapes = row.lists[TARNWICK_LIST_SHAPES];
    if (shapes.empty()) {
        return "";
    }
    char share[16];
    // The share is rounded to a whole percentage: 3 of 4 values give " 75 %", and 399 of 400 give
    // " 100 %", so 100 % does not prove that every value has the shape.
    std::snprintf(share, sizeof share, " %.0f %%",
                  100.0 * ShareOf(shapes[0].second, row.stats.values));
    // The shape is cut before the share is added, so a long shape cannot push the percentage out
    // of the cell.
    return Displayed(shapes[0].first, kRangeWidth) + share;
}

}  // namespace

std::string Short(double number) {
    char text[32];
    // 2.50 becomes 2.5 and 1234567 becomes 1.23457e+06, so this is for reading only; the JSON and
    // delimited forms take their numbers from JsonNumber.
    std::snprintf(text, sizeof text, "%.6g", number);
    return text;
}

// Built on the first call and shared from then on, so the reference stays valid.
// AddStatisticsFields looks for "minimum" and "maximum" by these spellings, so renaming either
// means changing it there too.
const std::vector<const char*>& StatisticsFieldNames() {
    static const std::vector<const char*> names = {"empty_markers",
                                                   "distinct_estimated",
                                                   "order",
                                                   "ordered",
                                                   "minimum",
                                                   "maximum",
                                                   "mean",
                                                   "std",
                                                   "q1",
                                                   "median",
                                                   "q3",
                                                   "quartiles_estimated",
                                                   "min_length",
                                                   "max_length",
                                                   "top_values",
                                                   "top_estimated",
                                                   "shapes",
                                                   "spellings",
                                                   "decimal_separator",
                                                   "group_separator",
                                                   "histogram"};
    return names;
}

Table StatisticsTable() {
    // Flags, headings and the cells of AddStatisticsRow run in step, twelve of each; the flag is
    // true for the row number, mean, std, median and length.
    Table table({true, false, false, false, true, true, true, true, false, false, false, false});
    table.Add({"#", "column", "minimum", "maximum", "mean", "std", "median", "length", "empty as",
               "top values", "shape", "format"});
    return table;
}

void AddStatisticsRow(Table& table, const ColumnRow& row) {
    const ColumnStatisticsRow& s = row.statistics;
    const bool numbers = HasNumbers(s);
    std::string markers;
    for (const auto& [marker, count] : s.lists[TARNWICK_LIST_EMPTY_MARKERS]) {
        // A marker that is the empty text is shown as two quotes, or its count would stand alone:
        // "" 3, NA 2.
        markers += (markers.empty() ? "" : ", ") + (marker.empty() ? std::string("\"\"") : marker) +
                   ' ' + std::to_string(count);
    }
    // A dash marks a figure the column does not have, and a ~ before the median says that the
    // quartiles are estimates. The length is shortest to longest, as 3-12.
    table.Add(
        {std::to_string(row.index), Displayed(row.header, kHeaderWidth),
         s.hasRange ? Displayed(s.minimum, kRangeWidth) : "-",
         s.hasRange ? Displayed(s.maximum, kRangeWidth) : "-", numbers ? Short(s.stats.mean) : "-",
         numbers ? Short(s.stats.deviation) : "-",
         numbers ? (s.stats.quartilesEstimated ? "~" : "") + Short(s.stats.quartiles[1]) : "-",
         s.stats.values == 0
             ? "-"
             : std::to_string(s.stats.shortest) + "-" + std::to_string(s.stats.longest),
         markers, ShownList(s.lists[TARNWICK_LIST_TOP_VALUES], kTopWidth), ShapeShare(s),
         FormatOf(s)});
}

void AddStatisticsFields(DelimitedRow& line, const ColumnStatisticsRow& row) {
    const std::vector<std::string> fields = JsonFields(row);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        // Only a bare null becomes an empty field. A minimum whose text is the word null arrives
        // here in quotes and is kept.
        if (field == "null") {
            line.Add("");
        } else if (field.front() == '"') {
            // Texts as they are; the lists and the histogram stay JSON.
            const std::string name = StatisticsFieldNames()[i];
            // The minimum and maximum are taken from the row, since their JSON text may hold
            // escapes that do not belong in a plain field. The other texts only lose their quotes:
            // "number" in quotes becomes number.
            line.Add(name == "minimum"   ? row.minimum
                     : name == "maximum" ? row.maximum
                                         : field.substr(1, field.size() - 2));
        } else {
            line.Add(field);
        }
    }
}

std::string StatisticsJson(const ColumnStatisticsRow& row) {
    const std::vector<std::string> fields = JsonFields(row);
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Every member begins with a comma, so the result can only follow a member already
        // written, as it does at the end of ColumnJsonLine.
        text += ",\"" + std::string(StatisticsFieldNames()[i]) + "\":" + fields[i];
    }
    return text;
}

}  // namespace tarnwick_tool
