/*
 * Builds a single HTML page, styles and script included, with one card for each column. ReportPage
 * makes one pass with EachRow: each row is explained, turned into a card by Card, and counted
 * under its kind for the chips in the header. The notes are made after that pass, since it
 * collects the capped columns they name. Nothing goes to the output stream until all columns have
 * been read, so a failure leaves it untouched. Text taken from the file passes through Html on its
 * way into the markup.
 */
#include "ColumnsReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>

#include "ColumnExplanation.h"
#include "ColumnsNotes.h"
#include "ColumnsStatistics.h"
#include "Json.h"
#include "KindsText.h"

namespace tarnwick_tool {

namespace {

// The disagreeing values a card shows, and the widest a value is shown.
constexpr std::size_t kShownDisagreeing = 5;
// The width for values inside cards, through Shown. The charts cut their labels shorter, at 18 and
// 20.
constexpr std::size_t kValueWidth = 28;
// Shared by both charts. In TopChart a label has the first 130 units, a bar at most the next 130,
// and the count starts 4 after the bar, at 264 at the latest, which leaves 36 for its digits.
constexpr int kChartWidth = 300;

// Text as HTML shows it: valid UTF-8 as it is, other bytes as U+FFFD, markup escaped.
std::string Html(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        // Unsigned, because a plain char may be signed and bytes from 0x80 up would then compare
        // as negative.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // A length of 0 means that no valid sequence starts here. One replacement character
            // then stands for one byte, and the reading goes on at the next.
            const std::size_t length = Utf8Length(text.substr(i));
            out += length == 0 ? "\xEF\xBF\xBD" : std::string(text.substr(i, length));
            // At least one byte is passed over; with a length of 0 the loop would otherwise never
            // end.
            i += std::max<std::size_t>(length, 1);
            continue;
        }
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            // Quotes have to be escaped as well because Card puts this text into a double-quoted
            // attribute, data-find.
            case '"':
                out += "&quot;";
                break;
            default:
                // Control characters, tabs and line ends among them, become a visible mark
                // (U+2423) instead of vanishing as white space.
                out += c < 0x20 ? "\xE2\x90\xA3" : std::string(1, static_cast<char>(c));
        }
        ++i;
    }
    return out;
}

// A value as a card shows it: line ends escaped, long ones cut.
std::string Shown(std::string_view value) {
    // Cut first and escaped after. The other way round, the cut could fall inside an entity such
    // as "&amp;" and the width would count markup.
    return Html(Displayed(value, kValueWidth));
}

std::string Percent(double share) {
    char text[16];
    // Takes a share from 0 to 1: 0.1234 gives "12.3 %". The doubled sign in the format prints one
    // percent sign.
    std::snprintf(text, sizeof text, "%.1f %%", 100 * share);
    return text;
}

// The class names have to match those that Card and the charts write, and "hidden" is the one the
// script toggles. The content-visibility rule lets a browser skip the layout of cards out of view,
// with 360px assumed as their height until then, which keeps a page of many columns quick.
constexpr const char* kStyle = R"(
:root { --ink: #1d2733; --muted: #5b6775; --line: #d8dee6; --card: #ffffff; --page: #eef1f5;
        --kind: #1f5fbf; --none: #8a4b08; --bar: #4f8fdf; --odd: #b3261e; }
* { box-sizing: border-box; }
body { margin: 0; font: 13px/1.4 system-ui, sans-serif; color: var(--ink); background: var(--page); }
header { padding: 16px 20px 8px; }
h1 { font-size: 20px; margin: 0 0 4px; }
header p { margin: 2px 0; color: var(--muted); }
.kinds span { display: inline-block; margin: 2px 4px 2px 0; padding: 1px 8px; border-radius: 10px;
              background: var(--card); border: 1px solid var(--line); }
#filter { margin: 8px 0 0; padding: 5px 8px; width: 320px; max-width: 100%; border: 1px solid var(--line);
          border-radius: 4px; font: inherit; }
main { display: grid; grid-template-columns: repeat(auto-fill, minmax(340px, 1fr)); gap: 12px;
       padding: 8px 20px 20px; }
.card { background: var(--card); border: 1px solid var(--line); border-top: 4px solid var(--kind);
        border-radius: 6px; padding: 10px 12px; content-visibility: auto;
        contain-intrinsic-size: auto 360px; overflow: hidden; }
.card.nokind { border-top-color: var(--none); }
.card h2 { font-size: 15px; margin: 0; overflow-wrap: anywhere; }
.card h2 small { color: var(--muted); font-weight: normal; margin-right: 6px; }
.kind { margin: 2px 0 6px; font-weight: 600; color: var(--kind); }
.nokind .kind { color: var(--none); }
.kind small { font-weight: normal; color: var(--muted); }
dl { display: grid; grid-template-columns: max-content 1fr; gap: 1px 10px; margin: 6px 0; }
dt { color: var(--muted); }
dd { margin: 0; overflow-wrap: anywhere; }
svg { display: block; margin: 6px 0; }
svg text { font: 11px system-ui, sans-serif; fill: var(--ink); }
svg .bar { fill: var(--bar); }
.odd { margin: 4px 0 0; color: var(--odd); overflow-wrap: anywhere; }
.odd code, dd code { font: 12px ui-monospace, monospace; background: #f3f5f8; padding: 0 3px; border-radius: 3px; }
.hidden { display: none; }
)";

// Filters the cards by the text typed: a card stays when its column or kind holds it.
constexpr const char* kScript = R"(
(function () {
  var cards = Array.prototype.slice.call(document.querySelectorAll('.card'));
  var filter = document.getElementById('filter');
  filter.addEventListener('input', function () {
    var wanted = filter.value.toLowerCase();
    cards.forEach(function (card) {
      card.classList.toggle('hidden', wanted !== '' && card.dataset.find.indexOf(wanted) < 0);
    });
  });
  document.body.dataset.cards = String(cards.length);
})();
)";

// Both arguments go in as markup, so callers escape any text from the file beforehand. An empty
// value drops the whole entry, leaving no bare label.
std::string Term(const std::string& name, const std::string& value) {
    return value.empty() ? "" : "<dt>" + name + "</dt><dd>" + value + "</dd>";
}

std::string CountedList(const std::vector<std::pair<std::string, std::uint64_t>>& list,
                        bool blanksQuoted) {
    std::string text;
    for (const auto& [value, count] : list) {
        // The std::string around "<code>" is needed: the conditional before it yields a plain
        // pointer, and two pointers cannot be added. An empty value would show as nothing, so with
        // blanksQuoted it is written as a pair of quotes, already escaped since it bypasses Html.
        text += (text.empty() ? "" : ", ") + std::string("<code>") +
                (blanksQuoted && value.empty() ? "&quot;&quot;" : Shown(value)) + "</code> " +
                std::to_string(count);
    }
    return text;
}

// Horizontal bars of the top values, each with its count.
std::string TopChart(const ColumnStatisticsRow& row) {
    const auto& top = row.lists[TARNWICK_LIST_TOP_VALUES];
    if (top.empty()) {
        return "";
    }
    // The first entry sets the scale, so the list has to come with its largest count first; a
    // larger one further down would draw a bar wider than 130.
    const std::uint64_t most = top.front().second;
    const int height = 18 * static_cast<int>(top.size());
    std::string svg = "<svg width=\"" + std::to_string(kChartWidth) + "\" height=\"" +
                      std::to_string(height) + "\" role=\"img\" aria-label=\"top values\">";
    for (std::size_t i = 0; i < top.size(); ++i) {
        const int y = 18 * static_cast<int>(i);
        // Scaled to 130 for the largest count and rounded down: counts of 200 and 50 give widths
        // of 130 and 32. The outer max keeps a rare value visible as a bar of 1, the inner one
        // avoids dividing by zero.
        const int width =
            std::max(1, static_cast<int>(130.0 * static_cast<double>(top[i].second) /
                                         static_cast<double>(std::max<std::uint64_t>(most, 1))));
        // Each value has a strip 18 high, with the text baseline 13 down and the bar from 3 to 15,
        // so that label, bar and count line up.
        svg += "<text x=\"0\" y=\"" + std::to_string(y + 13) + "\">" +
               Html(Displayed(top[i].first, 18)) + "</text><rect class=\"bar\" x=\"130\" y=\"" +
               std::to_string(y + 3) + "\" width=\"" + std::to_string(width) +
               "\" height=\"12\"></rect><text x=\"" + std::to_string(134 + width) + "\" y=\"" +
               std::to_string(y + 13) + "\">" + std::to_string(top[i].second) + "</text>";
    }
    return svg + "</svg>";
}

// Vertical bars of equal bins from the minimum to the maximum.
std::string Histogram(const ColumnStatisticsRow& row) {
    const auto& bins = row.lists[TARNWICK_LIST_HISTOGRAM];
    // Starts at 1, not 0, so that bins that are all empty do not lead to a division by zero below.
    std::uint64_t most = 1;
    for (const auto& bin : bins) {
        most = std::max(most, bin.second);
    }
    // The list must not be empty, or this divides by zero; Card checks that before it calls. The
    // division rounds down: 12 bins give a step of 25 and bars 23 wide, with a gap of 2.
    const int step = kChartWidth / static_cast<int>(bins.size());
    std::string svg = "<svg width=\"" + std::to_string(kChartWidth) +
                      "\" height=\"78\" role=\"img\" aria-label=\"histogram\">";
    for (std::size_t i = 0; i < bins.size(); ++i) {
        // SVG counts y downwards, so a bar starts at 58 minus its height and all bars stand on the
        // line at 58. The fullest bin is 56 high from y 2; one with half its count is 28 high from
        // y 30. The title element shows the count when the pointer rests on a bar.
        const int height = static_cast<int>(56.0 * static_cast<double>(bins[i].second) /
                                            static_cast<double>(most));
        svg += "<rect class=\"bar\" x=\"" + std::to_string(step * static_cast<int>(i)) + "\" y=\"" +
               std::to_string(58 - height) + "\" width=\"" + std::to_string(step - 2) +
               "\" height=\"" + std::to_string(height) + "\"><title>" +
               std::to_string(bins[i].second) + "</title></rect>";
    }
    // The maximum is anchored at its end on the right edge, so a longer text grows to the left and
    // stays inside the chart.
    svg += "<text x=\"0\" y=\"74\">" + Html(Displayed(row.minimum, 20)) + "</text><text x=\"" +
           std::to_string(kChartWidth) + "\" y=\"74\" text-anchor=\"end\">" +
           Html(Displayed(row.maximum, 20)) + "</text>";
    return svg + "</svg>";
}

// Builds the card's list of figures, where an entry appears only if the column has something to
// say for it. Markup is put together here and text from the file is escaped piece by piece, as
// Term adds its value unchanged.
std::string Statistics(const ColumnRow& row) {
    const ColumnStatisticsRow& s = row.statistics;
    const TarnwickColumnSummary& summary = row.summary;
    std::string dl = "<dl>";
    // Empty fields are broken down by how they were written: with 50 of them, 40 as NA and 10
    // blank, the entry ends ", empty 50 (NA 40, "" 10)".
    dl +=
        Term("values", std::to_string(summary.values) +
                           (summary.empty > 0
                                ? ", empty " + std::to_string(summary.empty) + " (" +
                                      CountedList(s.lists[TARNWICK_LIST_EMPTY_MARKERS], true) + ")"
                                : ", none empty"));
    dl += Term("distinct",
               (s.stats.distinctEstimated ? "about " : "") + std::to_string(s.stats.distinct));
    if (s.hasRange) {
        dl += Term("range", "<code>" + Shown(s.minimum) + "</code> to <code>" + Shown(s.maximum) +
                                "</code>");
    }
    // Mean and quartiles are shown only when the values were ordered as numbers and at least one
    // could be; for other orders the figures are left out, not shown as 0.
    if (s.stats.order == TARNWICK_ORDER_NUMBER && s.stats.ordered > 0) {
        // One flag covers all three quartiles, so each of them gets the mark.
        const std::string about = s.stats.quartilesEstimated ? "~" : "";
        dl += Term("mean, std", Short(s.stats.mean) + ", " + Short(s.stats.deviation));
        dl += Term("quartiles", about + Short(s.stats.quartiles[0]) + ", " + about +
                                    Short(s.stats.quartiles[1]) + ", " + about +
                                    Short(s.stats.quartiles[2]));
    }
    if (summary.values > 0) {
        dl += Term("length",
                   std::to_string(s.stats.shortest) + " to " + std::to_string(s.stats.longest));
    }
    const auto& shapes = s.lists[TARNWICK_LIST_SHAPES];
    // Only the first shape of the list is shown, with its share of the column's values.
    if (!shapes.empty()) {
        dl += Term("shape", "<code>" + Html(shapes[0].first) + "</code> " +
                                Percent(ShareOf(shapes[0].second, summary.values)));
    }
    const auto& spellings = s.lists[TARNWICK_LIST_SPELLINGS];
    if (!spellings.empty()) {
        dl += Term("spelling", CountedList(spellings, false));
    }
    // A separator of 0 means that none was found. Either can be there without the other, hence the
    // two separate tests below.
    if (s.stats.decimalSeparator != 0 || s.stats.groupSeparator != 0) {
        std::string separators;
        if (s.stats.decimalSeparator != 0) {
            separators =
                "decimal <code>" + Html(std::string(1, s.stats.decimalSeparator)) + "</code>";
        }
        if (s.stats.groupSeparator != 0) {
            separators += (separators.empty() ? "" : ", ") + std::string("thousands <code>") +
                          Html(std::string(1, s.stats.groupSeparator)) + "</code>";
        }
        dl += Term("separators", separators);
    }
    return dl + "</dl>";
}

std::string Card(const KindsModel& model, const ColumnRow& row,
                 const ColumnExplanation& explanation) {
    const TarnwickColumnSummary& summary = row.summary;
    const bool hasKind = summary.kind != TARNWICK_NO_KIND;
    std::string runnersUp;
    for (int i = 0; i < 2; ++i) {
        // No kind with a share of 0 is an unused place. No kind with a share above 0 is a real
        // runner-up and is shown like the others.
        if (summary.alternatives[i] != TARNWICK_NO_KIND || summary.alternativeShares[i] > 0) {
            runnersUp += (runnersUp.empty() ? "" : ", ") +
                         Html(KindWords(model, summary.alternatives[i])) + ' ' +
                         Fixed(summary.alternativeShares[i]);
        }
    }
    // The text the filter searches: the whole header, though the heading cuts it at 60, and the
    // kind's id or the words "no kind", so that typing those finds the columns without one.
    std::string find = row.header + ' ' + (hasKind ? model.Id(summary.kind) : "no kind");
    // The script lowers the typed text and compares it as it is, so the stored text has to be
    // lower case already. Only A to Z are changed, which leaves the bytes of longer UTF-8
    // characters intact.
    std::transform(find.begin(), find.end(), find.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
    // The index gives each card an id of its own, such as "column-7", even when two columns have
    // the same header.
    std::string card = std::string("<section class=\"card") + (hasKind ? "" : " nokind") +
                       "\" id=\"column-" + std::to_string(row.index) + "\" data-find=\"" +
                       Html(find) + "\"><h2><small>#" + std::to_string(row.index) + "</small>" +
                       Html(Displayed(row.header, 60)) + "</h2>";
    card += "<p class=\"kind\">" +
            (hasKind ? Html(model.Id(summary.kind)) + " <small>" + Html(model.Name(summary.kind)) +
                           "</small>"
                     : std::string("no kind")) +
            "<br><small>share " + Fixed(summary.share) + ", confidence " +
            Fixed(summary.confidence) + (runnersUp.empty() ? "" : "; runners-up " + runnersUp) +
            "</small></p>";
    card += Statistics(row);
    // The histogram is preferred where there is one, and the top values stand in otherwise. This
    // test is also what keeps an empty list away from Histogram, which divides by its size.
    card += row.statistics.lists[TARNWICK_LIST_HISTOGRAM].empty() ? TopChart(row.statistics)
                                                                  : Histogram(row.statistics);
    if (!explanation.disagreeing.empty()) {
        // A column of no kind is explained against the kind that came closest.
        const int explained = hasKind ? summary.kind : row.closest;
        card += "<p class=\"odd\">Disagreeing with " + Html(KindWords(model, explained)) + ": ";
        // The values are shown in the order the explanation lists them, and those past the fifth
        // are dropped without a remark.
        for (std::size_t i = 0; i < explanation.disagreeing.size() && i < kShownDisagreeing; ++i) {
            const DistinctValue& value = explanation.disagreeing[i];
            card += (i == 0 ? "" : ", ") + std::string("<code>") + Shown(value.value) +
                    "</code> (" + Html(KindWords(model, value.kind)) + ")";
        }
        card += "</p>";
    }
    return card + "</section>\n";
}

// Gives the notes the same form as WriteNotes does for a table: "Note: " in front and the period
// added at the end, with empty notes skipped.
std::string NoteParagraphs(const std::vector<std::string>& notes) {
    std::string paragraphs;
    for (const std::string& note : notes) {
        paragraphs += note.empty() ? "" : "<p>Note: " + Html(note) + ".</p>";
    }
    return paragraphs;
}

}  // namespace

bool ReportPage(KindsModel& model, Profile& profile, const ColumnsOptions& options,
                std::ostream& out) {
    std::string cards;
    std::map<std::string, int> kinds;
    // Only the finished markup and the counts are kept from each column, so the rows themselves
    // need not all be in memory at once.
    const bool read = profile.EachRow([&](const ColumnRow& row) {
        ColumnExplanation explanation;
        // Asking the library about the same column again is possible here because the row holds
        // copies of its texts. Returning false ends the pass, and with it the page.
        if (!Explain(model, profile.Column(row.index), row, explanation)) {
            return false;
        }
        cards += Card(model, row, explanation);
        // Columns without a kind are counted too, under the words KindWords gives for them. The
        // map sorts its keys, so the chips come out in the order of their text, not of the
        // columns.
        ++kinds[KindWords(model, row.summary.kind)];
        return true;
    });
    if (!read) {
        return false;
    }
    // Has to come after the pass above, which fills the list of capped columns that the notes
    // read.
    const std::vector<std::string> notes = ProfileNotes(profile);
    std::string chips;
    for (const auto& [kind, count] : kinds) {
        chips += "<span>" + Html(kind) + " " + std::to_string(count) + "</span>";
    }
    // A file given as "-" is named in words, in both the title and the heading.
    const std::string file = options.file == "-" ? "standard input" : options.file;
    // The cards go out as they are, not copied into one page.
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<title>Columns of "
        << Html(file) << "</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n<header><h1>"
        << "Columns of " << Html(file) << "</h1><p>" << profile.Figures().rows << " rows, "
        << profile.Columns() << " columns</p>" << NoteParagraphs(notes) << "<p class=\"kinds\">"
        << chips
        << "</p><input id=\"filter\" type=\"search\" placeholder=\"Filter by column or kind\" "
           "aria-label=\"Filter by column or kind\"></header>\n<main>\n"
        << cards << "</main>\n<script>" << kScript << "</script>\n</body>\n</html>\n";
    return true;
}

}  // namespace tarnwick_tool
