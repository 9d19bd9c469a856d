// What classifying one value needs beside the model, owned by its caller (a column, a thread,
// a call of the C entry points): the model is only read once opened, so that every thread and
// every column shares one, each with a state of its own.
#ifndef TARNWICK_KINDS_CLASSIFYSTATE_H
#define TARNWICK_KINDS_CLASSIFYSTATE_H

#include <cstddef>
#include <string>
#include <vector>

#include "kinds/model/Extractor.h"

namespace tarnwick::kinds {

// A kind of a ranking: an index into the model's kinds, or -1 for the background of no kind.
struct RankedKind {
    int kind;
    double confidence;
};

// One test's part in a value's kind: see TarnwickKindsWeight.
struct TestWeight {
    int test;
    char state;
    double weight;
    int rules;
};

struct ClassifyState {
    // The test-result string of the value last scored or extracted.
    std::string results;
    // The states that value may be of, in the network's order.
    std::vector<std::size_t> allowedStates;
    // The confidence of each hypothesis state of the network for that value.
    std::vector<double> confidences;
    // The last ranking, and the order of states it was made in.
    std::vector<RankedKind> ranking;
    std::vector<std::size_t> order;
    // The last explanation.
    std::vector<TestWeight> weights;
    // The scorer's sums per state and the rows it adds.
    std::vector<double> scores;
    std::vector<std::size_t> rows;
    // The extractor's words and keys of the value.
    Extractor::Scratch scratch;
};

}  // namespace tarnwick::kinds

#endif
