#include "sdk/core/hand_overs/not_wired_hand_overs.h"

#include "platform/foundation/log.h"

namespace sdk {
namespace {

// One log line and one record per call.
void reached(const char* kind, const std::string& name, platform::Value args = {}) {
  // The kind is "manager" for most calls and "start-up" for dismissWindowForBindThird and
  // ensurePurchaseFlow. For example, ensurePurchaseFlow logs "start-up hand-over
  // ensurePurchaseFlow (not wired)".
  platform::logf("%s hand-over %s (not wired)", kind, name.c_str());
  HandOverRecorder::shared().record(name, std::move(args));
}

void managerReached(const std::string& name, platform::Value args = {}) {
  reached("manager", name, std::move(args));
}

}  // namespace

HandOverRecorder& HandOverRecorder::shared() {
  // Never deleted, so a call that arrives during exit can still record.
  static HandOverRecorder* recorder = new HandOverRecorder();  // never destroyed
  return *recorder;
}

void HandOverRecorder::record(std::string name, platform::Value args) {
  std::lock_guard lock(mutex_);
  calls_.push_back({std::move(name), std::move(args)});
}

std::vector<HandOverRecorder::Call> HandOverRecorder::calls() const {
  std::lock_guard lock(mutex_);
  // Returns a copy taken under the lock, so the caller can walk it while other threads keep
  // recording.
  return calls_;
}

std::size_t HandOverRecorder::count(const std::string& name) const {
  std::lock_guard lock(mutex_);
  std::size_t n = 0;
  // Only exact name matches count. The names are the strings passed below, not always the method's
  // name: showGameTaskCenterAccountID records as "showGameTaskCenter".
  for (const auto& call : calls_) n += call.name == name ? 1 : 0;
  return n;
}

void HandOverRecorder::clear() {
  std::lock_guard lock(mutex_);
  // Empties the record only; the coordinator's stored switches keep their values.
  calls_.clear();
}

// ---- screen coordinator --------------------------------------------------------------

void NotWiredScreenCoordinator::login() {
  managerReached("login");
}
void NotWiredScreenCoordinator::userCenter() {
  managerReached("userCenter");
}
void NotWiredScreenCoordinator::showFloatButton(bool left, double buttonOriginalY) {
  // Recorded as a dictionary, for example {"left": true, "y": 120.0}.
  managerReached("showFloatButton", platform::Dictionary{{"left", left}, {"y", buttonOriginalY}});
}
void NotWiredScreenCoordinator::dismissMenu() {
  managerReached("dismissMenu");
}
void NotWiredScreenCoordinator::showAccountDeletionView() {
  managerReached("showAccountDeletionView");
}
void NotWiredScreenCoordinator::showGuestBindTipView() {
  managerReached("showGuestBindTipView");
}
void NotWiredScreenCoordinator::gamePopUpNotice(const platform::Dictionary& extraParams) {
  managerReached("gamePopUpNotice", extraParams);
}
void NotWiredScreenCoordinator::showGameTaskCenterAccountID(const std::string& accountID,
                                                            const std::string& serverID,
                                                            const std::string& redirectType,
                                                            const platform::Dictionary& extraParams,
                                                            TaskCenterEventHandler) {
  // The handler is dropped, so no task-centre script message ever reaches it.
  managerReached("showGameTaskCenter", platform::Dictionary{{"accountID", accountID},
                                                            {"serverID", serverID},
                                                            {"redirectType", redirectType},
                                                            {"extraParams", extraParams}});
}
void NotWiredScreenCoordinator::setIsMuDisPlay(bool on) {
  // Stored before the record is made, so isMuDisPlay() returns it afterwards.
  isMuDisPlay_ = on;
  managerReached("setIsMuDisPlay", on);
}
bool NotWiredScreenCoordinator::isMuDisPlay() const {
  return isMuDisPlay_.load();
}
void NotWiredScreenCoordinator::setNeedAutoLogin(bool on) {
  // This switch starts true, so it reads true until a caller switches it off.
  needAutoLogin_ = on;
  managerReached("setNeedAutoLogin", on);
}
bool NotWiredScreenCoordinator::needAutoLogin() const {
  return needAutoLogin_.load();
}
void NotWiredScreenCoordinator::setNeedShowUid(bool on) {
  // Nothing is kept here and there is no getter, so only the record shows the value.
  managerReached("setNeedShowUid", on);
}
void NotWiredScreenCoordinator::setSupportOrientation(unsigned mask) {
  managerReached("setSupportOrientation", mask);
}

// ---- overlay window ------------------------------------------------------------------

void NotWiredOverlayWindow::dissmissWindow() {
  managerReached("dissmissWindow");
}
void NotWiredOverlayWindow::showPrivacyPolicyTip() {
  managerReached("showPrivacyPolicyTip");
}
void NotWiredOverlayWindow::definesPresentationContext() {
  managerReached("definesPresentationContext");
}
void NotWiredOverlayWindow::dismissWindowForBindThird() {
  reached("start-up", "dismissWindowForBindThird");
}

// ---- alerts, purchases, guest centre -------------------------------------------------

void NotWiredAlertPresenter::showAlert(const AlertRequest& alert) {
  managerReached("showAlert", platform::Dictionary{{"title", alert.title},
                                                   {"message", alert.message},
                                                   {"button", alert.button},
                                                   {"tag", alert.tag}});
}
void NotWiredAlertPresenter::hideAllHUDs() {
  managerReached("hideAllHUDs");
}

void NotWiredPurchaseFlow::ensurePurchaseFlow() {
  reached("start-up", "ensurePurchaseFlow");
}
void NotWiredPurchaseFlow::goumaiWithParamet(std::shared_ptr<const ProductParame> param) {
  // Only whether a parameter object was given is recorded, not its contents.
  managerReached("goumaiWithParamet", param != nullptr);
}
void NotWiredPurchaseFlow::uploadHistoryTransaction() {
  managerReached("uploadHistoryTransaction");
}
void NotWiredPurchaseFlow::restoreNonConsumptionProducts() {
  managerReached("restoreNonConsumptionProducts");
}
void NotWiredPurchaseFlow::findProductsInfo(const std::vector<std::string>& productIds) {
  platform::Array ids;
  // The ids are copied into a platform::Array so the record can hold them as one Value; {"a","b"}
  // becomes a two-element array.
  for (const std::string& id : productIds) ids.emplace_back(id);
  managerReached("findProductsInfo", platform::Value(ids));
}

void NotWiredGuestCenterBinding::centerVCOnBindEmail() {
  managerReached("centerVCOnBindEmail");
}

}  // namespace sdk
