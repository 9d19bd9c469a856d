// The library's output of a training (a warning for each zero count, then its summary) summed
// up in a few words for a person; --verbose shows it as the library writes it instead.
#ifndef TARNWICK_TOOLS_TRAININGSUMMARY_H
#define TARNWICK_TOOLS_TRAININGSUMMARY_H

#include <string>

namespace tarnwick_tool {

struct TrainingSummary {
    long sampleLists = 0;
    long samples = 0;
    long zeroCounts = 0;
    // Every line of the output that is neither a zero-count warning, nor the summary, nor an
    // evaluation's accuracy, as it came: nothing the library says is lost.
    std::string otherLines;
};

// Adds what one call of the library wrote to standard output (progress displays removed).
void SumUp(const std::string& output, TrainingSummary& summary);

// "1 sample list with 5 samples; 2 zero counts raised to the minimum".
std::string Describe(const TrainingSummary& summary);

}  // namespace tarnwick_tool

#endif
