// ViewController: the host test app's screen, the root of its window. Fifteen
// buttons in a grid (button_grid.h), each calling one SDK operation through
// HostFacade, over an animated background (portrait or landscape GIF). It is
// the game's login, purchase, restore and product look-up callback object,
// answering logins with the role report, analytics events and the "login"
// task event, and logging what it hears.
//
// "Pay", "ShowMenuBtn" and "Bind/Unbind" need a logged-in player: without
// one they show the "请先登录" alert and call nothing. The grid and the
// background follow every status-bar frame change. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/graphics/image.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "sdk/include/qel_product_info_callback.h"
#include "sdk/include/virnel_buy_callback.h"
#include "sdk/include/virnel_login_callback.h"
#include "sdk/include/virnel_restore_callback.h"

namespace host {

class ViewController : public platform::ui::ViewController,
                       public sdk::VirnelLoginCallback,
                       public sdk::VirnelLoginUidTokenTypeCallback,
                       public sdk::VirnelBuyCallback,
                       public sdk::VirnelRestoreCallback,
                       public sdk::QelProductInfoCallback {
 public:
  // Values the screen passes to the SDK.
  static constexpr const char* kProductId = "velmora.sdktest.ios.pack1";
  static constexpr const char* kOrderNo = "123";
  static constexpr const char* kSubject = "宝石";
  static constexpr const char* kTotal = "30";
  static constexpr const char* kCallbackUrl = "url";
  static constexpr const char* kUserCenterAdjustToken = "q2m7tw";
  static constexpr const char* kLogoutAdjustToken = "e9hn3c";
  static constexpr const char* kShareImage = "1080-1920.jpg";
  static constexpr const char* kShareCaption = "平台机制不允许预填写";
  static constexpr const char* kShareTag = "话题标签可为空";
  // The task centre's fixed redirect type: a partner's verification page.
  static constexpr const char* kTaskCenterRedirectType = "partnerVerify";
  static constexpr const char* kNeedsUserMessage = "请先登录";

  struct ButtonSpec {
    const char* title;
    const char* selector;
  };
  // The fifteen buttons in grid order.
  static const std::vector<ButtonSpec>& buttonSpecs();

  // Off: the background shows the first frame of each animation only (for
  // stable screen dumps). On by default.
  static void setAnimatesBackground(bool animates);

  std::string className() const override { return "ViewController"; }
  void viewDidLoad() override;
  bool shouldAutorotate() const override { return true; }
  unsigned supportedInterfaceOrientations() const override { return 30; }
  bool prefersHomeIndicatorAutoHidden() const override { return true; }

  // The buttons, in grid order (after the view has loaded).
  std::vector<platform::ui::Button*> buttons() const;
  platform::ui::ImageView* imgView() const { return imgView_.get(); }
  const std::shared_ptr<platform::ui::Image>& imageH() const { return imageH_; }
  const std::shared_ptr<platform::ui::Image>& imageS() const { return imageS_; }

  // ---- button actions ----------------------------------------------------------
  void loginBtnClicked();
  void loginOutBtnClicked();
  void goumaiBtnClicked();
  void customerCenterBtnClicked();
  void BtnClicked();
  void showTopMenuBtnClicked();
  void dismissTopMenuBtnClicked();
  void changeOrientationBtnClicked();
  void onfastlyBeginGame();
  void findProductInfo();
  void actionOnFBShare();
  void actionOnAccountDeletion();
  void showNotice();
  void showGameTaskCenter();
  void actionOnShowAppLovinAd();
  // Actions no control is attached to.
  void userCenterBtnClicked();
  void FBShare();
  void actionOnCancellation();

  // ---- SDK callbacks -------------------------------------------------------------
  void loginUid(const std::string& uid, const std::string& userToken, long long type) override;
  void userLogout() override;
  void bindUid(const std::string& uid, const std::string& userToken, long long type) override;
  void unBindUid(const std::string& uid, const std::string& userToken, long long type) override;
  void purchaseDoneProductId(const std::string& productId, const std::string& orderNo) override;
  void purchaseFail() override;
  void restoreSuccess(const std::vector<std::string>& productIds) override;
  void restoreFail(const std::string& reason) override;
  // The look-up's answers reach no one: the screen ignores them.
  void findProductInfoSuccess(const std::vector<std::shared_ptr<sdk::VirnelOrderInfo>>&) override {}
  void findProductInfoFail(const std::string&) override {}

  // The share completion's log line.
  static void logShareResult(const platform::Value& result, int flag);
  // The token as the log shows it: its first 4 characters and "…".
  static std::string shortToken(const std::string& token);

 private:
  void demoConfig();
  void buttonsConfig();
  void deviceOrientationDidChange();
  void alerWithMsg(const std::string& message);
  // True when a player is logged in; otherwise the alert, and false.
  bool needsUser();
  void presentTestScreen(std::shared_ptr<platform::ui::ViewController> screen);
  void shareImage(const std::string& caption, const std::string& tag);

  std::shared_ptr<platform::ui::ImageView> imgView_;
  std::shared_ptr<platform::ui::Image> imageH_;
  std::shared_ptr<platform::ui::Image> imageS_;
  std::vector<std::weak_ptr<platform::ui::Button>> buttons_;
  platform::NotificationCenter::Token statusBarObserver_;
};

}  // namespace host
