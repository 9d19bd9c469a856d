// Why each value got its kind (kind --explain): its test results, and each test's weight for
// the winning kind against the runner-up or the kind asked for.
#ifndef TARNWICK_TOOLS_VALUEEXPLANATION_H
#define TARNWICK_TOOLS_VALUEEXPLANATION_H

#include <string>
#include <vector>

#include "KindsCommands.h"
#include "KindsModel.h"

namespace tarnwick_tool {

// The against of an explanation of each value's winner against its runner-up.
constexpr int kRunnerUp = TARNWICK_NO_KIND - 1;

// Why each value got its kind: its test results, and each test's weight for the winning kind
// against the runner-up (or against the kind asked for), largest first.
class Explanation {
  public:
    Explanation(const KindOptions& options, KindsModel& model, int entries, int against)
        : m_options(options),
          m_model(model),
          m_against(against),
          m_kinds(static_cast<std::size_t>(entries)),
          m_confidences(static_cast<std::size_t>(entries)) {}

    // False when the run must stop, as Classification::Take.
    bool Take(const std::string& text);

  private:
    bool Weigh(const std::string& value);

    std::string KindText(int kind) const;
    std::string RulesText(int rules) const;
    std::string TextBlock(const std::string& key, const std::string& value) const;
    std::string JsonLine(const std::string& key, const std::string& value) const;

    const KindOptions& m_options;
    KindsModel& m_model;
    int m_against;
    std::vector<int> m_kinds;
    std::vector<double> m_confidences;
    std::string m_results;
    int m_kind = TARNWICK_NO_KIND;
    int m_other = TARNWICK_NO_KIND;
    double m_kindConfidence = 0;
    double m_otherConfidence = 0;
    std::vector<TarnwickKindsWeight> m_weights;
    std::vector<std::string> m_names;
    bool m_first = true;
};

}  // namespace tarnwick_tool

#endif
