/*
 * Works out and prints why one CSV column was given its kind. RunExplanation turns the text of
 * --explain into a column, has Explain fill a ColumnExplanation, and writes it as a table or as
 * one JSON object. Explain classifies each distinct value the column keeps, adds the results up by
 * likeliest kind and picks out the values that disagree. Both writers read the same ColumnRow and
 * ColumnExplanation and change neither, so a new figure has to be added to each of them. The
 * profile's rows must have been read before RunExplanation is called.
 */
#include "ColumnExplanation.h"

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

#include "Commands.h"
#include "Json.h"
#include "KindsText.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {

namespace {

// The most values --explain lists as disagreeing with their column's kind.
constexpr std::size_t kDisagreeing = 10;
// The most distinct values a column keeps (TarnwickColumnDistinct's bound).
constexpr std::uint64_t kKeptDistinct = 65536;

// The column that --explain names: its header text, else its 0-based index; -1 when none,
// and in headed the columns of that header when more than one has it.
int FindColumn(const std::vector<ColumnRow>& rows, const std::string& named,
               std::vector<int>& headed) {
    // Every row is looked at, without stopping at the first match, so that a repeated header is
    // noticed. Header text goes before position: if column 0 is headed "2", then "2" means column
    // 0 and not the third column.
    for (const ColumnRow& row : rows) {
        if (row.header == named) {
            headed.push_back(row.index);
        }
    }
    if (headed.size() == 1) {
        return headed.front();
    }
    if (headed.size() > 1) {
        return -1;
    }
    // The tests run from left to right and guard std::stoul, which throws on text without digits
    // and on numbers too large for it. At most 9 digits get through, so the largest is 999999999,
    // which also fits an int. With 3 columns "2" gives index 2, while "3" falls through to -1.
    if (!named.empty() && named.find_first_not_of("0123456789") == std::string::npos &&
        named.size() < 10 && std::stoul(named) < rows.size()) {
        return static_cast<int>(std::stoul(named));
    }
    return -1;
}

// The kind a column is explained against: its own, or for a column of no kind the kind that
// came closest.
int ExplainedKind(const ColumnRow& row) {
    return row.summary.kind != TARNWICK_NO_KIND ? row.summary.kind : row.closest;
}

}  // namespace

// Appends to explanation.kinds and explanation.disagreeing without clearing them, so the caller
// passes a fresh ColumnExplanation. The column and the row must describe the same column, since
// the number of values to fetch comes from the row's summary. On false, explanation may be partly
// filled.
bool Explain(KindsModel& model, TarnwickColumn* column, const ColumnRow& row,
             ColumnExplanation& explanation) {
    const TarnwickColumnSummary& summary = row.summary;
    const int explained = ExplainedKind(row);
    // Whole numbers agree with a column of decimals, which takes them in.
    int absorbed = TARNWICK_NO_KIND;
    // The kind is tested first because a column may have neither a kind nor a closest one, and
    // then there is no id to ask for. For kinds other than decimal, absorbed stays
    // TARNWICK_NO_KIND.
    if (explained != TARNWICK_NO_KIND && model.Id(explained) == "decimal") {
        TarnwickKindsFind(model.Handle(), "integer", &absorbed);
    }
    int count = 0;
    if (TarnwickKindsCount(model.Handle(), &count) != 0) {
        return false;
    }
    // One slot more than the model has kinds, so the buffers hold at least one element and
    // kinds[0] can be read below even when the count is 0.
    std::vector<int> kinds(static_cast<std::size_t>(count) + 1);
    std::vector<double> confidences(kinds.size());
    // Goes in as the room in the buffer and comes back as the number of kinds written there.
    int named = static_cast<int>(kinds.size());
    if (TarnwickColumnNamedKinds(column, kinds.data(), &named) != 0) {
        return false;
    }
    // Copied now because the loop below uses the same buffer again for each value's
    // classification.
    explanation.named.assign(kinds.begin(), kinds.begin() + named);
    std::vector<DistinctValue> values;
    // A column can count more distinct values than it keeps: with 70000 counted, only the first
    // 65536 are asked for. The tallies then cover the kept values alone.
    const std::uint64_t kept = std::min(summary.distinct, kKeptDistinct);
    for (std::uint64_t i = 0; i < kept; ++i) {
        const char* text = nullptr;
        std::size_t length = 0;
        DistinctValue value;
        // Set again for each value, since the call replaces the capacity with the number of kinds
        // it wrote.
        int written = static_cast<int>(kinds.size());
        if (TarnwickColumnDistinct(column, i, &text, &length, &value.count) != 0 ||
            TarnwickColumnClassify(column, text, length, kinds.data(), confidences.data(),
                                   &written) != 0) {
            return false;
        }
        // Built from pointer and length, so a NUL byte inside the value does not cut it short.
        value.value.assign(text, length);
        // The first kind listed is taken as the likeliest, so this relies on the library's order
        // of results.
        value.kind = kinds[0];
        value.kindConfidence = confidences[0];
        // When the explained kind is not among those written, columnConfidence keeps its initial 0
        // and the value sorts to the front of the disagreeing ones.
        for (int k = 0; k < written; ++k) {
            if (kinds[static_cast<std::size_t>(k)] == explained) {
                value.columnConfidence = confidences[static_cast<std::size_t>(k)];
            }
        }
        auto tally = std::find_if(explanation.kinds.begin(), explanation.kinds.end(),
                                  [&](const KindTally& t) { return t.kind == value.kind; });
        if (tally == explanation.kinds.end()) {
            explanation.kinds.push_back({value.kind, 0, 0});
            // Taken again from the end because push_back may move the vector's elements, which
            // leaves the earlier iterator invalid.
            tally = explanation.kinds.end() - 1;
        }
        // Two distinct values of one kind that occur 5 and 3 times add up to distinct 2 and values
        // 8.
        ++tally->distinct;
        tally->values += value.count;
        values.push_back(std::move(value));
    }
    // The stable sort leaves kinds with equal value counts in the order they were first met, so
    // the same column gives the same output each time.
    std::stable_sort(explanation.kinds.begin(), explanation.kinds.end(),
                     [](const KindTally& a, const KindTally& b) { return a.values > b.values; });
    std::stable_sort(values.begin(), values.end(),
                     [](const DistinctValue& a, const DistinctValue& b) {
                         return a.columnConfidence < b.columnConfidence;
                     });
    // The values are already in ascending order of confidence, so the first ones to pass the test
    // are the strongest disagreements. Moving them out is fine because the local list is not read
    // afterwards.
    for (DistinctValue& value : values) {
        // The check of absorbed against TARNWICK_NO_KIND matters for columns that are not decimal:
        // without it, values of no kind would equal absorbed and drop out of the list. In a
        // decimal column, a value whose likeliest kind is integer is passed over.
        if (explanation.disagreeing.size() < kDisagreeing && value.kind != explained &&
            (value.kind != absorbed || absorbed == TARNWICK_NO_KIND)) {
            explanation.disagreeing.push_back(std::move(value));
        }
    }
    return true;
}

namespace {

std::string ExplanationTable(const KindsModel& model, const ColumnRow& row, const std::string& file,
                             const ColumnExplanation& explanation) {
    const TarnwickColumnSummary& summary = row.summary;
    // A column of no kind says which kind came closest, how likely it was and what counted
    // against it.
    std::string figures;
    // The long form needs a closest kind to name. A column with neither a kind nor a closest one
    // takes the other branch, where KindWords is given TARNWICK_NO_KIND.
    if (summary.kind == TARNWICK_NO_KIND && row.closest != TARNWICK_NO_KIND) {
        std::string against;
        for (const std::string& word : AgainstWords(row.against)) {
            against += (against.empty() ? "" : ", ") + word;
        }
        figures = "no kind (confidence " + Fixed(summary.confidence) + "); closest " +
                  model.Id(row.closest) + " at " + Fixed(row.closestProbability) +
                  (against.empty() ? "" : " (against it: " + against + ")") + ", share " +
                  Fixed(summary.share);
    } else {
        figures = KindWords(model, summary.kind) + ", share " + Fixed(summary.share) +
                  ", confidence " + Fixed(summary.confidence);
    }
    std::string text =
        "Column " + std::to_string(row.index) + " '" + Displayed(row.header, kHeaderWidth) +
        "' of " + (file == "-" ? std::string("standard input") : "FILE '" + file + "'") + ": " +
        figures + "; " + std::to_string(summary.values) + " values, " +
        std::to_string(summary.empty) + " empty, " + std::to_string(summary.distinct) +
        (summary.distinctCapped ? "+" : "") + " distinct\n";
    if (!explanation.named.empty()) {
        std::string ids;
        for (int named : explanation.named) {
            ids += (ids.empty() ? "" : ", ") + model.Id(named);
        }
        text += "Its header names " + ids +
                ": each value is taken to be 1000 times likelier of those kinds its checks and "
                "lists allow\n";
    }
    text += std::string("\nThe kinds of its distinct values") +
            (explanation.named.empty() ? "" : " (weighed by the header)") + "\n";
    // One flag for each cell of a row, true for the columns that hold numbers; it has to change
    // together with the cells added below.
    Table kinds({false, true, true, true});
    kinds.Add({"kind", "distinct", "values", "share"});
    for (const KindTally& tally : explanation.kinds) {
        // The share is of all the column's values and not of those tallied, so the shares can add
        // up to less than the whole when some distinct values were not kept.
        kinds.Add({KindText(model, tally.kind), std::to_string(tally.distinct),
                   std::to_string(tally.values), Fixed(ShareOf(tally.values, summary.values))});
    }
    text += kinds.Text() + '\n';
    // Uses the same choice of kind as Explain, so the heading names the kind the values were
    // compared with.
    const std::string kind = KindWords(model, ExplainedKind(row));
    if (explanation.disagreeing.empty()) {
        return text + "No value's likeliest kind is other than " + kind + ".\n";
    }
    text += "The values that disagree most with " + kind + "\n";
    Table values({false, true, true, false, true});
    values.Add({"value", "count", "confidence in " + kind, "likeliest kind", "its confidence"});
    for (const DistinctValue& value : explanation.disagreeing) {
        values.Add({Displayed(value.value, kExampleWidth), std::to_string(value.count),
                    Fixed(value.columnConfidence), KindText(model, value.kind),
                    Fixed(value.kindConfidence)});
    }
    return text + values.Text();
}

// Builds the object by hand in a fixed order of keys and ends it with a line end. Header and
// values go through JsonExactString without a display width, unlike in the table.
std::string ExplanationJson(const KindsModel& model, const ColumnRow& row,
                            const ColumnExplanation& explanation) {
    const TarnwickColumnSummary& summary = row.summary;
    std::string text =
        "{\"index\":" + std::to_string(row.index) + ",\"column\":" + JsonExactString(row.header) +
        ",\"kind\":" + JsonKind(model, summary.kind) + ",\"share\":" + JsonNumber(summary.share) +
        ",\"confidence\":" + JsonNumber(summary.confidence) +
        ",\"values\":" + std::to_string(summary.values) +
        ",\"empty\":" + std::to_string(summary.empty) +
        ",\"distinct\":" + std::to_string(summary.distinct) +
        ",\"distinct_capped\":" + (summary.distinctCapped ? "true" : "false") +
        ",\"closest\":" + JsonKind(model, row.closest) +
        ",\"closest_probability\":" + JsonNumber(row.closestProbability) + ",\"named\":[";
    for (std::size_t i = 0; i < explanation.named.size(); ++i) {
        text += (i == 0 ? "" : ",") + JsonKind(model, explanation.named[i]);
    }
    text += "],\"kinds\":[";
    for (std::size_t i = 0; i < explanation.kinds.size(); ++i) {
        const KindTally& tally = explanation.kinds[i];
        // The std::string is needed because two character literals cannot be joined with +.
        text += (i == 0 ? "{" : ",{") + std::string("\"kind\":") + JsonKind(model, tally.kind) +
                ",\"distinct\":" + std::to_string(tally.distinct) +
                ",\"values\":" + std::to_string(tally.values) +
                ",\"share\":" + JsonNumber(ShareOf(tally.values, summary.values)) + "}";
    }
    text += "],\"disagreeing\":[";
    for (std::size_t i = 0; i < explanation.disagreeing.size(); ++i) {
        const DistinctValue& value = explanation.disagreeing[i];
        text += (i == 0 ? "{" : ",{") + std::string("\"value\":") + JsonExactString(value.value) +
                ",\"count\":" + std::to_string(value.count) +
                ",\"confidence\":" + JsonNumber(value.columnConfidence) +
                ",\"likeliest\":" + JsonKind(model, value.kind) +
                ",\"likeliest_confidence\":" + JsonNumber(value.kindConfidence) + "}";
    }
    return text + "]}\n";
}

}  // namespace

int RunExplanation(KindsModel& model, Profile& profile, const ColumnsOptions& options) {
    std::vector<int> headed;
    const int index = FindColumn(profile.Rows(), options.explain, headed);
    const std::string file =
        options.file == "-" ? std::string("standard input") : "FILE '" + options.file + "'";
    // Has to come before the test for a negative index: FindColumn returns -1 for a repeated
    // header too, and only headed tells the two cases apart.
    if (headed.size() > 1) {
        std::string columns;
        for (std::size_t i = 0; i < headed.size(); ++i) {
            // Columns 1, 4 and 6 are written as "1, 4 and 6": nothing before the first, " and "
            // before the last, a comma before those between.
            columns += (i == 0                   ? ""
                        : i + 1 == headed.size() ? " and "
                                                 : ", ") +
                       std::to_string(headed[i]);
        }
        std::cerr << "tarnwick: columns " << columns << " of " << file << " are headed '"
                  << options.explain << "': give the 0-based index of the one to explain\n";
        return kExitLibraryFailure;
    }
    if (index < 0) {
        std::string columns;
        for (const ColumnRow& row : profile.Rows()) {
            columns += (columns.empty() ? "" : ", ") + row.header;
        }
        std::cerr << "tarnwick: no column " << options.explain
                  << " (by header or 0-based index) in "
                  << (options.file == "-" ? std::string("standard input")
                                          : "FILE '" + options.file + "'")
                  << (columns.empty() ? ", which has no columns" : "; its columns: " + columns)
                  << '\n';
        return kExitLibraryFailure;
    }
    // FindColumn may return a row's own index, so this relies on each row standing in Rows() at
    // the position its index gives.
    const ColumnRow& row = profile.Rows()[static_cast<std::size_t>(index)];
    TarnwickColumn* column = profile.Column(index);
    ColumnExplanation explanation;
    // The null test comes first, so Explain is not called without a column.
    if (column == nullptr || !Explain(model, column, row, explanation)) {
        return kExitLibraryFailure;
    }
    std::cout << (options.format == "json"
                      ? ExplanationJson(model, row, explanation)
                      : ExplanationTable(model, row, options.file, explanation));
    const LibraryConsole console(ConsoleChoice{});
    return FinishStandardOutput(console) ? kExitSuccess : kExitLibraryFailure;
}

}  // namespace tarnwick_tool
