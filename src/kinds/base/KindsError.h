// The one failure of the kinds layer: a message for the host, thrown to the C entry points.
#ifndef TARNWICK_KINDS_KINDSERROR_H
#define TARNWICK_KINDS_KINDSERROR_H

#include <stdexcept>

namespace tarnwick::kinds {

class KindsError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace tarnwick::kinds

#endif
