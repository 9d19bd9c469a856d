// The DP and CP figures of a network, per test the largest difference of percentages within
// one group: a DP group holds one hypothesis state's percentages under every result of the
// test, a CP group every state's percentage under one result. The percentages are questions
// to the engine's inference, so they fill its caches as any other question does.
#ifndef TARNWICK_NETWORK_FIGURES_H
#define TARNWICK_NETWORK_FIGURES_H

#include "Bulwark/HashTable.h"
#include "Bulwark/SmartString.h"
#include "network/DubiousData.h"

namespace tarnwick {

class Inference;

class Figures {
  public:
    static AutoPtr<DubiousDataLists> DPValues(Inference& inference);
    static AutoPtr<DubiousDataLists> CPValues(Inference& inference);
    // The largest difference of two of the percentages, each truncated toward zero.
    static int MaxDifference(HashTable<Double>& percentages);

  private:
    static AutoPtr<DubiousDataLists> Of(Inference& inference, bool perCondition);
};

}  // namespace tarnwick

#endif
