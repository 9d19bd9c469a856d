/*
 * Sorts captured training output line by line into counters and leftover text, then words the
 * counters as one phrase. Lines are recognised by their fixed beginnings, and the results are
 * added to the summary passed in, so several outputs can be totalled by reusing it.
 */
#include "TrainingSummary.h"

#include <cstdlib>

namespace tarnwick_tool {

namespace {

const std::string kZeroCount = "WARNING: found 0 count for state: ";
const std::string kEnd = "End of training.";
const std::string kSampleLists = "Number of sample lists processed: ";
const std::string kSamples = "Total sample count: ";
const std::string kAccuracy = "Accuracy: ";

bool StartsWith(const std::string& text, const std::string& start) {
    // A text shorter than start compares unequal, so no length check is needed.
    return text.compare(0, start.size(), start) == 0;
}

// Only exactly 1 takes the singular: 0 gives "0 samples".
std::string Count(long count, const std::string& one, const std::string& many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

void SumUp(const std::string& output, TrainingSummary& summary) {
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        // A last line without a newline still counts. For "a\nb" the second pass sets end to 3 and
        // start to 4, which ends the loop.
        if (end == std::string::npos) {
            end = output.size();
        }
        const std::string line = output.substr(start, end - start);
        start = end + 1;
        if (StartsWith(line, kZeroCount)) {
            ++summary.zeroCounts;
        } else if (StartsWith(line, kSampleLists)) {
            // The number starts right after the prefix; atol yields 0 when there is none.
            summary.sampleLists += std::atol(line.c_str() + kSampleLists.size());
        } else if (StartsWith(line, kSamples)) {
            summary.samples += std::atol(line.c_str() + kSamples.size());
        } else if (!line.empty() && line != kEnd && !StartsWith(line, kAccuracy)) {
            summary.otherLines += line + '\n';
        }
    }
}

std::string Describe(const TrainingSummary& summary) {
    return Count(summary.sampleLists, "sample list", "sample lists") + " with " +
           Count(summary.samples, "sample", "samples") + "; " +
           (summary.zeroCounts == 0 ? std::string("no zero counts")
                                    : Count(summary.zeroCounts, "zero count", "zero counts") +
                                          " raised to the minimum");
}

}  // namespace tarnwick_tool
