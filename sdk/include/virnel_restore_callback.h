// The game's callback for restoring non-consumable purchases. Held weakly;
// called on the main queue.
#pragma once

#include <string>
#include <vector>

namespace sdk {

class VirnelRestoreCallback {
 public:
  virtual ~VirnelRestoreCallback() = default;
  // The restored product identifiers, each once.
  virtual void restoreSuccess(const std::vector<std::string>& productIds) = 0;
  virtual void restoreFail(const std::string& reason) = 0;
};

}  // namespace sdk
