// The game's initialisation callback: told once per successful
// initialisation (possibly more than once in a run). The SDK holds the
// object weakly and calls it on the main queue.
#pragma once

namespace sdk {

class VirnelInitCallback {
 public:
  virtual ~VirnelInitCallback() = default;
  virtual void qgSDKInitDone() = 0;
};

}  // namespace sdk
