/*
 * Joins key texts from their parts and cuts them apart again, either by searching for a separator
 * or by counting characters. Conditional and Observation extend a text made by Condition, so the
 * H= prefix is what the splitters rely on. The string_view results point into the caller's text,
 * which must outlive them.
 */
#include "network/Keys.h"

namespace tarnwick {

String Keys::Condition(const String& hypothesisState) {
    return String(std::string(kConditionPrefix) + hypothesisState.Std());
}

String Keys::Conditional(const String& tag, const String& testState, const String& condition) {
    return String(tag.Std() + "=" + testState.Std() + "|" + condition.Std());
}

String Keys::Observation(const String& condition, const String& tag) {
    return String(condition.Std() + "," + tag.Std() + "!=-");
}

String Keys::TagOf(const String& key) {
    return key.LeftOf("=");
}

String Keys::ConditionOf(const String& conditionalKey) {
    return conditionalKey.RightOf("|");
}

String Keys::StateOf(const String& condition) {
    return condition.RightOf("=");
}

// Cuts by length without checking the prefix, so H=A gives A; a text shorter than the prefix
// throws std::out_of_range.
std::string_view Keys::StateNameOf(std::string_view condition) {
    return condition.substr(kConditionPrefix.size());
}

std::string_view Keys::ConditionAfter(std::string_view conditionalKey, std::string_view tag,
                                      std::string_view testState) {
    // tag, "=", testState, "|".
    return conditionalKey.substr(tag.size() + 1 + testState.size() + 1);
}

String Keys::HypothesisStateOf(const String& conditionalKey) {
    return conditionalKey.RightOf("|H=");
}

std::pair<std::string_view, std::string_view> Keys::TagAndHypothesisStateOf(
    std::string_view conditionalKey) {
    const std::size_t equals = conditionalKey.find('=');
    const std::size_t state = conditionalKey.find("|H=");
    if (equals == std::string_view::npos || state == std::string_view::npos) {
        // The text's own searches report the key.
        TagOf(String(conditionalKey));
        HypothesisStateOf(String(conditionalKey));
    }
    // For T1=y|H=A, equals is 2 and state is 4, giving T1 and A.
    return {conditionalKey.substr(0, equals), conditionalKey.substr(state + 3)};
}

bool Keys::SplitConditional(std::string_view key, std::string_view tag, char& testState,
                            std::string_view& condition) {
    const std::size_t stateAt = tag.size() + 1;
    // The length test comes first to keep both indexes in range. With tag T1, stateAt is 3:
    // T1=y|H=A passes, while T1=yes|H=A fails because key[4] is e.
    if (key.size() < stateAt + 2 || key.substr(0, tag.size()) != tag || key[tag.size()] != '=' ||
        key[stateAt + 1] != '|') {
        return false;
    }
    testState = key[stateAt];
    condition = key.substr(stateAt + 2);
    return true;
}

}  // namespace tarnwick
