// Recording client for the AppsFlyer attribution service. Every call goes to
// the shared CallLog (client "AppsFlyer"); nothing is sent anywhere.
//
// Threads: any thread may call. Purchase-validation callbacks run on the
// main queue.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/app_error.h"
#include "platform/foundation/value.h"

namespace platform::services {

// What the next purchase validations answer.
struct AppsFlyerValidationOutcome {
  bool success = true;
  Dictionary response;  // e.g. {"status": 21004} on failure
  AppError error{"AppsFlyerValidation", 1, "validation failed"};
};

class AppsFlyerLib {
 public:
  using ValidationSuccess = std::function<void(const Dictionary& response)>;
  using ValidationFailure = std::function<void(const AppError& error, const Value& response)>;
  // Hands restorable objects back to the app after a user activity.
  using RestorationHandler = std::function<void(const Array& restorableObjects)>;

  static AppsFlyerLib& shared();

  AppsFlyerLib(const AppsFlyerLib&) = delete;
  AppsFlyerLib& operator=(const AppsFlyerLib&) = delete;

  void setAppsFlyerDevKey(std::string key);
  std::string appsFlyerDevKey() const;
  void setAppleAppID(std::string id);
  std::string appleAppID() const;
  void setUseReceiptValidationSandbox(bool on);
  bool useReceiptValidationSandbox() const;
  void setCurrencyCode(std::string code);
  std::string currencyCode() const;
  void setCustomerUserID(std::string id);
  std::string customerUserID() const;

  void start();
  void logEvent(const std::string& name, const Dictionary& values);
  void validateAndLogInAppPurchase(const std::string& productIdentifier, const std::string& price,
                                   const std::string& currency, const std::string& transactionId,
                                   const Dictionary& additionalParameters,
                                   ValidationSuccess success, ValidationFailure failure);
  void handleOpenUrl(const std::string& url, const Dictionary& options);
  void handleOpenURL(const std::string& url, const std::string& sourceApplication,
                     const Value& annotation);
  // Records the activity and keeps the restoration handler, which
  // invokeRestorationHandler() calls as the service would.
  bool continueUserActivity(const Dictionary& activity,
                            RestorationHandler restorationHandler = nullptr);
  void waitForATTUserAuthorization(double timeoutInterval);

  // --- controls ------------------------------------------------------------
  void setValidationOutcome(AppsFlyerValidationOutcome outcome);
  int startCount() const;
  // Calls the restoration handler of the last continueUserActivity with
  // `objects`; false when none was given.
  bool invokeRestorationHandler(const Array& objects);
  void resetForTesting();

 private:
  AppsFlyerLib();
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::services
