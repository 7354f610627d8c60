// The game's purchase callback. Held weakly (VirnelLoginKit::
// setFunctionBuyCallback); both methods are called on the thread that
// announced the outcome, the main queue in this SDK.
#pragma once

#include <string>

namespace sdk {

class VirnelBuyCallback {
 public:
  virtual ~VirnelBuyCallback() = default;
  // A purchase completed: the store's product id and the server order number.
  virtual void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) = 0;
  // A purchase failed at any stage.
  virtual void purchaseFail() = 0;
};

}  // namespace sdk
