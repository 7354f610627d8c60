// Recording fakes of the core's hand-overs (sdk/core/hand_overs/hand_overs.h,
// sdk/core/hand_overs/startup_services.h). Install them with
//   auto fakes = std::make_shared<test_support::RecordingHandOvers>();
//   fakes->install();               // or fakes->set() for wireSdk/registerSdkLoad
// Each call is recorded by name with its arguments; `listener`, when set,
// hears every call as it happens (to interleave calls with other events).
// The screen coordinator keeps its switches, as the core's own one does.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/hand_overs/startup_services.h"

namespace test_support {

// The one ordered call list that every recording fake appends to, guarded by a mutex because the
// SDK may call the fakes from any thread.
class HandOverCalls {
 public:
  struct Call {
    std::string name;
    platform::Value args;
  };
  // Read without the lock on every record(), so assign it before any fake can be called.
  std::function<void(const Call&)> listener;

  // The call is stored first and the lock released before the listener runs, so a listener that
  // reads calls() already sees this call and does not deadlock.
  void record(std::string name, platform::Value args = {}) {
    Call call{std::move(name), std::move(args)};
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
    }
    if (listener) listener(call);
  }
  // Returns a copy taken under the lock, so callers iterate a snapshot while fakes keep recording.
  std::vector<Call> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Call& call : calls()) out.push_back(call.name);
    return out;
  }
  // Counts exact name matches only; for example count("showAlert") counts showAlert calls and
  // nothing else.
  std::size_t count(const std::string& name) const {
    std::size_t n = 0;
    for (const Call& call : calls()) n += call.name == name ? 1 : 0;
    return n;
  }
  // Empties the list but keeps the listener.
  void clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

// Records every method by name; the two switches also keep state so their getters answer with what
// was last set: isMuDisPlay starts false, needAutoLogin starts true. setNeedShowUid and
// setSupportOrientation only record.
class RecordingScreenCoordinator : public sdk::ScreenCoordinator {
 public:
  explicit RecordingScreenCoordinator(HandOverCalls& calls) : calls_(calls) {}
  void login() override { calls_.record("login"); }
  void userCenter() override { calls_.record("userCenter"); }
  void showFloatButton(bool left, double y) override {
    // The arguments go in as a dictionary with the keys "left" and "y".
    calls_.record("showFloatButton", platform::Dictionary{{"left", left}, {"y", y}});
  }
  void dismissMenu() override { calls_.record("dismissMenu"); }
  void showAccountDeletionView() override { calls_.record("showAccountDeletionView"); }
  void showGuestBindTipView() override { calls_.record("showGuestBindTipView"); }
  void gamePopUpNotice(const platform::Dictionary& extraParams) override {
    calls_.record("gamePopUpNotice", extraParams);
  }
  // The event handler is unnamed and never called, and the call is recorded under the shorter name
  // "showGameTaskCenter".
  void showGameTaskCenterAccountID(const std::string& accountID, const std::string& serverID,
                                   const std::string& redirectType,
                                   const platform::Dictionary& extraParams,
                                   sdk::TaskCenterEventHandler) override {
    calls_.record("showGameTaskCenter", platform::Dictionary{{"accountID", accountID},
                                                             {"serverID", serverID},
                                                             {"redirectType", redirectType},
                                                             {"extraParams", extraParams}});
  }
  // The value is stored before the call is recorded, so a listener that reads isMuDisPlay()
  // already sees the new value.
  void setIsMuDisPlay(bool on) override {
    isMuDisPlay_ = on;
    calls_.record("setIsMuDisPlay", on);
  }
  bool isMuDisPlay() const override { return isMuDisPlay_; }
  void setNeedAutoLogin(bool on) override {
    needAutoLogin_ = on;
    calls_.record("setNeedAutoLogin", on);
  }
  bool needAutoLogin() const override { return needAutoLogin_; }
  void setNeedShowUid(bool on) override { calls_.record("setNeedShowUid", on); }
  void setSupportOrientation(unsigned mask) override {
    calls_.record("setSupportOrientation", mask);
  }

 private:
  HandOverCalls& calls_;
  // Atomic because a getter and a setter may run on different threads.
  std::atomic<bool> isMuDisPlay_{false};
  std::atomic<bool> needAutoLogin_{true};
};

class RecordingOverlayWindow : public sdk::OverlayWindowControl {
 public:
  explicit RecordingOverlayWindow(HandOverCalls& calls) : calls_(calls) {}
  void dissmissWindow() override { calls_.record("dissmissWindow"); }
  void showPrivacyPolicyTip() override { calls_.record("showPrivacyPolicyTip"); }
  void definesPresentationContext() override { calls_.record("definesPresentationContext"); }
  void dismissWindowForBindThird() override { calls_.record("dismissWindowForBindThird"); }

 private:
  HandOverCalls& calls_;
};

// Besides the call record, keeps a copy of each AlertRequest in its own mutex-guarded list, filled
// before the call is recorded so a listener can already find the alert in alerts().
class RecordingAlertPresenter : public sdk::AlertPresenter {
 public:
  explicit RecordingAlertPresenter(HandOverCalls& calls) : calls_(calls) {}
  void showAlert(const sdk::AlertRequest& alert) override {
    {
      std::lock_guard lock(mutex_);
      alerts_.push_back(alert);
    }
    calls_.record("showAlert", platform::Dictionary{{"title", alert.title},
                                                    {"message", alert.message},
                                                    {"button", alert.button},
                                                    {"tag", alert.tag}});
  }
  void hideAllHUDs() override { calls_.record("hideAllHUDs"); }
  void showHUD() override { calls_.record("showHUD"); }
  // Returns a copy taken under the lock.
  std::vector<sdk::AlertRequest> alerts() const {
    std::lock_guard lock(mutex_);
    return alerts_;
  }

 private:
  HandOverCalls& calls_;
  mutable std::mutex mutex_;
  std::vector<sdk::AlertRequest> alerts_;
};

class RecordingPurchaseFlow : public sdk::PurchaseFlow {
 public:
  explicit RecordingPurchaseFlow(HandOverCalls& calls) : calls_(calls) {}
  void ensurePurchaseFlow() override { calls_.record("ensurePurchaseFlow"); }
  // Records only whether a parameter came (true when non-null), none of its contents.
  void goumaiWithParamet(std::shared_ptr<const sdk::ProductParame> param) override {
    calls_.record("goumaiWithParamet", param != nullptr);
  }
  void uploadHistoryTransaction() override { calls_.record("uploadHistoryTransaction"); }
  void restoreNonConsumptionProducts() override { calls_.record("restoreNonConsumptionProducts"); }
  // Records the ids as an Array in the given order; an empty vector records an empty array.
  void findProductsInfo(const std::vector<std::string>& productIds) override {
    platform::Array ids;
    for (const std::string& id : productIds) ids.emplace_back(id);
    calls_.record("findProductsInfo", platform::Value(ids));
  }

 private:
  HandOverCalls& calls_;
};

class RecordingGuestCenterBinding : public sdk::GuestCenterBinding {
 public:
  explicit RecordingGuestCenterBinding(HandOverCalls& calls) : calls_(calls) {}
  void centerVCOnBindEmail() override { calls_.record("centerVCOnBindEmail"); }

 private:
  HandOverCalls& calls_;
};

// The five recording fakes over one call list. Keep the object alive while
// the SDK runs (the fakes refer to its call list).
class RecordingHandOvers {
 public:
  // Declared before the fakes on purpose: members are built in declaration order, and each fake
  // takes a reference to this list when it is built. The mutex in HandOverCalls also makes this
  // class impossible to copy.
  HandOverCalls calls;
  std::shared_ptr<RecordingScreenCoordinator> screens =
      std::make_shared<RecordingScreenCoordinator>(calls);
  std::shared_ptr<RecordingOverlayWindow> overlay = std::make_shared<RecordingOverlayWindow>(calls);
  std::shared_ptr<RecordingAlertPresenter> alerts =
      std::make_shared<RecordingAlertPresenter>(calls);
  std::shared_ptr<RecordingPurchaseFlow> purchases = std::make_shared<RecordingPurchaseFlow>(calls);
  std::shared_ptr<RecordingGuestCenterBinding> guestCenter =
      std::make_shared<RecordingGuestCenterBinding>(calls);

  // The fakes are shared with whatever installs the set, but they keep a reference to `calls`, so
  // this object must outlive the installed set. The last member is left empty.
  sdk::HandOverSet set() const { return {screens, overlay, alerts, purchases, guestCenter, {}}; }
  // Installs directly; nothing installs none afterwards, which a HandOverScope does on leaving its
  // scope.
  void install() const { sdk::HandOvers::install(set()); }
};

// Start-up services whose steps a test scripts one by one; a step left
// unscripted runs the SDK's own (SdkStartupServices).
class ScriptedStartupServices : public sdk::SdkStartupServices {
 public:
  // Each hook is read when its step runs: an empty function falls back to the SdkStartupServices
  // step, so assign hooks before the SDK reaches that step.
  std::function<void()> onCreateSessionStore;
  std::function<void()> onCreateDeviceIdentity;
  // A scripted step gets the completion and chooses when, or whether, to call it.
  std::function<void(sdk::RequestCompletion)> onSendInit;
  std::function<void(sdk::RequestCompletion)> onSendNewToken;
  std::function<void()> onQuickStart;
  std::function<void(bool, const std::string&, const platform::Dictionary&)> onIntegrationCheck;
  std::function<std::string()> onAdvertisingIdentifier;

  void createSessionStore() override {
    // Both branches of the conditional are void, which the language allows.
    onCreateSessionStore ? onCreateSessionStore() : SdkStartupServices::createSessionStore();
  }
  void createDeviceIdentity() override {
    onCreateDeviceIdentity ? onCreateDeviceIdentity() : SdkStartupServices::createDeviceIdentity();
  }
  void sendInit(sdk::RequestCompletion completion) override {
    onSendInit ? onSendInit(std::move(completion))
               : SdkStartupServices::sendInit(std::move(completion));
  }
  void sendNewToken(sdk::RequestCompletion completion) override {
    onSendNewToken ? onSendNewToken(std::move(completion))
                   : SdkStartupServices::sendNewToken(std::move(completion));
  }
  void quickStart() override { onQuickStart ? onQuickStart() : SdkStartupServices::quickStart(); }
  void reportIntegrationCheck(bool success, const std::string& slug,
                              const platform::Dictionary& extra) override {
    onIntegrationCheck ? onIntegrationCheck(success, slug, extra)
                       : SdkStartupServices::reportIntegrationCheck(success, slug, extra);
  }
  // The hook's string is returned in place of the SDK's own identifier.
  std::string advertisingIdentifier() override {
    return onAdvertisingIdentifier ? onAdvertisingIdentifier()
                                   : SdkStartupServices::advertisingIdentifier();
  }
};

}  // namespace test_support
