#include "sdk/user_center/pop_up_view_controller.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/keyboard.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/web_page_links.h"

namespace sdk {
namespace ui = platform::ui;
namespace web = platform::web;
using A = ui::LayoutAttribute;

namespace pop_up_screen {

using C = PopUpViewController;

constexpr const char* kTransparencyKey = "popuptransparent";
constexpr const char* kLoadingText = "Loading...";
constexpr double kCloseSide = 44;

ui::Ref<ui::View> buildPopUp(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());

  auto page = b.outlet(&C::webView, CustomWebView::make());
  root->addSubview(page);
  ui::pinEdges(*page, *root);

  auto close = b.outlet(&C::closeBtn, ui::Button::make());
  close->setImage(orvelImgWithNamed("icon_close"), ui::ControlState::Normal);
  close->setHidden(true);
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root->addSubview(close);
  ui::constrain(*close, A::Top, root.get(), A::Top, 28);
  ui::constrain(*close, A::Trailing, root.get(), A::Trailing, -12);
  ui::constrain(*close, A::Width, kCloseSide);
  ui::constrain(*close, A::Height, kCloseSide);
  return root;
}

}  // namespace pop_up_screen

PopUpViewController::PopUpViewController(std::string message, platform::Dictionary extraParams)
    : ViewController(kInterfaceName, "KQBundle.bundle"),
      message_(std::move(message)),
      extraParams_(std::move(extraParams)) {}

PopUpViewController::~PopUpViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  dismissWaitBox();
}

unsigned PopUpViewController::supportedInterfaceOrientations() const {
  return static_cast<unsigned>(OrvelProduct::sharedInstance().supportedInterfaceOrientations());
}

double PopUpViewController::backgroundAlpha(const platform::Dictionary& styleList) {
  const platform::Value* value = styleList.get(pop_up_screen::kTransparencyKey);
  if (!value) return 0;
  const float alpha = static_cast<float>(value->doubleValue());
  // A negative value would be no colour at all: it counts as clear.
  return std::clamp(alpha, 0.0f, 1.0f);
}

void PopUpViewController::viewDidLoad() {
  view().setBackgroundColor(ui::Color::black().withAlpha(backgroundAlpha(*styleList())));
  webView->setBackgroundColor(ui::Color::clear());
  webView->scrollView().setBackgroundColor(ui::Color::clear());
  webView->setOpaque(false);
  pageDelegate_ = std::make_shared<notice::NoticePageDelegate<PopUpViewController>>(
      std::static_pointer_cast<PopUpViewController>(ui::refOf(this)));
  webView->setNavigationDelegate(pageDelegate_);
  webView->setUIDelegate(pageDelegate_);
  progressConnection_ = webView->observeEstimatedProgress([this](double progress) {
    if (progress >= 1.0) dismissWaitBox();
  });
  auto& center = platform::NotificationCenter::defaultCenter();
  for (const char* name : {ui::kKeyboardDidShowNotification, ui::kKeyboardWillShowNotification}) {
    center.addObserver(
        this, name, [](const platform::Notification&) { web_page::cleanUpKeyboardAccessories(); });
  }

  if (message_.empty()) return;
  if (!showTipView_) showTipView_ = std::make_unique<ActivityView>();
  showTipView_->showWait(view(), LocalizedLanguage::langagelocalSr(pop_up_screen::kLoadingText), 0);
  openedAddress_ = notice::noticeAddress(message_);
  platform::URLRequest request;
  request.url = openedAddress_;
  webView->loadRequest(request);
}

void PopUpViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  OrvelsWindow::sharedInstance().dissmissWindow();
}

void PopUpViewController::showWayOut() {
  if (closeBtn) closeBtn->setHidden(false);
  dismissWaitBox();
}

void PopUpViewController::dismissWaitBox() {
  if (showTipView_) showTipView_->dismiss();
}

// ---- web view -------------------------------------------------------------------------

void PopUpViewController::decidePolicyForNavigationAction(
    web::WebView& view, const web::NavigationAction& action,
    web::NavigationDelegate::DecisionHandler decisionHandler) {
  auto self = ui::refOf(this);
  if (closeBtn) closeBtn->setHidden(true);
  const std::string& link = action.request.url;
  if (web_links::hasMarker(link, web_links::kCloseMarker)) {
    actionOnCloseBtn(nullptr);
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  if (web_links::hasMarker(link, web_links::kOpenOutsideMarker)) {
    notice::openOutside(link, view.URL(), openedAddress_);
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  if (web_links::hasMarker(link, web_links::kTaskCenterMarker)) {
    notice::leaveForTaskCenter(link, extraParams_);
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  if (!web_links::navigationAllowed(link)) {
    // A refused page load counts as one that could not start: the player
    // must still be able to close the pop-up.
    if (action.targetsMainFrame) showWayOut();
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  decisionHandler(web::NavigationActionPolicy::Allow);
}

void PopUpViewController::didFailProvisionalNavigation(const web::WebError& error) {
  // Replaced by another load: that one goes on.
  if (error.code == platform::kURLErrorCancelled) return;
  showWayOut();
}

void PopUpViewController::didFailNavigation(const web::WebError& error) {
  if (error.code == platform::kURLErrorCancelled) return;
  showWayOut();
  notice::showLoadFailureAlert(error);
}

void registerPopUpScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kPopUp, pop_up_screen::buildPopUp, [](const ScreenRequest& request) {
        return std::make_shared<PopUpViewController>(request.text, request.extraParams);
      });
}

}  // namespace sdk
