// PopUpViewController: a notice page over the game on a dimmed, see-through
// background. The page draws whatever it wants on a transparent web view and
// closes the pop-up through a link carrying the close marker; it may also
// open the task centre or a page outside (web_page_links.h). A wait box
// covers the screen until the page has loaded. The close button shows only
// when loading fails (with the themed alert when the page had committed), so
// a page that cannot load never traps the player: a main-frame response with
// an HTTP error status (400 or more) is refused, which fails the load, and a
// page that has not finished loading kBackStopSeconds after its load began
// shows the close button and loses the wait box (it may still finish and is
// shown). A failed load is logged with its reason and its address without
// the query.
//
// The background's alpha is "popuptransparent" of the style list, kept
// within 0...1 (missing: clear). The web view's navigation and UI delegate
// is a forwarder the screen owns (notice_web_mechanics.h, with the pop-up's
// own answers); the screen registers no script message handler. Main thread
// only.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/value.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/signal.h"
#include "platform/web/web_view_delegates.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/screen_names.h"
#include "sdk/user_center/custom_web_view.h"
#include "sdk/user_center/notice_web_mechanics.h"
#include "sdk/user_center/web_page_mechanics.h"

namespace sdk {

class PopUpViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kPopUp;
  // How long a load may run before the close button shows anyway.
  static constexpr double kBackStopSeconds = 15;

  PopUpViewController(std::string message, platform::Dictionary extraParams);
  ~PopUpViewController() override;

  UI_OUTLET(CustomWebView, webView);
  UI_OUTLET(platform::ui::Button, closeBtn);

  const std::string& message() const { return message_; }
  const platform::Dictionary& extraParams() const { return extraParams_; }
  // The wait box (null until first used).
  ActivityView* showTipView() const { return showTipView_.get(); }
  // The address loaded (the message with a scheme); empty when none.
  const std::string& openedAddress() const { return openedAddress_; }

  // The background's alpha for a style list: its "popuptransparent" (number
  // or numeric text) kept within 0...1; missing: 0.
  static double backgroundAlpha(const platform::Dictionary& styleList);

  // --- lifecycle ---
  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;
  bool prefersStatusBarHidden() const override { return true; }

  // --- actions ---
  void actionOnCloseBtn(platform::ui::Object* sender);

  // --- answers for the web view (through its delegate forwarder) ---
  void decidePolicyForNavigationAction(
      platform::web::WebView& webView, const platform::web::NavigationAction& action,
      platform::web::NavigationDelegate::DecisionHandler decisionHandler);
  // A response with an HTTP error status for the main frame is refused.
  void decidePolicyForNavigationResponse(
      const platform::web::NavigationResponse& response,
      platform::web::NavigationDelegate::ResponseDecisionHandler decisionHandler);
  void didStartProvisionalNavigation(const platform::web::Navigation& navigation);
  void didFinishNavigation();
  void didFailProvisionalNavigation(const platform::web::WebError& error);
  void didFailNavigation(const platform::web::WebError& error);
  // The page's script panels (answered through the forwarder).
  web_page::ScriptPanels& panels() { return panels_; }
  const web_page::ScriptPanels& panels() const { return panels_; }

 private:
  class PageDelegate;

  // The way out after a failed load: the close button, and no wait box.
  void showWayOut();
  void dismissWaitBox();
  // The back-stop of a load that began: armed unless it already runs.
  void armBackStop();
  void disarmBackStop();
  void backStopFired();
  void logFailedLoad(const platform::web::WebError& error) const;

  std::string message_;
  platform::Dictionary extraParams_;
  std::string openedAddress_;
  std::string loadingAddress_;  // the load under way (or the last one)
  std::unique_ptr<ActivityView> showTipView_;
  platform::ui::Connection progressConnection_;
  std::shared_ptr<platform::RunLoopTimer> backStop_;
  std::shared_ptr<PageDelegate> pageDelegate_;
  web_page::ScriptPanels panels_;
};

// Registers the interface "PopUpViewController" and its maker with
// SdkScreens (the request's text is the address, its dictionary the game's
// notice).
void registerPopUpScreen();

}  // namespace sdk
