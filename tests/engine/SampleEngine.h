// The engine base with the smallest concrete sample-line handling, so that counting can be
// driven sample by sample.
#ifndef TARNWICK_TESTS_ENGINE_SAMPLEENGINE_H
#define TARNWICK_TESTS_ENGINE_SAMPLEENGINE_H

#include <string>
#include <utility>
#include <vector>

#include "engine/BayesianEngine.h"

namespace tarnwick::testing {

class SampleEngine : public BayesianEngine {
  public:
    void ProcessSampleLine(const String&, int&) override {}

    // Every count key in table order, with its count.
    std::vector<std::pair<std::string, int>> AllCounts() {
        std::vector<std::pair<std::string, int>> counts;
        for (std::int32_t i = 0; i < Counts().Size(); ++i) {
            counts.emplace_back(Counts().KeyAt(i).Std(), Counts().CountAt(i));
        }
        return counts;
    }

    // The count keys whose counts are not 0, with their counts.
    std::vector<std::pair<std::string, int>> RaisedCounts() {
        std::vector<std::pair<std::string, int>> raised;
        for (const auto& count : AllCounts()) {
            if (count.second != 0) {
                raised.push_back(count);
            }
        }
        return raised;
    }
};

}  // namespace tarnwick::testing

#endif
