#include "sdk/user_center/pop_up_view_controller.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/foundation/log.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/keyboard.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/core/support/log_redaction.h"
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

// The notice forwarder, with what only the pop-up answers: the response
// policy and the start and end of a load.
class PopUpViewController::PageDelegate : public notice::NoticePageDelegate<PopUpViewController> {
 public:
  using NoticePageDelegate::NoticePageDelegate;

  void decidePolicyForNavigationResponse(web::WebView&, const web::NavigationResponse& response,
                                         ResponseDecisionHandler decisionHandler) override {
    if (auto screen = this->screen()) {
      screen->decidePolicyForNavigationResponse(response, std::move(decisionHandler));
      return;
    }
    decisionHandler(web::NavigationResponsePolicy::Cancel);
  }
  void didStartProvisionalNavigation(web::WebView&, const web::Navigation& navigation) override {
    if (auto screen = this->screen()) screen->didStartProvisionalNavigation(navigation);
  }
  void didFinishNavigation(web::WebView&, const web::Navigation&) override {
    if (auto screen = this->screen()) screen->didFinishNavigation();
  }
};

PopUpViewController::PopUpViewController(std::string message, platform::Dictionary extraParams)
    : ViewController(kInterfaceName, "KQBundle.bundle"),
      message_(std::move(message)),
      extraParams_(std::move(extraParams)) {}

PopUpViewController::~PopUpViewController() {
  platform::NotificationCenter::defaultCenter().removeObserver(this);
  disarmBackStop();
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
  pageDelegate_ = std::make_shared<PageDelegate>(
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
  loadingAddress_ = openedAddress_;
  armBackStop();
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

// A load that neither finishes nor fails (a server that never answers, a
// page that stalls after its commit) would keep the player on the overlay:
// after kBackStopSeconds the close button shows and the wait box goes. The
// time runs from the first load's request, or from the start of a later
// load; a load that replaces a running one keeps the time running.
void PopUpViewController::armBackStop() {
  if (backStop_) return;
  std::weak_ptr<PopUpViewController> weak =
      std::static_pointer_cast<PopUpViewController>(ui::refOf(this));
  backStop_ = platform::performAfterDelay(kBackStopSeconds, [weak] {
    if (auto self = weak.lock()) self->backStopFired();
  });
}

void PopUpViewController::disarmBackStop() {
  if (backStop_) backStop_->invalidate();
  backStop_.reset();
}

void PopUpViewController::backStopFired() {
  backStop_.reset();
  platform::logLine(platform::stringf(
      "PopUpViewController: the page has not finished loading after %g s; the close button is "
      "shown: %s",
      kBackStopSeconds, addressWithoutQuery(loadingAddress_).c_str()));
  showWayOut();
}

// The address is the failed load's, which its start named.
void PopUpViewController::logFailedLoad(const web::WebError& error) const {
  platform::logLine(
      platform::stringf("PopUpViewController: the page failed to load: %s (%s %ld: %s)",
                        addressWithoutQuery(loadingAddress_).c_str(), error.domain.c_str(),
                        error.code, error.localizedDescription.c_str()));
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

// A page the service answers with an error status would be shown with no
// way back to the game (an error page, or nothing at all on the see-through
// overlay): it is refused, and its load fails.
void PopUpViewController::decidePolicyForNavigationResponse(
    const web::NavigationResponse& response,
    web::NavigationDelegate::ResponseDecisionHandler decisionHandler) {
  constexpr int kFirstErrorStatus = 400;
  const bool refused = response.forMainFrame && response.statusCode >= kFirstErrorStatus;
  decisionHandler(refused ? web::NavigationResponsePolicy::Cancel
                          : web::NavigationResponsePolicy::Allow);
}

void PopUpViewController::didStartProvisionalNavigation(const web::Navigation& navigation) {
  loadingAddress_ = navigation.url;
  armBackStop();
}

void PopUpViewController::didFinishNavigation() {
  disarmBackStop();
}

void PopUpViewController::didFailProvisionalNavigation(const web::WebError& error) {
  // Replaced by another load: that one goes on.
  if (error.code == platform::kURLErrorCancelled) return;
  logFailedLoad(error);
  disarmBackStop();
  showWayOut();
}

void PopUpViewController::didFailNavigation(const web::WebError& error) {
  if (error.code == platform::kURLErrorCancelled) return;
  logFailedLoad(error);
  disarmBackStop();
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
