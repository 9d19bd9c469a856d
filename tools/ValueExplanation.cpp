/*
 * Explains one value per call to Take: the text is split into key and value, Weigh fills the
 * members from the kinds library, and a text block or a JSON line is built from them and printed.
 * The members hold the state of the current value only, so the formatting methods are valid only
 * after Weigh has succeeded. Weights and test names are parallel vectors matched by index.
 */
#include "ValueExplanation.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

#include "Json.h"
#include "KindsText.h"
#include "LibraryConsole.h"

namespace tarnwick_tool {

namespace {

// A weight as the text shows it: exact zero as 0, others signed with three decimals.
std::string WeightText(double weight) {
    // Only a true zero becomes "0"; a tiny weight such as 0.0001 still shows as "+0.000".
    if (weight == 0) {
        return "0";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%+.3f", weight);
    return text;
}

// A confidence with six decimals.
std::string Fixed6(double number) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", number);
    return text;
}

}  // namespace

bool Explanation::Take(const std::string& text) {
    std::string key;
    std::string value;
    if (!SplitKeyed(m_options, text, key, value)) {
        return false;
    }
    // Nothing has been printed for this value yet, so a failure here leaves no partial block
    // behind.
    if (!Weigh(value)) {
        return false;
    }
    std::cout << (m_options.format == "json" ? JsonLine(key, value) : TextBlock(key, value));
    m_first = false;
    return !StandardOutputFailed();
}

bool Explanation::Weigh(const std::string& value) {
    // Passed in as the room in both arrays; afterwards it bounds the search for the kind asked
    // for.
    int written = static_cast<int>(m_kinds.size());
    const char* results = nullptr;
    int tests = 0;
    if (TarnwickKindsClassify(m_model.Handle(), value.data(), value.size(), m_kinds.data(),
                              m_confidences.data(), &written) != 0 ||
        TarnwickKindsResults(m_model.Handle(), value.data(), value.size(), &results) != 0 ||
        TarnwickKindsTestCount(m_model.Handle(), &tests) != 0) {
        return false;
    }
    // Copied into a string, because more library calls follow before the text is used.
    m_results = results;
    // The likeliest kind other than the one asked for; without one, the runner-up.
    int place = 0;
    // Say the ranking is 7, 3, 5. Against 7, place is 1 and the pair is 3 against 7; against 5,
    // place stays 0 and the pair is 7 against 5. The first of the pair can therefore have the
    // lower confidence.
    if (m_against != kRunnerUp) {
        place = m_kinds[0] == m_against ? 1 : 0;
    }
    m_kind = m_kinds[static_cast<std::size_t>(place)];
    m_kindConfidence = m_confidences[static_cast<std::size_t>(place)];
    int other = 1;
    if (m_against != kRunnerUp) {
        other = static_cast<int>(std::find(m_kinds.begin(), m_kinds.begin() + written, m_against) -
                                 m_kinds.begin());
    }
    m_other = m_kinds[static_cast<std::size_t>(other)];
    m_otherConfidence = m_confidences[static_cast<std::size_t>(other)];
    // Makes room for one weight per test of the model; the vector is cut to the number actually
    // weighed after the call.
    m_weights.resize(static_cast<std::size_t>(tests));
    int weighed = tests;
    if (TarnwickKindsExplain(m_model.Handle(), value.data(), value.size(), m_kind, m_other,
                             m_weights.data(), &weighed) != 0) {
        return false;
    }
    m_weights.resize(static_cast<std::size_t>(weighed));
    m_names.clear();
    // Names are looked up by each weight's test number, in the order of the weights, so that index
    // i means the same test in both vectors.
    for (const TarnwickKindsWeight& weight : m_weights) {
        const char* name = nullptr;
        if (TarnwickKindsTest(m_model.Handle(), weight.test, &name) != 0) {
            return false;
        }
        m_names.emplace_back(name);
    }
    return true;
}

std::string Explanation::KindText(int kind) const {
    return kind == TARNWICK_NO_KIND ? "- (no kind)" : m_model.Id(kind);
}

// The value is a set of two bits: 1 for m_kind, 2 for m_other, 3 for both. Anything else gives an
// empty text, which the table takes as no remark.
std::string Explanation::RulesText(int rules) const {
    switch (rules) {
        case 1:
            return "rules out " + KindText(m_kind);
        case 2:
            return "rules out " + KindText(m_other);
        case 3:
            return "rules out both";
        default:
            return {};
    }
}

std::string Explanation::TextBlock(const std::string& key, const std::string& value) const {
    // The blank line goes before every block but the first, so the output neither starts nor ends
    // with one.
    std::string text = m_first ? "" : "\n";
    if (m_options.keyed) {
        text += "Key: " + key + '\n';
    }
    text += "Value: " + value + '\n';
    text += "Test results: " + m_results + '\n';
    text += "Kind: " + KindText(m_kind) + " (confidence " + Fixed6(m_kindConfidence) +
            ") against " + KindText(m_other) + " (" + Fixed6(m_otherConfidence) + ")\n";
    if (m_weights.empty()) {
        return text + "An empty value has no tests to weigh.\n";
    }
    // Starting from the heading's own length keeps width at 6 or more, so width - 6 below cannot
    // wrap around. A weight of "+12.345" makes it 7 and moves the heading one space right.
    std::size_t width = std::string("weight").size();
    for (const TarnwickKindsWeight& weight : m_weights) {
        width = std::max(width, WeightText(weight.weight).size());
    }
    std::size_t nameWidth = std::string("test").size();
    for (const std::string& name : m_names) {
        nameWidth = std::max(nameWidth, Width(name));
    }
    text += '\n' + std::string(width - 6, ' ') + "weight  state  test" + '\n';
    for (std::size_t i = 0; i < m_weights.size(); ++i) {
        const std::string weight = WeightText(m_weights[i].weight);
        const std::string rules = RulesText(m_weights[i].rules);
        // Weights are right-aligned. The one-letter state and six spaces fill the same seven
        // columns as "state" and its two spaces in the heading.
        std::string line = std::string(width - weight.size(), ' ') + weight + "  " +
                           m_weights[i].state + "      " + m_names[i];
        // The name is padded only when a remark follows, which avoids trailing spaces.
        if (!rules.empty()) {
            line += std::string(nameWidth - Width(m_names[i]), ' ') + "  " + rules;
        }
        text += line + '\n';
    }
    return text;
}

std::string Explanation::JsonLine(const std::string& key, const std::string& value) const {
    // Without keys the field is a bare null, not a quoted string, so it stays distinct from an
    // empty key.
    std::string line = "{\"key\":" + (m_options.keyed ? JsonExactString(key) : "null") +
                       ",\"value\":" + JsonExactString(value) +
                       ",\"results\":" + JsonString(m_results) +
                       ",\"kind\":" + JsonKind(m_model, m_kind) +
                       ",\"confidence\":" + JsonNumber(m_kindConfidence) +
                       ",\"against\":" + JsonKind(m_model, m_other) +
                       ",\"against_confidence\":" + JsonNumber(m_otherConfidence) + ",\"tests\":[";
    for (std::size_t i = 0; i < m_weights.size(); ++i) {
        const TarnwickKindsWeight& weight = m_weights[i];
        // Builds the inside of the rules_out array: empty for 0, one kind for 1 or 2, and for 3
        // both kinds with a comma between them.
        std::string ruled;
        if ((weight.rules & 1) != 0) {
            ruled = JsonKind(m_model, m_kind);
        }
        if ((weight.rules & 2) != 0) {
            ruled += (ruled.empty() ? "" : ",") + JsonKind(m_model, m_other);
        }
        line += (i == 0 ? "{" : ",{") + std::string("\"test\":") + std::to_string(weight.test) +
                ",\"name\":" + JsonString(m_names[i]) +
                ",\"state\":" + JsonString(std::string(1, weight.state)) +
                ",\"weight\":" + JsonNumber(weight.weight) + ",\"rules_out\":[" + ruled + "]}";
    }
    return line + "]}\n";
}

}  // namespace tarnwick_tool
