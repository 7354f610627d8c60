/*
 * Builds the advertising test screen: viewDidLoad whitens the view, adds the two hidden
 * placeholder views, lays the buttons out from a fixed table of specs, and lays them out again
 * each time the status bar frame changes. Each button calls a member function pointer through a
 * weak reference, so a press after the screen is gone does nothing. The ad callbacks log their own
 * qualified names. The interstitial and rewarded load callbacks enable the matching show button.
 * Four rewarded-ad callbacks report to HostFacade's eventChecker under kIntegrationSlug.
 */
#include "host_app/app_lovin_ad_view_controller.h"

#include <optional>
#include <vector>

#include "host_app/host_facade.h"
#include "platform/foundation/log.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"

namespace host {
namespace {

namespace ui = platform::ui;

using Action = void (AppLovinAdViewController::*)();

// One button of the two-column grid: column 0 or 1 sets its x offset (0 or 180 points), y is its
// fixed top, and startsEnabled is applied again at every rebuild.
struct AdButton {
  const char* title;
  Action action;
  double column;  // 0 or 1
  double y;
  bool startsEnabled;
};

// A function-local static, so it is built on first use and shared by every screen; its order is
// the order the buttons are added in.
const std::vector<AdButton>& adButtons() {
  static const std::vector<AdButton> buttons = {
      {"loadInterstitialAd", &AppLovinAdViewController::loadInterstitialAd, 0, 120, true},
      {"showInterstitialAd", &AppLovinAdViewController::showInterstitialAd, 1, 120, false},
      {"loadRewardAd", &AppLovinAdViewController::loadRewardAd, 0, 170, true},
      {"showRewardAd", &AppLovinAdViewController::showRewardAd, 1, 170, false},
      {"dismiss", &AppLovinAdViewController::dismiss, 0, 220, true},
      {"Status", &AppLovinAdViewController::showAppLovinStatus, 1, 220, true},
  };
  return buttons;
}

}  // namespace

// Centres two 160-point columns 20 points apart. For example, width 375 gives 187.5 - 170 = 17.5,
// so the right column starts at 197.5 and ends at 357.5, which leaves 17.5 on the right. The
// result passes through float before it returns as a double.
double AppLovinAdViewController::leftColumnX(double screenWidth) {
  return static_cast<float>(screenWidth / 2 - 160 - 10);
}

void AppLovinAdViewController::viewDidLoad() {
  view().setBackgroundColor(ui::Color::whiteColor());
  addSubView();
  configButtons();
  // Weak, so neither the named action nor the notification closure keeps the screen alive; each
  // one does nothing once the screen is gone.
  std::weak_ptr<AppLovinAdViewController> weak =
      std::dynamic_pointer_cast<AppLovinAdViewController>(ui::refOf(this));
  addBoundAction("dismiss", [weak](ui::Object*) {
    if (auto screen = weak.lock()) screen->dismiss();
  });
  // The returned token is kept in a member; each status-bar frame change runs configButtons again
  // to follow the new screen width.
  statusBarObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      ui::kApplicationDidChangeStatusBarFrameNotification, [weak](const platform::Notification&) {
        if (auto screen = weak.lock()) screen->configButtons();
      });
}

// Made lazily on first use with a fixed 50x90 frame at (20, 280), and hidden from the start.
ui::View& AppLovinAdViewController::bannershowAdView() {
  if (!bannershowAdView_) {
    bannershowAdView_ = ui::View::make({20, 280, 50, 90});
    bannershowAdView_->setOutletName("bannershowAdView");
    bannershowAdView_->setHidden(true);  // no ad is ever loaded into it
  }
  return *bannershowAdView_;
}

// Same lazy pattern, with a 300x250 frame at (80, 280), also hidden.
ui::View& AppLovinAdViewController::mrescshowAdView() {
  if (!mrescshowAdView_) {
    mrescshowAdView_ = ui::View::make({80, 280, 300, 250});
    mrescshowAdView_->setOutletName("mrescshowAdView");
    mrescshowAdView_->setHidden(true);
  }
  return *mrescshowAdView_;
}

void AppLovinAdViewController::addSubView() {
  view().addSubview(ui::refOf(&bannershowAdView()));
  view().addSubview(ui::refOf(&mrescshowAdView()));
}

// Every Button subview is removed first, so a relayout does not stack a second set. The
// placeholder views are not Buttons and stay. The rebuilt show buttons take startsEnabled (false)
// again, so one enabled by a load callback is disabled after a relayout.
void AppLovinAdViewController::configButtons() {
  const auto subviews = view().subviews();
  for (const auto& subview : subviews) {
    if (std::dynamic_pointer_cast<ui::Button>(subview)) subview->removeFromSuperview();
  }
  // The x comes from the main screen's bounds, not from this view's bounds.
  const double x0 = leftColumnX(ui::Screen::mainScreen().bounds().width());
  auto self = ui::refOf(static_cast<ui::Object*>(this));
  std::weak_ptr<AppLovinAdViewController> weak =
      std::dynamic_pointer_cast<AppLovinAdViewController>(self);
  for (const AdButton& spec : adButtons()) {
    // For example, x0 = 17.5 puts column 1 at 197.5; with 160-point buttons that leaves a 20-point
    // gap.
    auto button = ui::Button::make({x0 + 180 * spec.column, spec.y, 160, 40});
    button->setBackgroundColor(ui::Color::clear());
    button->setTitle(std::string(spec.title), ui::ControlState::Normal);
    button->setTitleColor(ui::Color::blue(), ui::ControlState::Normal);
    button->setEnabled(spec.startsEnabled);
    const Action action = spec.action;
    // The member pointer is copied into the closure; `self` is the target object and the spec
    // title is the action name.
    button->addTarget(
        self,
        [weak, action](ui::Control&) {
          if (auto screen = weak.lock()) ((*screen).*action)();
        },
        ui::ControlEvent::TouchUpInside, spec.title);
    view().addSubview(button);
    // Keeps the new show buttons so the load callbacks can enable them; each rebuild replaces the
    // previous pointers.
    if (spec.action == &AppLovinAdViewController::showInterstitialAd)
      showInterstitialAdBtn_ = button;
    if (spec.action == &AppLovinAdViewController::showRewardAd) showRewardAdBtn_ = button;
  }
}

void AppLovinAdViewController::dismiss() {
  dismissViewControllerAnimated(true);
}

void AppLovinAdViewController::AppLovinBannerAdDidLoad() {
  platform::logLine("-[AppLovinAdViewController AppLovinBannerAdDidLoad]");
}

void AppLovinAdViewController::AppLovinBannerAdDidLoadFailMessage(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinBannerAdDidLoadFailMessage:]");
  (void)message;
}

void AppLovinAdViewController::AppLovinBannerAdshowFail(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinBannerAdshowFail:]");
  (void)message;
}

void AppLovinAdViewController::AppLovinBannerAdDidClick() {
  platform::logLine("-[AppLovinAdViewController AppLovinBannerAdDidClick]");
}

void AppLovinAdViewController::AppLovinBannerAdEnterFullScreen() {
  platform::logLine("-[AppLovinAdViewController AppLovinBannerAdEnterFullScreen]");
}

void AppLovinAdViewController::AppLovinBannerAdDismissFullScreen() {
  platform::logLine("-[AppLovinAdViewController AppLovinBannerAdDismissFullScreen]");
}

void AppLovinAdViewController::AppLovinMRECsAdDidLoad() {
  platform::logLine("-[AppLovinAdViewController AppLovinMRECsAdDidLoad]");
}

void AppLovinAdViewController::AppLovinMRECsAdDidLoadFailMessage(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinMRECsAdDidLoadFailMessage:]");
  (void)message;
}

void AppLovinAdViewController::AppLovinMRECsAdshowFail(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinMRECsAdshowFail:]");
  (void)message;
}

void AppLovinAdViewController::AppLovinMRECsAdDidClick() {
  platform::logLine("-[AppLovinAdViewController AppLovinMRECsAdDidClick]");
}

void AppLovinAdViewController::AppLovinMRECsAdEnterFullScreen() {
  platform::logLine("-[AppLovinAdViewController AppLovinMRECsAdEnterFullScreen]");
}

void AppLovinAdViewController::AppLovinMRECsAdDismissFullScreen() {
  platform::logLine("-[AppLovinAdViewController AppLovinMRECsAdDismissFullScreen]");
}

void AppLovinAdViewController::AppLovinInterstitialAdDidLoad() {
  platform::logLine("-[AppLovinAdViewController AppLovinInterstitialAdDidLoad]");
  // Does nothing before configButtons has run, since the pointer is still empty.
  if (showInterstitialAdBtn_) showInterstitialAdBtn_->setEnabled(true);
}

void AppLovinAdViewController::AppLovinInterstitialAdDidLoadFailMessage(
    const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinInterstitialAdDidLoadFailMessage:]");
  (void)message;
}

void AppLovinAdViewController::AppLovinInterstitialAdWillShow() {
  platform::logLine("-[AppLovinAdViewController AppLovinInterstitialAdWillShow]");
}

void AppLovinAdViewController::AppLovinInterstitialAdDidShow() {
  platform::logLine("-[AppLovinAdViewController AppLovinInterstitialAdDidShow]");
}

void AppLovinAdViewController::AppLovinInterstitialAdshowFail(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinInterstitialAdshowFail:]");
  (void)message;
}

void AppLovinAdViewController::AppLovinInterstitialAdDidClick() {
  platform::logLine("-[AppLovinAdViewController AppLovinInterstitialAdDidClick]");
}

void AppLovinAdViewController::AppLovinInterstitialAdDidClose() {
  platform::logLine("-[AppLovinAdViewController AppLovinInterstitialAdDidClose]");
}

void AppLovinAdViewController::AppLovinRewardAdDidLoad() {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdDidLoad]");
  if (showRewardAdBtn_) showRewardAdBtn_->setEnabled(true);
}

void AppLovinAdViewController::AppLovinRewardAdDidLoadFailMessage(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdDidLoadFailMessage:]");
  // A failed rewarded load counts as a failed integration check and passes the service's message
  // along.
  HostFacade::shared().eventChecker(false, kIntegrationSlug,
                                    platform::Dictionary{{"message", message}});
}

void AppLovinAdViewController::AppLovinRewardAdWillShow() {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdWillShow]");
}

void AppLovinAdViewController::AppLovinRewardAdDidShow() {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdDidShow]");
}

void AppLovinAdViewController::AppLovinRewardAdshowFail(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdshowFail:]");
  // A failed show is reported as a failure in the same way.
  HostFacade::shared().eventChecker(false, kIntegrationSlug,
                                    platform::Dictionary{{"message", message}});
}

void AppLovinAdViewController::AppLovinRewardAdDidClick() {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdDidClick]");
}

void AppLovinAdViewController::AppLovinRewardAdDidClose() {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdDidClose]");
  // Closing a rewarded ad is the one success report, sent with no details.
  HostFacade::shared().eventChecker(true, kIntegrationSlug, std::nullopt);
}

void AppLovinAdViewController::AppLovinRewardAdDontReward(const std::string& message) {
  platform::logLine("-[AppLovinAdViewController AppLovinRewardAdDontReward:]");
  // An ad that ends without granting the reward is reported as a failure with the message.
  HostFacade::shared().eventChecker(false, kIntegrationSlug,
                                    platform::Dictionary{{"message", message}});
}

}  // namespace host
