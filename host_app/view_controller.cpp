/*
 * Builds the host test app's main screen and answers the SDK's login, purchase and restore
 * callbacks. A single table pairs each button's title and selector with the member function it
 * calls, and `buttonsConfig` turns that table into grid buttons whose taps reach the screen
 * through a weak pointer. `demoConfig` must run before `buttonsConfig` in `viewDidLoad`: it puts
 * the full-screen background image view behind everything and subscribes to status-bar frame
 * changes, which swap the portrait or landscape image and rebuild the grid. Button actions mostly
 * forward to `HostFacade`; three of them first call `needsUser`, which shows an alert and stops
 * when no player is logged in.
 */
#include "host_app/view_controller.h"

#include <atomic>
#include <cstdint>
#include <random>
#include <utility>

#include "host_app/app_lovin_ad_view_controller.h"
#include "host_app/bind_view_controller.h"
#include "host_app/button_grid.h"
#include "host_app/host_facade.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/widgets/animated_image.h"
#include "sdk/include/virnel_order_info.h"
#include "sdk/include/virnel_role_info.h"
#include "sdk/include/virnel_share_image.h"

namespace host {
namespace {

namespace ui = platform::ui;

// Read only by `gifResource`, which runs during `demoConfig`, so changing it after the view has
// loaded leaves the current images as they are.
std::atomic<bool> animatesBackground{true};

using Action = void (ViewController::*)();

// One button: its title and selector, and the member function its tap calls.
struct ButtonEntry {
  ViewController::ButtonSpec spec;
  Action action;
};

// The table's order is the grid order: entry i is placed at `ButtonGrid::frameOf(i)`.
// `buttonSpecs` is copied from it, so the two lists cannot disagree.
const std::vector<ButtonEntry>& buttonEntries() {
  static const std::vector<ButtonEntry> entries = {
      {{"Login", "loginBtnClicked:"}, &ViewController::loginBtnClicked},
      {{"Logout", "loginOutBtnClicked:"}, &ViewController::loginOutBtnClicked},
      {{"Pay", "goumaiBtnClicked:"}, &ViewController::goumaiBtnClicked},
      {{"UserCenter", "customerCenterBtnClicked:"}, &ViewController::customerCenterBtnClicked},
      {{"Restore", "BtnClicked:"}, &ViewController::BtnClicked},
      {{"ShowMenuBtn", "showTopMenuBtnClicked:"}, &ViewController::showTopMenuBtnClicked},
      {{"HideMenuBtn", "dismissTopMenuBtnClicked:"}, &ViewController::dismissTopMenuBtnClicked},
      {{"Bind/Unbind", "changeOrientationBtnClicked:"},
       &ViewController::changeOrientationBtnClicked},
      {{"FastBeginGame", "onfastlyBeginGame"}, &ViewController::onfastlyBeginGame},
      {{"ProductsInfo", "findProductInfo:"}, &ViewController::findProductInfo},
      {{"FBShare", "actionOnFBShare"}, &ViewController::actionOnFBShare},
      {{"AccountDeletion", "actionOnAccountDeletion"}, &ViewController::actionOnAccountDeletion},
      {{"GameNotice", "showNotice"}, &ViewController::showNotice},
      {{"TaskCenter", "showGameTaskCenter"}, &ViewController::showGameTaskCenter},
      {{"AppLovin", "actionOnShowAppLovinAd"}, &ViewController::actionOnShowAppLovinAd},
  };
  return entries;
}

// An animated image of the main bundle ("bg_heng", "gif"); with animation
// off, its first frame as a still image.
std::shared_ptr<ui::Image> gifResource(const std::string& name) {
  // A missing resource or unreadable file leads to a null image, and `setImage` then receives
  // null.
  const auto path = platform::Bundle::main().pathForResource(name, "gif");
  const auto data = path ? platform::FileManager::contentsAtPath(*path) : std::nullopt;
  auto image = data ? platform::widgets::animatedImageWithGIFData(*data) : nullptr;
  // Returned as decoded when animation is on or the GIF has a single frame; only an animated GIF
  // with animation off is rebuilt.
  if (!image || animatesBackground || !image->isAnimated()) return image;
  // The still copy keeps frame 0's pixels, the size, the scale and the file name, so code that
  // finds images by file name still matches it.
  ui::Image::Frame first{image->pixels(0), 0};
  return std::make_shared<ui::Image>(image->pixelWidth(), image->pixelHeight(), image->scale(),
                                     std::vector<ui::Image::Frame>{std::move(first)},
                                     image->fileName());
}

// Face-up, face-down and unknown orientations match neither helper, so
// `deviceOrientationDidChange` leaves the background image as it is for them.
bool showsPortrait(ui::DeviceOrientation orientation) {
  return orientation == ui::DeviceOrientation::Portrait ||
         orientation == ui::DeviceOrientation::PortraitUpsideDown;
}

bool showsLandscape(ui::DeviceOrientation orientation) {
  return orientation == ui::DeviceOrientation::LandscapeLeft ||
         orientation == ui::DeviceOrientation::LandscapeRight;
}

}  // namespace

const std::vector<ViewController::ButtonSpec>& ViewController::buttonSpecs() {
  // Built once, on first call, from `buttonEntries`, and kept for the process's lifetime.
  static const std::vector<ButtonSpec> specs = [] {
    std::vector<ButtonSpec> list;
    for (const auto& entry : buttonEntries()) list.push_back(entry.spec);
    return list;
  }();
  return specs;
}

void ViewController::setAnimatesBackground(bool animates) {
  animatesBackground = animates;
}

std::string ViewController::shortToken(const std::string& token) {
  // Cuts by bytes: "abcdef" gives "abcd…", a token shorter than four bytes is kept whole, and a
  // multi-byte character can be split.
  return token.substr(0, 4) + "…";
}

void ViewController::viewDidLoad() {
  // A clear background lets the layer's contents, set in `demoConfig`, show through wherever the
  // image view leaves a gap.
  view().setBackgroundColor(ui::Color::clear());
  demoConfig();
  // `refOf(this)` requires the screen to be owned by a shared pointer already; the SDK is handed
  // that shared pointer as the login and purchase callback.
  auto self = std::dynamic_pointer_cast<ViewController>(ui::refOf(this));
  HostFacade::shared().setFunctionLoginCallback(self);
  HostFacade::shared().setFunctionBuyCallback(self);
  buttonsConfig();
}

void ViewController::demoConfig() {
  // The share image is the layer's backdrop, underneath the animated image view.
  view().layer().contents = ui::Image::imageNamed(kShareImage);
  imgView_ = ui::ImageView::make();
  imgView_->setOutletName("imgView");
  imgView_->setContentMode(ui::ContentMode::ScaleToFill);
  imgView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Index 0 puts the image view under every other subview, so the buttons added later stay on top.
  view().insertSubview(imgView_, 0);
  using A = ui::LayoutAttribute;
  // Pins all four edges to the root view (multiplier 1, constant 0), so the background follows
  // each rotation without code.
  for (A attribute : {A::Top, A::Left, A::Bottom, A::Right}) {
    view().addConstraint(ui::LayoutConstraint::constraintWithItem(
        imgView_.get(), attribute, ui::LayoutRelation::Equal, &view(), attribute, 1, 0));
  }
  imageH_ = gifResource("bg_heng");
  imageS_ = gifResource("bg_shu");
  const auto orientation = ui::Device::currentDevice().orientation();
  // At load only exact Portrait picks the portrait image; any other orientation, upside-down
  // included, starts on the landscape one until the first status-bar change.
  imgView_->setImage(orientation == ui::DeviceOrientation::Portrait ? imageS_ : imageH_);
  auto weak =
      std::weak_ptr<ViewController>(std::dynamic_pointer_cast<ViewController>(ui::refOf(this)));
  // The observer holds only a weak pointer, so the notification centre does not keep the screen
  // alive; the registration is kept in `statusBarObserver_`.
  statusBarObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidChangeStatusBarFrameNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) self->deviceOrientationDidChange();
      });
}

void ViewController::deviceOrientationDidChange() {
  const auto orientation = ui::Device::currentDevice().orientation();
  if (showsPortrait(orientation)) {
    imgView_->setImage(imageS_);
  } else if (showsLandscape(orientation)) {
    imgView_->setImage(imageH_);
  }
  // The grid is rebuilt for every change because the frames depend on the current screen size.
  buttonsConfig();
}

void ViewController::buttonsConfig() {
  // Iterates over a copy of the subviews because removing buttons changes the view's own list;
  // only direct subviews that are buttons are removed.
  const auto subviews = view().subviews();
  for (const auto& subview : subviews) {
    if (std::dynamic_pointer_cast<ui::Button>(subview)) subview->removeFromSuperview();
  }
  buttons_.clear();
  // Frames come from the main screen's current bounds, so a rotation gives a different layout.
  const ButtonGrid grid = ButtonGrid::forScreen(ui::Screen::mainScreen().bounds().size);
  auto self = ui::refOf(static_cast<ui::Object*>(this));
  const auto& entries = buttonEntries();
  for (int i = 0; i < static_cast<int>(entries.size()); ++i) {
    const ButtonEntry& entry = entries[static_cast<std::size_t>(i)];
    auto button = ui::Button::make(grid.frameOf(i));
    button->setTitle(std::string(entry.spec.title), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::blue(), ui::ControlState::Highlighted);
    const std::string title = entry.spec.title;
    // Login is grey and AppLovin white with a black title; every other button has a clear
    // background over the image.
    if (title == "Login") {
      button->setBackgroundColor(ui::Color::gray());
    } else if (title == "AppLovin") {
      button->setBackgroundColor(ui::Color::whiteColor());
      button->setTitleColor(ui::Color::black(), ui::ControlState::Normal);
    } else {
      button->setBackgroundColor(ui::Color::clear());
    }
    const Action action = entry.action;
    // The tap handler holds the screen weakly and calls the entry's member function; once the
    // screen is gone a tap does nothing.
    auto weak = std::weak_ptr<ViewController>(std::dynamic_pointer_cast<ViewController>(self));
    button->addTarget(
        self,
        [weak, action](ui::Control&) {
          if (auto screen = weak.lock()) ((*screen).*action)();
        },
        ui::ControlEvent::TouchUpInside, entry.spec.selector);
    view().addSubview(button);
    // Only weak references are kept; the buttons are owned by the view.
    buttons_.push_back(button);
  }
}

std::vector<ui::Button*> ViewController::buttons() const {
  std::vector<ui::Button*> list;
  // A button that no longer exists yields a null entry, keeping positions aligned with the grid;
  // the pointers stay valid only while the view still holds those buttons.
  for (const auto& weak : buttons_) list.push_back(weak.lock().get());
  return list;
}

void ViewController::alerWithMsg(const std::string& message) {
  auto alert = ui::AlertController::alertControllerWithTitle("提示", message,
                                                             ui::AlertControllerStyle::Alert);
  // The alert's only action is cancel-style with no handler, so tapping it just closes the alert.
  alert->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Cancel, nullptr));
  presentViewController(alert, true);
}

bool ViewController::needsUser() {
  const auto uid = HostFacade::shared().userID();
  // A user ID that is present but empty counts as not logged in.
  if (uid && !uid->empty()) return true;
  alerWithMsg(kNeedsUserMessage);
  return false;
}

void ViewController::presentTestScreen(std::shared_ptr<ui::ViewController> screen) {
  // Over-current-context keeps this screen underneath the presented one, faded in by a
  // cross-dissolve.
  screen->setModalPresentationStyle(ui::ModalPresentationStyle::OverCurrentContext);
  screen->setModalTransitionStyle(ui::ModalTransitionStyle::CrossDissolve);
  presentViewController(std::move(screen), true);
}

// ---- buttons ------------------------------------------------------------------------

void ViewController::loginBtnClicked() {
  // Passing false asks the SDK to log in without showing its menu.
  HostFacade::shared().loginWithMenuShow(false);
}

void ViewController::loginOutBtnClicked() {
  HostFacade::shared().logout();
}

void ViewController::goumaiBtnClicked() {
  if (!needsUser()) return;
  // Every order uses the same fixed product, order number, subject and total; `extras_params`
  // repeats the product ID.
  auto order = sdk::VirnelOrderInfo::infoWithProductId(kProductId, kOrderNo, kSubject, kTotal);
  order->callback_url = kCallbackUrl;
  order->extras_params = kProductId;
  HostFacade::shared().IAPWithParameter(*order);
}

void ViewController::customerCenterBtnClicked() {
  auto& facade = HostFacade::shared();
  // Unlike `userCenterBtnClicked`, this does not check for a logged-in player before opening the
  // user centre.
  facade.adjTrackEventWithToken(kUserCenterAdjustToken);
  facade.logEvent("fb_open_user_center", 0);
  facade.logEventWithName("vm_open_center");
  facade.enterUserCenter();
}

void ViewController::BtnClicked() {
  HostFacade::shared().restoreNonConsumptionProducts(
      std::dynamic_pointer_cast<ViewController>(ui::refOf(this)));
}

void ViewController::showTopMenuBtnClicked() {
  if (!needsUser()) return;
  // Passing false for `isLeft` places the floating button on the right side.
  HostFacade::shared().showFloatButtonIsLeft(false, 160.0);
}

void ViewController::dismissTopMenuBtnClicked() {
  HostFacade::shared().dismissMenu();
}

void ViewController::changeOrientationBtnClicked() {
  if (!needsUser()) return;
  presentTestScreen(std::make_shared<BindViewController>());
}

void ViewController::onfastlyBeginGame() {
  HostFacade::shared().fastlyStartGame();
}

void ViewController::findProductInfo() {
  // The two product IDs are fixed; the answers go to the empty `findProductInfoSuccess` and
  // `findProductInfoFail`.
  HostFacade::shared().findProductInfoWithProductIds(
      {"productId1", "productId2"}, std::dynamic_pointer_cast<ViewController>(ui::refOf(this)));
}

void ViewController::shareImage(const std::string& caption, const std::string& tag) {
  HostFacade::shared().fbSharePhoto(sdk::VirnelShareImage::imageNamed(kShareImage), caption, tag,
                                    &ViewController::logShareResult);
}

void ViewController::actionOnFBShare() {
  shareImage(kShareCaption, kShareTag);
}

void ViewController::FBShare() {
  // Shares the same image with the caption "133" and an empty tag; no button calls it.
  shareImage("133", "");
}

void ViewController::logShareResult(const platform::Value& result, int flag) {
  // A flag of 1 logs a failure with the result's description and 0 logs success; any other value
  // is logged as a cancellation.
  if (flag == 1) {
    platform::logf("分享失败%s", result.description().c_str());
  } else if (flag == 0) {
    platform::logLine("分享成功");
  } else {
    platform::logLine("用户取消了分享");
  }
}

void ViewController::actionOnAccountDeletion() {
  HostFacade::shared().accountDeletion();
}

void ViewController::actionOnCancellation() {
  // Does the same as `actionOnAccountDeletion`; no button calls it.
  HostFacade::shared().accountDeletion();
}

void ViewController::showNotice() {
  // The notice is requested with fixed account, server and extra parameters.
  HostFacade::shared().showGameNoticeToUser(
      {{"accountID", "4104772"}, {"serverID", "41"}, {"anotherParams", "newParams"}});
}

void ViewController::showGameTaskCenter() {
  HostFacade::shared().showGameTaskCenterAccountID(
      "", "", kTaskCenterRedirectType, [](const platform::Value& event) {
        platform::logf("showGameTaskCenterAccount Event: %s", event.description().c_str());
      });
  // The randomly picked type is only logged; the SDK call above always receives
  // `kTaskCenterRedirectType`.
  static const char* const kTypes[] = {"cs", "quest", "profile", "reward", "coin"};
  // Seeded once, on first call; `% 5` gives an index from 0 to 4, matching the five entries.
  static std::mt19937 random{std::random_device{}()};
  const std::uint32_t pick = static_cast<std::uint32_t>(random()) % 5;
  platform::logf("showGameTaskCenterredirectType=%s", kTypes[pick]);
}

void ViewController::actionOnShowAppLovinAd() {
  presentTestScreen(std::make_shared<AppLovinAdViewController>());
}

void ViewController::userCenterBtnClicked() {
  // Unlike the UserCenter button's action, this checks for a player first and logs the two events
  // in the opposite order.
  if (!needsUser()) return;
  auto& facade = HostFacade::shared();
  facade.adjTrackEventWithToken(kUserCenterAdjustToken);
  facade.logEventWithName("vm_open_center");
  facade.logEvent("fb_open_user_center", 0);
  facade.enterUserCenter();
}

// ---- callbacks ----------------------------------------------------------------------

void ViewController::loginUid(const std::string& uid, const std::string& userToken,
                              long long type) {
  auto& facade = HostFacade::shared();
  // Only the shortened token reaches the log; `type` is narrowed to int to match %d.
  platform::logf("登录成功:\n用户ID:%s,验证码:%s type=%d", uid.c_str(),
                 shortToken(userToken).c_str(), static_cast<int>(type));
  const platform::Dictionary bindInfo = facade.getUserBindInfo();
  // A missing key and a false value both skip the email log line.
  const platform::Value* email = bindInfo.get("USERCENTER_TYPE_EMAIl");
  if (email != nullptr && email->boolValue()) platform::logLine("绑定了邮箱");
  platform::logLine(facade.isUserGuest() ? "是游客登录" : "非游客登录");
  sdk::VirnelRoleInfo role;
  // The role ID is read from the facade, not from the `uid` argument, and is empty when no user ID
  // is known; its name appends "roleName", so "42" becomes "42roleName".
  role.game_role_id = facade.userID().value_or("");
  role.server_id = "serverId";
  role.server_name = "testServer";
  role.game_role_name = role.game_role_id + "roleName";
  role.game_role_level = "13";
  facade.setGameRoleInfo(role);
  facade.logEventWithName("vm_login_success");
  facade.logEvent("fb_login_success", 0);
  // The task event handler logs whether the report succeeded, with the message on failure.
  facade.logTaskEvent("login", "1",
                      [](const std::string& message, bool success, const sdk::VirnelNetResult&) {
                        if (success) {
                          platform::logLine("logTaskEventSuccss");
                        } else {
                          platform::logf("logTaskEventFail=%s", message.c_str());
                        }
                      });
}

void ViewController::userLogout() {
  auto& facade = HostFacade::shared();
  facade.adjTrackEventWithToken(kLogoutAdjustToken);
  facade.logEvent("fb_logout", 0);
  // Logout also reports the tutorial-complete event along with the logout analytics.
  facade.logTurorialComplete();
  facade.logEventWithName("vm_logout");
  platform::logLine("用户从个人中心手动登出");
}

void ViewController::bindUid(const std::string&, const std::string&, long long) {
  // The bind info is fetched and its result discarded.
  HostFacade::shared().getUserBindInfo();
}

void ViewController::unBindUid(const std::string&, const std::string&, long long) {}

void ViewController::purchaseDoneProductId(const std::string& productId,
                                           const std::string& orderNo) {
  // The order number goes first, where the event expects a purchase id.
  HostFacade::shared().trackPurchaseEvent(orderNo, 0.99f, "USD",
                                          {{"product_id", productId}, {"order_no", orderNo}});
  platform::logf("支付成功，订单号：%s", orderNo.c_str());
}

void ViewController::purchaseFail() {
  platform::logLine("支付失败");
}

void ViewController::restoreSuccess(const std::vector<std::string>& productIds) {
  platform::Array list;
  // Copied into a platform array so the log shows the list through the value's description.
  for (const auto& id : productIds) list.push_back(id);
  platform::logf("已购买非消耗品：%s", platform::Value(list).description().c_str());
}

void ViewController::restoreFail(const std::string& reason) {
  platform::logf("恢复购买失败：%s", reason.c_str());
}

}  // namespace host
