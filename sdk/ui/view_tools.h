// ViewTools: the screen coordinator. It decides which SDK screen a request
// opens and hands it to the overlay window (which ignores it while a stack
// is shown); it places the floating button and receives its taps.
//
// Screens are made by name through SdkScreens (sdk_screens.h): a screen not
// registered yet is logged as missing and nothing is shown, while the
// request's other effects (hiding the floating button, the integration
// report) still happen. The floating button is driven through
// FloatButtonControl, installed by the user-centre screens. Main thread
// only; the switches may be read from any thread.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/ui/float_button_control.h"

namespace sdk {

class ViewTools : public ScreenCoordinator,
                  public FloatButtonDelegate,
                  public std::enable_shared_from_this<ViewTools> {
 public:
  static ViewTools& sharedInstance();
  static std::shared_ptr<ViewTools> sharedPointer();

  // --- screens ---------------------------------------------------------------
  // LoginViewController, only while e-mail login is enabled.
  void login() override;
  // Hides the floating button (not as the player's), then the guest centre
  // UserCenterViewController for a guest, else the registered centre
  // AccountUserCenterViewController.
  void userCenter() override;
  // AccountDeleteViewController (empty tipContent) for a registered user
  // with a uid.
  void showAccountDeletionView() override;
  // GuestTipViewController of type 1, for a guest, unless guest binding
  // after a purchase is switched off.
  void showGuestBindTipView() override;
  // Asks the gateway for the pop-up notice with the game's parameters; an
  // address in the reply opens it (showGameNotice) and reports the
  // "in-game-popup-integration" check as a success; a failed request or a
  // reply without success reports it as a failure.
  void gamePopUpNotice(const platform::Dictionary& extraParams) override;
  // An address holding "invisible-background" opens PopUpViewController;
  // any other opens ShowNoticeViewController unless the player hid the
  // notices for today.
  void showGameNotice(const std::string& url, const platform::Dictionary& noticeDict);
  // The task-centre page (UserCenterMoreViewController, type 1) at
  // taskCenterAddress(); reports "special-button" as a success.
  void showGameTaskCenterAccountID(const std::string& accountID, const std::string& serverID,
                                   const std::string& redirectType,
                                   const platform::Dictionary& extraParams,
                                   TaskCenterEventHandler handleEvent) override;

  // The task-centre address: the gateway's base address, the redirect path
  // and the query productCode, ts, userID, token (md5 of
  // "userId=<uid>&ts=<ts>&<code>"), then accountID and serverID when not
  // empty, the extra parameters in their order, and redirectType ("reward"
  // when empty). Every inserted value is percent-encoded, so a value cannot
  // add parameters of its own.
  static std::string taskCenterAddress(const std::string& accountID, const std::string& serverID,
                                       const std::string& redirectType,
                                       const platform::Dictionary& extraParams);

  // The share-page signature (GameUI::makeSignStringWithDic): md5 of the
  // sorted "k=v" pairs joined by "&", then "&" and the share-page salt;
  // empty for an empty dictionary.
  static std::optional<std::string> makeSignStringWithDic(const platform::Dictionary& dic);

  // --- floating button -------------------------------------------------------
  // Hidden as by the player, shown again at the side and height, with this
  // coordinator as its delegate.
  void showFloatButton(bool left, double buttonOriginalY) override;
  // Hidden as by the player.
  void dismissMenu() override;
  // A tap: the user centre when a user id is known; the button is hidden in
  // every case.
  void userDidClickedFloatBtn() override;
  // Installs the floating button (null: the logging stand-in).
  void setFloatButton(std::shared_ptr<FloatButtonControl> button);
  std::shared_ptr<FloatButtonControl> floatButton();

  // --- switches --------------------------------------------------------------
  void setIsMuDisPlay(bool on) override { isMuDisPlay_ = on; }
  bool isMuDisPlay() const override { return isMuDisPlay_; }
  void setNeedAutoLogin(bool on) override { needAutoLogin_ = on; }
  bool needAutoLogin() const override { return needAutoLogin_; }
  void setNeedShowUid(bool on) override { needShowUid_ = on; }
  bool needShowUid() const { return needShowUid_; }
  void setSupportOrientation(unsigned mask) override { supportOrientation_ = mask; }
  unsigned supportOrientation() const { return supportOrientation_; }

 private:
  ViewTools();
  friend struct ViewToolsMaker;

  std::mutex mutex_;
  std::shared_ptr<FloatButtonControl> floatButton_;
  std::atomic<bool> isMuDisPlay_{false};
  std::atomic<bool> needAutoLogin_{true};
  std::atomic<bool> needShowUid_{false};
  std::atomic<unsigned> supportOrientation_{2};
};

}  // namespace sdk
