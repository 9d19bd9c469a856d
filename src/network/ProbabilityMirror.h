// Whatever keeps values derived from a node's probabilities or from the hypothesis states:
// the node tells it before any of them changes, so that nothing derived from the old values
// can answer afterwards.
#ifndef TARNWICK_NETWORK_PROBABILITYMIRROR_H
#define TARNWICK_NETWORK_PROBABILITYMIRROR_H

namespace tarnwick {

class ProbabilityMirror {
  public:
    virtual void Forget() = 0;

  protected:
    ProbabilityMirror() = default;
    ProbabilityMirror(const ProbabilityMirror&) = default;
    ProbabilityMirror& operator=(const ProbabilityMirror&) = default;
    ~ProbabilityMirror() = default;
};

}  // namespace tarnwick

#endif
