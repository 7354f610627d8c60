/*
 * Runs one web page screen. viewDidLoad sets a forwarder, held weakly towards this screen, as the
 * web view's navigation delegate, UI delegate and script handler, observes the page's title and
 * progress, applies the notch insets and loads moreInfo. Link markers, script messages and the two
 * buttons choose between going back in the page, popping with a refresh notice, returning to a
 * centre and dismissing the window, by `type` and stack depth. Checks on the page shown gate
 * script messages and open-outside links. The destructor removes the handlers and observers
 * viewDidLoad added.
 */
#include "sdk/user_center/user_center_more_view_controller.h"

#include <array>
#include <string_view>

#include "platform/foundation/log.h"
#include "platform/foundation/url_session.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/views/view.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/web_page_links.h"

namespace sdk {
namespace ui = platform::ui;
namespace web = platform::web;

namespace user_center_more_screen {

// The same colour goes on the root view, the web view and its scroll view, and the web view is
// made non-opaque, so no differing background shows around or under the page.
const ui::Color kPageBackground = ui::Color::rgb255(33, 35, 45);

// The screens a back-to-centre link returns to, nearest the bottom first.
constexpr std::array<std::string_view, 3> kCentreClasses = {
    screen_name::kRegisteredCentre, screen_name::kGuestCentre, screen_name::kBind};

}  // namespace user_center_more_screen

// Answers the web view for the screen; holds it weakly, so a call that comes
// after the screen has gone does what a view without delegate would.
class UserCenterMoreViewController::PageDelegate : public web::NavigationDelegate,
                                                   public web::UIDelegate,
                                                   public web::ScriptMessageHandler {
 public:
  // Only a weak reference is kept, so this forwarder never keeps the screen alive.
  explicit PageDelegate(ui::Weak<UserCenterMoreViewController> screen)
      : screen_(std::move(screen)) {}

  void webView(web::WebView& view, const web::NavigationAction& action,
               DecisionHandler decisionHandler) override {
    // Forwards only while the screen lives; otherwise the base class gives its own answer to the
    // decision.
    if (auto screen = screen_.lock()) {
      screen->decidePolicyForNavigationAction(action, std::move(decisionHandler));
    } else {
      NavigationDelegate::webView(view, action, std::move(decisionHandler));
    }
  }
  // A failure that arrives after the screen has gone is dropped.
  void didFailNavigation(web::WebView& /*view*/, const web::Navigation& /*navigation*/,
                         const web::WebError& error) override {
    if (auto screen = screen_.lock()) screen->didFailNavigation(error);
  }
  void runJavaScriptAlertPanelWithMessage(web::WebView& view, const std::string& message,
                                          std::function<void()> done) override {
    if (auto screen = screen_.lock()) {
      screen->runJavaScriptAlertPanelWithMessage(message, std::move(done));
    } else {
      UIDelegate::runJavaScriptAlertPanelWithMessage(view, message, std::move(done));
    }
  }
  void runJavaScriptConfirmPanelWithMessage(web::WebView& view, const std::string& message,
                                            std::function<void(bool)> done) override {
    if (auto screen = screen_.lock()) {
      screen->runJavaScriptConfirmPanelWithMessage(message, std::move(done));
    } else {
      UIDelegate::runJavaScriptConfirmPanelWithMessage(view, message, std::move(done));
    }
  }
  void runJavaScriptTextInputPanelWithPrompt(
      web::WebView& view, const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> done) override {
    if (auto screen = screen_.lock()) {
      screen->runJavaScriptTextInputPanelWithPrompt(prompt, defaultText, std::move(done));
    } else {
      UIDelegate::runJavaScriptTextInputPanelWithPrompt(view, prompt, defaultText, std::move(done));
    }
  }
  // Links may show their preview.
  bool shouldPreviewElement(web::WebView& /*view*/, const std::string& /*linkURL*/) override {
    return true;
  }
  // The screen filters the message itself, by name and by the page shown.
  void userContentController(web::UserContentController& /*controller*/,
                             const web::ScriptMessage& message) override {
    if (auto screen = screen_.lock()) screen->didReceiveScriptMessage(message);
  }

 private:
  ui::Weak<UserCenterMoreViewController> screen_;
};

// The interface is looked up by kInterfaceName in the bundle, which registerUserCenterMoreScreen
// builds in code.
UserCenterMoreViewController::UserCenterMoreViewController()
    : ViewController(kInterfaceName, "KQBundle.bundle") {}

// Both observation lambdas capture this as a raw pointer, so they are cut first. The handler names
// must match those added in viewDidLoad, and the notification blocks also capture this.
UserCenterMoreViewController::~UserCenterMoreViewController() {
  titleObservation_.reset();
  progressObservation_.reset();
  if (contentController_) {
    contentController_->removeScriptMessageHandlerForName(kCloseScreenMessage);
    contentController_->removeScriptMessageHandlerForName(kHandleEventMessage);
  }
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned UserCenterMoreViewController::supportedInterfaceOrientations() const {
  // The product configuration decides the orientations, as on the other SDK screens.
  return static_cast<unsigned>(OrvelProduct::sharedInstance().supportedInterfaceOrientations());
}

// ---- loading ----------------------------------------------------------------------

void UserCenterMoreViewController::viewDidLoad() {
  view().setBackgroundColor(user_center_more_screen::kPageBackground);
  webView->setBackgroundColor(user_center_more_screen::kPageBackground);
  webView->scrollView().setBackgroundColor(user_center_more_screen::kPageBackground);
  webView->setOpaque(false);
  // pageDelegate_ is the only owner of the forwarder, so it lives exactly as long as this screen.
  pageDelegate_ = std::make_shared<PageDelegate>(ui::refOf(this));
  webView->setNavigationDelegate(pageDelegate_);
  webView->setUIDelegate(pageDelegate_);

  // The view and its content controller hold the forwarder weakly: no cycle
  // through the view.
  contentController_ = webView->configuration().userContentController;
  contentController_->addScriptMessageHandler(pageDelegate_, kCloseScreenMessage);
  contentController_->addScriptMessageHandler(pageDelegate_, kHandleEventMessage);

  // The label is checked each time because the outlet may be gone when a late title arrives.
  titleObservation_ = webView->observeTitle([this](const std::string& title) {
    if (titleLabel) titleLabel->setText(title);
  });
  progressObservation_ =
      webView->observeEstimatedProgress([this](double progress) { showProgress(progress); });

  auto& center = platform::NotificationCenter::defaultCenter();
  // Only a product allowing every orientation rotates, so only then does a status bar frame change
  // move the close button and page again.
  if (OrvelProduct::sharedInstance().projectInterfaceOrientation() == kOrientationMaskAll) {
    center.addObserver(this, ui::kApplicationDidChangeStatusBarFrameNotification,
                       [this](const platform::Notification&) { setViewWithOrientation(); });
  }
  // Both the will-show and did-show keyboard notifications run the same cleanup.
  const auto cleanUp = [](const platform::Notification&) {
    web_page::cleanUpKeyboardAccessories();
  };
  center.addObserver(this, ui::kKeyboardDidShowNotification, cleanUp);
  center.addObserver(this, ui::kKeyboardWillShowNotification, cleanUp);
  center.addObserver(this, ui::kKeyboardWillHideNotification, [](const platform::Notification&) {});
  // After a binding completes, the page reloads from moreInfo.
  center.addObserver(this, kRefreshAfterBindNotification,
                     [this](const platform::Notification&) { refreshData(); });

  // Insets are set before the first load, and the load comes after the delegates are set, so the
  // very first navigation already goes through decidePolicyForNavigationAction.
  setViewWithOrientation();
  loadMoreInfo();
}

void UserCenterMoreViewController::loadMoreInfo() {
  // With no address or no web view nothing loads and the page stays empty.
  if (moreInfo.empty() || !webView) return;
  platform::URLRequest request;
  request.url = moreInfo;
  webView->loadRequest(request);
}

void UserCenterMoreViewController::refreshData() {
  loadMoreInfo();
}

void UserCenterMoreViewController::setViewWithOrientation() {
  const web_page::WebPageInsets insets = web_page::currentWebPageInsets();
  // Each inset is applied only when its outlet exists.
  if (closeBtnTop) closeBtnTop->setConstant(insets.closeBtnTop);
  if (webViewLeading) webViewLeading->setConstant(insets.webViewLeading);
}

void UserCenterMoreViewController::showProgress(double progress) {
  // The bar fades out and is emptied at 1.0; its alpha stays 0, so later
  // loads of this screen show no bar.
  if (auto bar = progressView.lock()) web_page::showLoadProgress(*bar, progress);
}

// ---- the stack ------------------------------------------------------------------------

std::size_t UserCenterMoreViewController::stackSize() const {
  const ui::NavigationController* navigation = navigationController();
  // Without a navigation controller the size is 0, which makes the close paths dismiss the window.
  return navigation ? navigation->viewControllers().size() : 0;
}

void UserCenterMoreViewController::dismissWindow() {
  OrvelsWindow::sharedInstance().dissmissWindow();
}

void UserCenterMoreViewController::popWithRefresh() {
  // The notice is posted before the pop, while this screen is still on top.
  platform::NotificationCenter::defaultCenter().post(kNeedRefreshNotification);
  if (ui::NavigationController* navigation = navigationController()) {
    navigation->popViewControllerAnimated(false);
  }
}

void UserCenterMoreViewController::backToRoot() {
  ui::NavigationController* navigation = navigationController();
  // The task centre (type 1) has no centre below it, so it pushes a fresh guest centre of type 1
  // instead of popping; if the centre cannot be made or there is no navigation controller, nothing
  // happens.
  if (type == 1) {
    ScreenRequest request;
    request.type = 1;
    auto centre = SdkScreens::shared().make(screen_name::kGuestCentre, request);
    if (centre && navigation) navigation->pushViewController(centre, false);
    return;
  }
  if (!navigation) return;
  // The stack is walked from its bottom and the first screen named like any centre wins: with
  // [menu, registered centre, bind, page] it pops to the registered centre, not to bind.
  for (const auto& screen : navigation->viewControllers()) {
    const std::string name = screen->className();
    for (std::string_view centre : user_center_more_screen::kCentreClasses) {
      if (name == centre) {
        navigation->popToViewController(screen.get(), false);
        return;
      }
    }
  }
  // When no centre is found, a stack of two or more pops to its root after the notice; a single
  // screen stays where it is.
  if (navigation->viewControllers().size() >= 2) {
    platform::NotificationCenter::defaultCenter().post(kNeedRefreshNotification);
    navigation->popToRootViewControllerAnimated(false);
  }
}

// ---- buttons --------------------------------------------------------------------------

void UserCenterMoreViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  // The window may let go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  // Type 2 or a screen alone on its stack dismisses the window; otherwise only this screen pops,
  // e.g. a type 0 page on a stack of 3 leaves 2.
  if (type != 2 && stackSize() > 1) {
    popWithRefresh();
  } else {
    dismissWindow();
  }
}

void UserCenterMoreViewController::actionOnBackBtn(ui::Object* /*sender*/) {
  auto self = ui::refOf(this);
  // Closes the keyboard before the page or screen changes.
  if (isViewLoaded()) view().endEditing(true);
  // The page's own history is used up first, so back steps through its pages before leaving the
  // screen.
  if (webView && webView->canGoBack()) {
    webView->goBack();
  } else if (type == 2) {
    dismissWindow();
  } else if (!navigationController()) {
    if (presentingViewController()) dismissViewControllerAnimated(true);
  } else {
    // At the root of its window the pop does nothing: the page stays and
    // the centre below (if any) still hears the notification.
    popWithRefresh();
  }
}

// ---- navigation policy -----------------------------------------------------------------

void UserCenterMoreViewController::decidePolicyForNavigationAction(
    const web::NavigationAction& action, web::NavigationDelegate::DecisionHandler decisionHandler) {
  // Dismissing the window below frees this screen: keep it to the end, then
  // answer the decision.
  auto self = ui::refOf(this);
  // The markers are tested in the order back, open outside, close; a link carrying several takes
  // the first, and each of them cancels the navigation.
  const std::string& url = action.request.url;
  if (web_links::hasMarker(url, web_links::kBackToCenterMarker)) {
    backToRoot();
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  if (web_links::hasMarker(url, web_links::kOpenOutsideMarker)) {
    auto& application = ui::Application::sharedApplication();
    // Only a trusted page may open outside, and only a link that web_links::opensOutside accepts
    // and the system can open; either way the page stays put.
    if (!showsTrustedPage()) {
      platform::logLine(
          "UserCenterMoreViewController: an open-outside link of an untrusted page "
          "was refused");
    } else if (web_links::opensOutside(url) && application.canOpenURL(url)) {
      application.openURL(url);
    }
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  // The close marker is honoured on any page.
  if (web_links::hasMarker(url, web_links::kCloseMarker)) {
    dismissWindow();
    decisionHandler(web::NavigationActionPolicy::Cancel);
    return;
  }
  // Any other link is allowed or refused by web_links::navigationAllowed alone.
  decisionHandler(web_links::navigationAllowed(url) ? web::NavigationActionPolicy::Allow
                                                    : web::NavigationActionPolicy::Cancel);
}

void UserCenterMoreViewController::didFailNavigation(const web::WebError& error) {
  // A load replaced by another is no failure the player needs to hear of.
  if (error.domain == "NSURLErrorDomain" && error.code == platform::kURLErrorCancelled) return;
  // Any other failure shows its system description in an alert on the key window.
  OrvelsAlertView::initWithTitle(tr("Message"), error.localizedDescription, tr("OK"))
      ->OnKeyWindowshow();
}

// ---- script panels ------------------------------------------------------------------------

void UserCenterMoreViewController::runJavaScriptAlertPanelWithMessage(
    const std::string& message, std::function<void()> completionHandler) {
  // panels_ shows the alert over this screen; the completion handler is handed over with it.
  panels_.alert(*this, message, std::move(completionHandler));
}

void UserCenterMoreViewController::runJavaScriptConfirmPanelWithMessage(
    const std::string& message, std::function<void(bool)> completionHandler) {
  panels_.confirm(*this, message, std::move(completionHandler));
}

void UserCenterMoreViewController::runJavaScriptTextInputPanelWithPrompt(
    const std::string& prompt, const std::string& defaultText,
    std::function<void(std::optional<std::string>)> completionHandler) {
  panels_.prompt(*this, prompt, defaultText, std::move(completionHandler));
}

// ---- script messages ----------------------------------------------------------------------

bool UserCenterMoreViewController::showsTrustedPage() const {
  // Without a web view the current address is empty, leaving moreInfo to the check.
  return web_links::showsTrustedPage(webView ? webView->URL() : std::string(), moreInfo);
}

void UserCenterMoreViewController::didReceiveScriptMessage(const web::ScriptMessage& message) {
  // Any other message name is ignored before the trust check.
  if (message.name != kHandleEventMessage && message.name != kCloseScreenMessage) return;
  // A message carries no frame or origin, so the page the view shows decides:
  // a frame of another site inside a trusted page can still post.
  if (!showsTrustedPage()) {
    platform::logLine("UserCenterMoreViewController: a script message \"" + message.name +
                      "\" from an untrusted page was ignored");
    return;
  }
  // The event block or the close that follows may dismiss the window and free this screen.
  auto self = ui::refOf(this);
  // The body reaches the opener's block before any close, so the game also sees a closing
  // message's body.
  if (handleEvent) handleEvent(message.body);
  if (message.name == kCloseScreenMessage) closeFromPage();
}

void UserCenterMoreViewController::closeFromPage() {
  // The same outcome as the close button: `< 2` is the opposite of its `> 1` test.
  if (type == 2 || stackSize() < 2) {
    dismissWindow();
  } else {
    popWithRefresh();
  }
}

}  // namespace sdk
