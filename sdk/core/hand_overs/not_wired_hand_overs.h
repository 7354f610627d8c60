// The core's own implementations of the hand-overs whose pieces are not
// built yet: each call logs "manager hand-over <name> (not wired)" and is
// recorded in HandOverRecorder (name and arguments). The screen
// coordinator's switches are kept, so a switch that was set reads back.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "sdk/core/hand_overs/hand_overs.h"

namespace sdk {

// The calls that reached a hand-over that is not wired.
class HandOverRecorder {
 public:
  struct Call {
    std::string name;
    platform::Value args;
  };
  static HandOverRecorder& shared();
  void record(std::string name, platform::Value args = {});
  std::vector<Call> calls() const;
  std::size_t count(const std::string& name) const;
  void clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Call> calls_;
};

class NotWiredScreenCoordinator : public ScreenCoordinator {
 public:
  void login() override;
  void userCenter() override;
  void showFloatButton(bool left, double buttonOriginalY) override;
  void dismissMenu() override;
  void showAccountDeletionView() override;
  void showGuestBindTipView() override;
  void gamePopUpNotice(const platform::Dictionary& extraParams) override;
  void showGameTaskCenterAccountID(const std::string& accountID, const std::string& serverID,
                                   const std::string& redirectType,
                                   const platform::Dictionary& extraParams,
                                   TaskCenterEventHandler handleEvent) override;
  void setIsMuDisPlay(bool on) override;
  bool isMuDisPlay() const override;
  void setNeedAutoLogin(bool on) override;
  bool needAutoLogin() const override;
  void setNeedShowUid(bool on) override;
  void setSupportOrientation(unsigned mask) override;

 private:
  std::atomic<bool> isMuDisPlay_{false};
  std::atomic<bool> needAutoLogin_{true};
};

class NotWiredOverlayWindow : public OverlayWindowControl {
 public:
  void dissmissWindow() override;
  void showPrivacyPolicyTip() override;
  void definesPresentationContext() override;
  void dismissWindowForBindThird() override;
};

class NotWiredAlertPresenter : public AlertPresenter {
 public:
  void showAlert(const AlertRequest& alert) override;
  void hideAllHUDs() override;
};

class NotWiredPurchaseFlow : public PurchaseFlow {
 public:
  void ensurePurchaseFlow() override;
  void goumaiWithParamet(std::shared_ptr<const ProductParame> param) override;
  void uploadHistoryTransaction() override;
  void restoreNonConsumptionProducts() override;
  void findProductsInfo(const std::vector<std::string>& productIds) override;
};

class NotWiredGuestCenterBinding : public GuestCenterBinding {
 public:
  void centerVCOnBindEmail() override;
};

}  // namespace sdk
