/*
 * Implements the recording client as a never-deleted singleton whose Impl holds all settable state
 * under one mutex. Setters log the call first, then store the value under the lock; getters return
 * copies taken under the lock. validateAndLogInAppPurchase() copies the scripted outcome and
 * answers on the main queue. continueUserActivity() keeps the handler that
 * invokeRestorationHandler() later calls outside the lock; the remaining calls are only logged.
 */
#include "platform/services/apps_flyer.h"

#include <mutex>

#include "platform/foundation/dispatch.h"
#include "platform/services/call_log.h"

namespace platform::services {
namespace {
constexpr const char* kClient = "AppsFlyer";
}

struct AppsFlyerLib::Impl {
  // Declared mutable so the const getters can lock it.
  mutable std::mutex mutex;
  std::string devKey, appleAppID, currencyCode, customerUserID;
  bool receiptSandbox = false;
  // Every start() call is counted, including repeats.
  int starts = 0;
  // Defaults to success with an empty response, from AppsFlyerValidationOutcome's member
  // initializers.
  AppsFlyerValidationOutcome outcome;
  RestorationHandler restorationHandler;
};

AppsFlyerLib& AppsFlyerLib::shared() {
  static AppsFlyerLib* lib = new AppsFlyerLib();  // lives for the whole process
  return *lib;
}

AppsFlyerLib::AppsFlyerLib() : impl_(std::make_unique<Impl>()) {}

// Expands to a setter that logs the new value under its own name, such as "setCurrencyCode", and
// stores it, plus a getter that returns a copy under the lock.
#define SDK_RECORDED_STRING(getter, setter, field)     \
  void AppsFlyerLib::setter(std::string value) {       \
    CallLog::shared().record(kClient, #setter, value); \
    std::lock_guard lock(impl_->mutex);                \
    impl_->field = std::move(value);                   \
  }                                                    \
  std::string AppsFlyerLib::getter() const {           \
    std::lock_guard lock(impl_->mutex);                \
    return impl_->field;                               \
  }

SDK_RECORDED_STRING(appsFlyerDevKey, setAppsFlyerDevKey, devKey)
SDK_RECORDED_STRING(appleAppID, setAppleAppID, appleAppID)
SDK_RECORDED_STRING(currencyCode, setCurrencyCode, currencyCode)
SDK_RECORDED_STRING(customerUserID, setCustomerUserID, customerUserID)

#undef SDK_RECORDED_STRING

void AppsFlyerLib::setUseReceiptValidationSandbox(bool on) {
  CallLog::shared().record(kClient, "setUseReceiptValidationSandbox", on);
  std::lock_guard lock(impl_->mutex);
  impl_->receiptSandbox = on;
}

bool AppsFlyerLib::useReceiptValidationSandbox() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->receiptSandbox;
}

void AppsFlyerLib::start() {
  CallLog::shared().record(kClient, "start");
  std::lock_guard lock(impl_->mutex);
  ++impl_->starts;
}

void AppsFlyerLib::logEvent(const std::string& name, const Dictionary& values) {
  CallLog::shared().record(kClient, "logEvent", Dictionary{{"name", name}, {"values", values}});
}

void AppsFlyerLib::validateAndLogInAppPurchase(
    const std::string& productIdentifier, const std::string& price, const std::string& currency,
    const std::string& transactionId, const Dictionary& additionalParameters,
    ValidationSuccess success, ValidationFailure failure) {
  CallLog::shared().record(kClient, "validateAndLogInAppPurchase",
                           Dictionary{{"productIdentifier", productIdentifier},
                                      {"price", price},
                                      {"currency", currency},
                                      {"transactionId", transactionId},
                                      {"additionalParameters", additionalParameters}});
  // The outcome is copied at call time, so a setValidationOutcome() made afterwards does not
  // change this call's answer.
  AppsFlyerValidationOutcome outcome;
  {
    std::lock_guard lock(impl_->mutex);
    outcome = impl_->outcome;
  }
  // Answered on the main queue via async. Either callback may be null, in which case that outcome
  // is dropped.
  DispatchQueue::main().async(
      [outcome, success = std::move(success), failure = std::move(failure)] {
        if (outcome.success) {
          if (success) success(outcome.response);
        } else if (failure) {
          // The failure callback gets the response wrapped as a Value, while the success callback
          // gets the Dictionary itself.
          failure(outcome.error, Value(outcome.response));
        }
      });
}

void AppsFlyerLib::handleOpenUrl(const std::string& url, const Dictionary& options) {
  CallLog::shared().record(kClient, "handleOpenUrl",
                           Dictionary{{"url", url}, {"options", options}});
}

void AppsFlyerLib::handleOpenURL(const std::string& url, const std::string& sourceApplication,
                                 const Value& annotation) {
  CallLog::shared().record(
      kClient, "handleOpenURL",
      Dictionary{
          {"url", url}, {"sourceApplication", sourceApplication}, {"annotation", annotation}});
}

bool AppsFlyerLib::continueUserActivity(const Dictionary& activity,
                                        RestorationHandler restorationHandler) {
  CallLog::shared().record(kClient, "continueUserActivity", activity);
  std::lock_guard lock(impl_->mutex);
  // Replaces any earlier handler. A null handler clears it, so invokeRestorationHandler() then
  // returns false. This method returns true in every case.
  impl_->restorationHandler = std::move(restorationHandler);
  return true;
}

bool AppsFlyerLib::invokeRestorationHandler(const Array& objects) {
  // The handler is copied and called outside the lock, so it can call back into this object
  // without deadlocking on the mutex.
  RestorationHandler handler;
  {
    std::lock_guard lock(impl_->mutex);
    handler = impl_->restorationHandler;
  }
  if (!handler) return false;
  handler(objects);
  return true;
}

void AppsFlyerLib::waitForATTUserAuthorization(double timeoutInterval) {
  // Only logs; nothing waits.
  CallLog::shared().record(kClient, "waitForATTUserAuthorization", timeoutInterval);
}

void AppsFlyerLib::setValidationOutcome(AppsFlyerValidationOutcome outcome) {
  std::lock_guard lock(impl_->mutex);
  impl_->outcome = std::move(outcome);
}

int AppsFlyerLib::startCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->starts;
}

// Clears the client's own state only; entries already in the CallLog stay.
void AppsFlyerLib::resetForTesting() {
  std::lock_guard lock(impl_->mutex);
  impl_->devKey.clear();
  impl_->appleAppID.clear();
  impl_->currencyCode.clear();
  impl_->customerUserID.clear();
  impl_->receiptSandbox = false;
  impl_->starts = 0;
  impl_->outcome = {};
  impl_->restorationHandler = nullptr;
}

}  // namespace platform::services
