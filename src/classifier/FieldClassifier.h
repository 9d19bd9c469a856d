// The engine behind every handle: tests lines as samples, the ranking of hypothesis states
// for a test-result string, and the evaluation of whole test files.
#ifndef TARNWICK_CLASSIFIER_FIELDCLASSIFIER_H
#define TARNWICK_CLASSIFIER_FIELDCLASSIFIER_H

#include <string>

#include "engine/BayesianEngine.h"
#include "network/DubiousData.h"

namespace tarnwick {

class FieldClassifier : public BayesianEngine {
  public:
    String GetTypeName() const override;
    void ProcessSampleLine(const String& line, int& listsDone) override;
    virtual void AnalyzeFile(const String& testFile, const String& resultFile);
    // The caller owns the ranked table it receives.
    virtual AutoPtr<DubiousDataLists> Analyze(const String& text);

  private:
    // The test results of the line being counted, without their dots; kept to reuse its memory.
    std::string m_results;
};

}  // namespace tarnwick

#endif
