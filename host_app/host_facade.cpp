/*
 * Forwards each HostFacade operation to the SDK's static VirnelLoginKit functions, and keeps the
 * process-wide facade object that shared() hands out. The anonymous current() holds a
 * heap-allocated shared_ptr slot that is never deleted, so it is not torn down at exit; setShared
 * swaps what the slot holds, and shared() dereferences it. Most methods pass their arguments
 * straight through. openURL adds the platform Application as the first argument. logEvent and
 * logEventWithName supply the SDK's extra-parameters argument, and logTaskEvent wraps its value in
 * a platform::Value.
 */
#include "host_app/host_facade.h"

#include <utility>

#include "platform/app/application.h"

namespace host {
namespace {

using Kit = sdk::VirnelLoginKit;

// The function-local static is initialised once, on first call, with a default forwarding
// HostFacade; returning the slot by reference lets setShared replace what it holds.
std::shared_ptr<HostFacade>& current() {
  static auto* facade = new std::shared_ptr<HostFacade>(std::make_shared<HostFacade>());
  return *facade;
}

}  // namespace

// The reference is to whatever object the slot holds at this moment; after setShared the slot
// holds the new object, and later calls return that one.
HostFacade& HostFacade::shared() {
  return *current();
}

void HostFacade::setShared(std::shared_ptr<HostFacade> facade) {
  // A null argument puts a fresh forwarding HostFacade in the slot, so the slot never holds null
  // and shared() always has an object to dereference.
  current() = facade ? std::move(facade) : std::make_shared<HostFacade>();
}

void HostFacade::initSDKWithProductCode(const std::string& productCode,
                                        std::weak_ptr<sdk::VirnelInitCallback> callback) {
  // The callback is passed as a weak_ptr, so the caller must keep its own shared_ptr alive for the
  // SDK to be able to reach the callback.
  Kit::initSDKWithProductCode(productCode, std::move(callback));
}
void HostFacade::guestBingTipDisable(bool disable) {
  Kit::guestBingTipDisable(disable);
}
void HostFacade::configFireBase() {
  Kit::configFireBase();
}
std::string HostFacade::getDeviceID() {
  return Kit::getDeviceID();
}
platform::Dictionary HostFacade::getNationCode() {
  return Kit::getNationCode();
}
void HostFacade::applicationRegisterForRemoteNotificationsWithDeviceToken(
    const platform::Bytes& token) {
  Kit::applicationRegisterForRemoteNotificationsWithDeviceToken(token);
}
void HostFacade::applicationdidFailToRegisterForRemoteNotifications() {
  Kit::applicationdidFailToRegisterForRemoteNotifications();
}
void HostFacade::openURL(const std::string& url, const platform::Dictionary& options) {
  // Both openURL overloads hand the SDK the shared platform Application as its first argument:
  // this one with an options dictionary, the next with a source application and an annotation.
  Kit::application(platform::Application::shared(), url, options);
}
void HostFacade::openURL(const std::string& url, const std::string& sourceApplication,
                         const platform::Value& annotation) {
  Kit::application(platform::Application::shared(), url, sourceApplication, annotation);
}
void HostFacade::setFunctionLoginCallback(std::weak_ptr<sdk::VirnelLoginCallback> callback) {
  Kit::setFunctionLoginCallback(std::move(callback));
}
void HostFacade::setFunctionBuyCallback(std::weak_ptr<sdk::VirnelBuyCallback> callback) {
  Kit::setFunctionBuyCallback(std::move(callback));
}
void HostFacade::loginWithMenuShow(bool menu) {
  Kit::loginWithMenuShow(menu);
}
void HostFacade::logout() {
  Kit::logout();
}
std::optional<std::string> HostFacade::userID() {
  return Kit::userID();
}
void HostFacade::IAPWithParameter(const sdk::VirnelOrderInfo& info) {
  Kit::IAPWithParameter(info);
}
void HostFacade::adjTrackEventWithToken(const std::string& token) {
  Kit::adjTrackEventWithToken(token);
}
void HostFacade::logEvent(const std::string& name, double valueToSum) {
  // The SDK's third argument is always given as std::nullopt, so this form never sends extra
  // parameters with the event.
  Kit::logEvent(name, valueToSum, std::nullopt);
}
void HostFacade::logEventWithName(const std::string& name) {
  // Likewise sends the event with std::nullopt in place of extra parameters.
  Kit::logEventWithName(name, std::nullopt);
}
void HostFacade::enterUserCenter() {
  Kit::enterUserCenter();
}
void HostFacade::restoreNonConsumptionProducts(std::weak_ptr<sdk::VirnelRestoreCallback> callback) {
  Kit::restoreNonConsumptionProducts(std::move(callback));
}
void HostFacade::showFloatButtonIsLeft(bool left, double buttonOriginalY) {
  Kit::showFloatButtonIsLeft(left, buttonOriginalY);
}
void HostFacade::dismissMenu() {
  Kit::dismissMenu();
}
void HostFacade::fastlyStartGame() {
  Kit::fastlyStartGame();
}
void HostFacade::findProductInfoWithProductIds(
    const std::vector<std::string>& productIds,
    std::weak_ptr<sdk::QelProductInfoCallback> delegate) {
  Kit::findProductInfoWithProductIds(productIds, std::move(delegate));
}
void HostFacade::fbSharePhoto(std::shared_ptr<const platform::ui::Image> image,
                              const std::string& caption, const std::string& tag,
                              sdk::VirnelLoginKit::ShareCompletion completion) {
  // The image pointer and the completion are moved into the SDK call, so this facade keeps neither
  // of them after forwarding.
  Kit::fbSharePhoto(std::move(image), caption, tag, std::move(completion));
}
void HostFacade::accountDeletion() {
  Kit::accountDeletion();
}
void HostFacade::showGameNoticeToUser(const platform::Dictionary& dict) {
  Kit::showGameNoticeToUser(dict);
}
void HostFacade::showGameTaskCenterAccountID(const std::string& accountID,
                                             const std::string& serverID,
                                             const std::string& redirectType,
                                             sdk::VirnelLoginKit::TaskCenterEvent handleEvent) {
  Kit::showGameTaskCenterAccountID(accountID, serverID, redirectType, std::move(handleEvent));
}
platform::Dictionary HostFacade::getUserBindInfo() {
  return Kit::getUserBindInfo();
}
bool HostFacade::isUserGuest() {
  return Kit::isUserGuest();
}
void HostFacade::setGameRoleInfo(const sdk::VirnelRoleInfo& role) {
  Kit::setGameRoleInfo(role);
}
void HostFacade::logTaskEvent(const std::string& name, const std::string& value,
                              sdk::VirnelLoginKit::TaskEventCompletion completion) {
  // The value string is wrapped in a platform::Value, the type the SDK's logTaskEvent takes; the
  // completion is moved through unchanged.
  Kit::logTaskEvent(name, platform::Value(value), std::move(completion));
}
void HostFacade::trackPurchaseEvent(const std::string& purchaseId, float amount,
                                    const std::string& currency,
                                    const platform::Dictionary& params) {
  Kit::trackPurchaseEvent(purchaseId, amount, currency, params);
}
void HostFacade::logTurorialComplete() {
  Kit::logTurorialComplete();
}
void HostFacade::bindAccountType(long long type) {
  Kit::bindAccountType(type);
}
void HostFacade::unbindAccount(long long type) {
  Kit::unbindAccount(type);
}
void HostFacade::eventChecker(bool success, const std::string& slug,
                              std::optional<platform::Dictionary> extraParams) {
  // The optional dictionary is moved into the SDK call, so an absent extraParams reaches the SDK
  // as std::nullopt.
  Kit::eventChecker(success, slug, std::move(extraParams));
}

}  // namespace host
