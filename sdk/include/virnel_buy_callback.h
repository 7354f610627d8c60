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
  // Called at most once per store transaction, after the receipt was saved
  // and the store's transaction finished. If the app ends between those and
  // this call, the call is lost: the receipt is still sent to the account
  // service at the next start and credited there once, so grant what was
  // bought from the account service's record, not from this call alone.
  virtual void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) = 0;
  // A purchase failed at any stage.
  virtual void purchaseFail() = 0;
};

}  // namespace sdk
