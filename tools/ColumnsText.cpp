// The kinds of the columns as the table, TSV, CSV and JSON Lines show them.
#include "ColumnsText.h"

#include "ColumnsStatistics.h"
#include "Json.h"
#include "KindsText.h"

namespace tarnwick_tool {

namespace {

// A runner-up that names no kind and has no share is no runner-up at all; one that names no
// kind with a share is the background of no kind.
bool HasAlternative(const TarnwickColumnSummary& summary, int i) {
    return summary.alternatives[i] != TARNWICK_NO_KIND || summary.alternativeShares[i] > 0;
}

// Why a column has no kind: the kind it was weighed for, how likely, and what counted against
// it ("city 0.212: categories, distinct values"); empty for a column of a kind.
std::string WhyNoKind(const KindsModel& model, const ColumnRow& row) {
    // Without a closest kind there is nothing to explain either, so such a column also gets an
    // empty cell.
    if (row.summary.kind != TARNWICK_NO_KIND || row.closest == TARNWICK_NO_KIND) {
        return {};
    }
    // With nothing counted against the kind, the text ends after the probability, without a colon.
    std::string why = KindText(model, row.closest) + ' ' + Fixed(row.closestProbability);
    const std::vector<std::string> against = AgainstWords(row.against);
    for (std::size_t i = 0; i < against.size(); ++i) {
        why += (i == 0 ? ": " : ", ") + against[i];
    }
    return why;
}

}  // namespace

// Only a reference to the model is kept, so it must outlive the tables. Eleven flags match the
// eleven headings and the eleven cells that Add gives for each column.
ColumnTables::ColumnTables(const KindsModel& model)
    : m_model(model),
      m_kinds({true, false, false, true, true, true, true, true, false, false, false}),
      m_statistics(StatisticsTable()) {
    m_kinds.Add({"#", "column", "kind", "share", "confidence", "values", "empty", "distinct",
                 "runners-up", "examples", "why"});
}

// Adds one row to each table, so the two stay in the same order and the number in the first cell
// links a column's kinds to its statistics.
void ColumnTables::Add(const ColumnRow& row) {
    const TarnwickColumnSummary& summary = row.summary;
    std::string runnersUp;
    // The two slots are tested separately. The separator depends on the text so far, not on the
    // slot, so a second runner-up without a first does not begin with a comma.
    for (int i = 0; i < 2; ++i) {
        if (HasAlternative(summary, i)) {
            runnersUp += (runnersUp.empty() ? "" : ", ") +
                         KindText(m_model, summary.alternatives[i]) + ' ' +
                         Fixed(summary.alternativeShares[i]);
        }
    }
    std::string examples;
    for (const std::string& example : row.examples) {
        // Each example is cut on its own before the joining, so one long example cannot hide the
        // others.
        examples += (examples.empty() ? "" : " | ") + Displayed(example, kExampleWidth);
    }
    // A capped distinct count is shown with a plus, as 500+; the delimited lines and the JSON keep
    // the number bare and say so in a field of its own.
    m_kinds.Add({std::to_string(row.index), Displayed(row.header, kHeaderWidth),
                 KindText(m_model, summary.kind), Fixed(summary.share), Fixed(summary.confidence),
                 std::to_string(summary.values), std::to_string(summary.empty),
                 std::to_string(summary.distinct) + (summary.distinctCapped ? "+" : ""), runnersUp,
                 examples, WhyNoKind(m_model, row)});
    AddStatisticsRow(m_statistics, row);
}

std::string ColumnTables::Text() const {
    return m_kinds.Text() + "\n" + m_statistics.Text();
}

// These twenty names must stay in the order in which ColumnDelimitedLine adds its fields, as only
// the position links a heading to its value.
std::string ColumnsDelimitedHeader(bool csv) {
    DelimitedRow line(csv);
    for (const char* name : {"index",
                             "column",
                             "kind",
                             "name",
                             "share",
                             "confidence",
                             "values",
                             "empty",
                             "distinct",
                             "distinct_capped",
                             "alternative_1",
                             "alternative_1_share",
                             "alternative_2",
                             "alternative_2_share",
                             "example_1",
                             "example_2",
                             "example_3",
                             "closest",
                             "closest_probability",
                             "against"}) {
        line.Add(name);
    }
    // The statistics' names come from the same list that AddStatisticsFields follows, so that part
    // of the header cannot drift from the names it uses.
    for (const char* name : StatisticsFieldNames()) {
        line.Add(name);
    }
    return line.Take();
}

// Every line has the same number of fields whatever the column holds; what is absent is written as
// an empty field, never left out.
std::string ColumnDelimitedLine(const KindsModel& model, const ColumnRow& row, bool csv) {
    DelimitedRow line(csv);
    const TarnwickColumnSummary& summary = row.summary;
    line.Add(std::to_string(row.index))
        .Add(row.header)
        .Add(KindText(model, summary.kind))
        .Add(model.Name(summary.kind))
        .Add(ExactNumber(summary.share))
        .Add(ExactNumber(summary.confidence))
        .Add(std::to_string(summary.values))
        .Add(std::to_string(summary.empty))
        .Add(std::to_string(summary.distinct))
        .Add(summary.distinctCapped ? "true" : "false");
    // A slot without a runner-up still writes its two empty fields, or the examples after it would
    // move under the wrong headings.
    for (int i = 0; i < 2; ++i) {
        const bool shown = HasAlternative(summary, i);
        line.Add(shown ? KindText(model, summary.alternatives[i]) : "")
            .Add(shown ? ExactNumber(summary.alternativeShares[i]) : "");
    }
    // Always three fields: a row with one example leaves the second and third empty, and examples
    // past the third would not be written here, though ColumnJsonLine writes all it has.
    for (std::size_t i = 0; i < 3; ++i) {
        line.Add(i < row.examples.size() ? row.examples[i] : "");
    }
    // The reasons share a single field, joined by semicolons, as in categories;distinct values,
    // because their number varies and the fields' number must not.
    std::string against;
    for (const std::string& word : AgainstWords(row.against)) {
        against += (against.empty() ? "" : ";") + word;
    }
    // The closest kind is written for every column, also one that has a kind, unlike the table's
    // last cell, which is then empty.
    line.Add(KindText(model, row.closest)).Add(ExactNumber(row.closestProbability)).Add(against);
    AddStatisticsFields(line, row.statistics);
    return line.Take();
}

// Builds one complete object ending in a line feed, so lines can be written one after another as
// JSON Lines. A column of no kind has null as its name.
std::string ColumnJsonLine(const KindsModel& model, const ColumnRow& row) {
    std::string text;
    const TarnwickColumnSummary& summary = row.summary;
    text +=
        "{\"index\":" + std::to_string(row.index) + ",\"column\":" + JsonExactString(row.header) +
        ",\"kind\":" + JsonKind(model, summary.kind) + ",\"name\":" +
        (summary.kind == TARNWICK_NO_KIND ? "null" : JsonExactString(model.Name(summary.kind))) +
        ",\"share\":" + JsonNumber(summary.share) +
        ",\"confidence\":" + JsonNumber(summary.confidence) +
        ",\"values\":" + std::to_string(summary.values) +
        ",\"empty\":" + std::to_string(summary.empty) +
        ",\"distinct\":" + std::to_string(summary.distinct) +
        ",\"distinct_capped\":" + (summary.distinctCapped ? "true" : "false") +
        ",\"alternatives\":[";
    // The comma depends on how many runners-up were written, not on i: when the first slot is
    // skipped, the second must still open the array without a comma.
    for (int i = 0, shown = 0; i < 2; ++i) {
        if (HasAlternative(summary, i)) {
            text += (shown++ == 0 ? "" : ",");
            text += "{\"kind\":" + JsonKind(model, summary.alternatives[i]) +
                    ",\"share\":" + JsonNumber(summary.alternativeShares[i]) + '}';
        }
    }
    text += "],\"examples\":[";
    for (std::size_t i = 0; i < row.examples.size(); ++i) {
        text += (i == 0 ? "" : ",") + JsonExactString(row.examples[i]);
    }
    text += "],\"closest\":" + JsonKind(model, row.closest) +
            ",\"closest_probability\":" + JsonNumber(row.closestProbability) + ",\"against\":[";
    const std::vector<std::string> against = AgainstWords(row.against);
    for (std::size_t i = 0; i < against.size(); ++i) {
        text += (i == 0 ? "" : ",") + JsonExactString(against[i]);
    }
    // No comma is needed after the bracket, since StatisticsJson begins with one; the brace then
    // closes the object opened with the index.
    text += ']' + StatisticsJson(row.statistics) + "}\n";
    return text;
}

}  // namespace tarnwick_tool
