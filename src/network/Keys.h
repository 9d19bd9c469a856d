// The key texts of the network and of the count table, built and split in this one place:
//   condition    H=<hypothesis state>                 (H=A)
//   conditional  <tag>=<test state>|<condition>       (T1=y|H=A)
//   observation  <condition>,<tag>!=-                 (H=A,T1!=-)
// A prior is stored under its condition, a conditional probability under its conditional key;
// the count table counts all three kinds.
#ifndef TARNWICK_NETWORK_KEYS_H
#define TARNWICK_NETWORK_KEYS_H

#include <string_view>
#include <utility>

#include "Bulwark/SmartString.h"

namespace tarnwick {

class Keys {
  public:
    static String Condition(const String& hypothesisState);
    static String Conditional(const String& tag, const String& testState, const String& condition);
    static String Observation(const String& condition, const String& tag);

    // A key names a conditional probability exactly when it holds "|".
    static bool IsConditional(const String& key) { return key.Contains("|"); }
    static bool IsCondition(const String& key) { return key.StartsWith(kConditionPrefix); }
    // The text before the first "=": a conditional key's tag. Traps as LeftOf does.
    static String TagOf(const String& key);
    // The text after the first "|": a conditional key's condition. Traps as RightOf does.
    static String ConditionOf(const String& conditionalKey);
    // The text after the first "=": a condition's hypothesis state. Traps as RightOf does.
    static String StateOf(const String& condition);
    // The hypothesis state of a condition Condition built, as a view into it.
    static std::string_view StateNameOf(std::string_view condition);
    // The condition of a key that Conditional built of tag and testState, as a view into it.
    static std::string_view ConditionAfter(std::string_view conditionalKey, std::string_view tag,
                                           std::string_view testState);
    // The text after the first "|H=": the hypothesis state of a conditional key, by which
    // probabilities of one test under one state are grouped. Traps as RightOf does.
    static String HypothesisStateOf(const String& conditionalKey);
    // The tag and the hypothesis state of a conditional key, as TagOf and HypothesisStateOf
    // give them, as views into the key; traps as they do.
    static std::pair<std::string_view, std::string_view> TagAndHypothesisStateOf(
        std::string_view conditionalKey);
    // True when key is tag=c|condition with one character c; gives c and the condition.
    static bool SplitConditional(std::string_view key, std::string_view tag, char& testState,
                                 std::string_view& condition);

  private:
    static constexpr std::string_view kConditionPrefix = "H=";
};

}  // namespace tarnwick

#endif
