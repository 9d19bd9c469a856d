// The engine behind every handle: tests lines as samples, the ranking of hypothesis states
// for a test-result string, and the evaluation of whole test files.
#ifndef TARNWICK_CLASSIFIER_FIELDCLASSIFIER_H
#define TARNWICK_CLASSIFIER_FIELDCLASSIFIER_H

#include <string>
#include <string_view>
#include <vector>

#include "Bulwark/Vector.h"
#include "engine/BayesianEngine.h"
#include "network/DubiousData.h"

namespace tarnwick {

class FieldClassifier : public BayesianEngine {
  public:
    String GetTypeName() const override;
    void ProcessSampleLine(const String& line, int& listsDone) override;
    virtual void AnalyzeFile(const String& testFile, const String& resultFile);
    // The caller owns the ranked table it receives: the entries of Rank, as items.
    virtual AutoPtr<DubiousDataLists> Analyze(const String& text);

    // One entry of a ranking: a hypothesis state's name and its confidence.
    struct RankedState {
        std::string_view name;
        double confidence;
    };
    // The one analysis of a test-result string ("." characters ignored): every hypothesis
    // state by decreasing confidence, equal confidences in the network's order of states.
    // Valid until the next analysis or initialisation.
    const Vector<RankedState>& Rank(std::string_view text);

  private:
    void CheckInitialized();
    void OrderByConfidence(const std::vector<double>& levels);

    // Buffers kept to reuse their memory: the test results of the line being counted and of
    // the string being analysed, without their dots, and the last ranking.
    std::string m_results;
    std::string m_analysisResults;
    std::vector<std::int32_t> m_order;
    Vector<RankedState> m_ranking;
};

}  // namespace tarnwick

#endif
