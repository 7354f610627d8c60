// UserCenterMoreViewController: one web page of the account service inside
// the SDK window - the user centres' links and banners, the account-deletion
// page and the task centre.
//
// The page talks back three ways:
//  - script messages "handleEvent" and "qyxCloseScreen": the body goes to the
//    opener's block; "qyxCloseScreen" then closes the screen;
//  - link markers (web_page_links.h): back to the centre, open outside,
//    close - the navigation is cancelled and the screen acts;
//  - script panels (alert, confirm, text input) as system alerts.
//
// `type`: 0 a link pushed from another SDK screen, 1 the task centre (the
// root of its own window), 2 a page whose closing always dismisses the
// window. The screen posts "UserCenterNeedRefresh" whenever it pops itself
// off a stack, so the centre below reloads.
//
// What a page may make the SDK do depends on the page the view shows (its
// committed main-frame address): script messages reach the game and open-
// outside links open only on a trusted page (web_links::isTrustedPage); the
// close and back markers work on any page. Navigations to schemes other than
// http, https, about, data and blob are refused.
//
// The web view holds the screen weakly as its delegates and message handler;
// the screen removes its handlers and observers when it goes. A handler that
// dismisses the window (which frees the stack at once) keeps the screen
// alive to its end. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/foundation/value.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/signal.h"
#include "platform/web/user_content_controller.h"
#include "platform/web/web_view_delegates.h"
#include "sdk/ui/screen_names.h"
#include "sdk/user_center/custom_web_view.h"
#include "sdk/user_center/web_page_mechanics.h"

namespace sdk {

class UserCenterMoreViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kWebPage;
  static constexpr const char* kNeedRefreshNotification = "UserCenterNeedRefresh";
  static constexpr const char* kRefreshAfterBindNotification = "refreshDataAfterBind";
  static constexpr const char* kHandleEventMessage = "handleEvent";
  static constexpr const char* kCloseScreenMessage = "qyxCloseScreen";
  static constexpr double kProgressFadeDelay = 0.3;
  static constexpr double kProgressFadeDuration = 0.3;

  UserCenterMoreViewController();
  ~UserCenterMoreViewController() override;

  // --- set before the screen loads ---
  std::string moreInfo;
  long long type = 0;
  std::function<void(const platform::Value& body)> handleEvent;

  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(CustomWebView, webView);
  UI_OUTLET(platform::ui::ProgressView, progressView);
  UI_OUTLET(platform::ui::LayoutConstraint, closeBtnTop);
  UI_OUTLET(platform::ui::LayoutConstraint, webViewLeading);

  // --- lifecycle ---
  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;
  bool prefersStatusBarHidden() const override { return true; }

  // --- actions ---
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnBackBtn(platform::ui::Object* sender);

  // --- steps ---
  // Loads moreInfo again (also on "refreshDataAfterBind").
  void refreshData();
  // The back-to-centre marker: the task centre pushes the guest centre of
  // type 1; other pages pop to the nearest centre or binding screen, else to
  // the root.
  void backToRoot();
  // The notch insets of the close button and the page.
  void setViewWithOrientation();

  // --- the web view's navigation delegate, UI delegate and script-message
  // handler. The view's `webView` outlet takes the name the delegate methods
  // have on the phone, so a small forwarder (held weakly by the view, owned
  // by the screen) answers for the screen under these names.
  void decidePolicyForNavigationAction(
      const platform::web::NavigationAction& action,
      platform::web::NavigationDelegate::DecisionHandler decisionHandler);
  void didFailNavigation(const platform::web::WebError& error);
  void runJavaScriptAlertPanelWithMessage(const std::string& message,
                                          std::function<void()> completionHandler);
  void runJavaScriptConfirmPanelWithMessage(const std::string& message,
                                            std::function<void(bool)> completionHandler);
  void runJavaScriptTextInputPanelWithPrompt(
      const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> completionHandler);
  void didReceiveScriptMessage(const platform::web::ScriptMessage& message);

  // Whether the page may drive the SDK (web_links::showsTrustedPage: the
  // committed address or, before the first commit, the address opened).
  bool showsTrustedPage() const;

  const web_page::ScriptPanels& panels() const { return panels_; }

 private:
  std::size_t stackSize() const;
  void dismissWindow();
  // Posts "UserCenterNeedRefresh" and pops this screen without animation.
  void popWithRefresh();
  void closeFromPage();
  void showProgress(double progress);
  void loadMoreInfo();

  class PageDelegate;
  std::shared_ptr<PageDelegate> pageDelegate_;
  std::shared_ptr<platform::web::UserContentController> contentController_;
  platform::ui::Connection titleObservation_;
  platform::ui::Connection progressObservation_;
  web_page::ScriptPanels panels_;
};

}  // namespace sdk
