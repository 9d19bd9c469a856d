// A network with the inference an engine keeps beside it, watching it: what the network's
// tests ask of inference, without an engine.
#ifndef TARNWICK_TESTS_NETWORK_WATCHEDNETWORK_H
#define TARNWICK_TESTS_NETWORK_WATCHEDNETWORK_H

#include "network/Inference.h"
#include "network/NaiveBayesNet.h"

namespace tarnwick::testing {

class WatchedNetwork : public NaiveBayesNet {
  public:
    WatchedNetwork() { WatchedBy(&m_inference); }
    Inference& GetInference() { return m_inference; }

  private:
    Inference m_inference{*this};
};

}  // namespace tarnwick::testing

#endif
