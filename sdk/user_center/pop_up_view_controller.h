// PopUpViewController: a notice page over the game on a dimmed, see-through
// background. The page draws whatever it wants on a transparent web view and
// closes the pop-up through a link carrying the close marker; it may also
// open the task centre or a page outside (web_page_links.h). A wait box
// covers the screen until the page has loaded. The close button shows only
// when loading fails (with the themed alert when the page had committed), so
// a page that cannot load never traps the player.
//
// The background's alpha is "popuptransparent" of the style list, kept
// within 0...1 (missing: clear). The web view's navigation and UI delegate
// is a forwarder the screen owns (notice_web_mechanics.h); the screen
// registers no script message handler. Main thread only.
#pragma once

#include <memory>
#include <string>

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
  void didFailProvisionalNavigation(const platform::web::WebError& error);
  void didFailNavigation(const platform::web::WebError& error);
  // The page's script panels (answered through the forwarder).
  web_page::ScriptPanels& panels() { return panels_; }
  const web_page::ScriptPanels& panels() const { return panels_; }

 private:
  // The way out after a failed load: the close button, and no wait box.
  void showWayOut();
  void dismissWaitBox();

  std::string message_;
  platform::Dictionary extraParams_;
  std::string openedAddress_;
  std::unique_ptr<ActivityView> showTipView_;
  platform::ui::Connection progressConnection_;
  std::shared_ptr<notice::NoticePageDelegate<PopUpViewController>> pageDelegate_;
  web_page::ScriptPanels panels_;
};

// Registers the interface "PopUpViewController" and its maker with
// SdkScreens (the request's text is the address, its dictionary the game's
// notice).
void registerPopUpScreen();

}  // namespace sdk
