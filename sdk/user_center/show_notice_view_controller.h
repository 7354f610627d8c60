// ShowNoticeViewController: a game notice - a web page of the account
// service - in a centred panel of the SDK window, with a close button and a
// "Don't show again today" check box. Ticking the box stores today's date
// (notice_day.h) and the coordinator then skips notices for the rest of the
// day; unticking removes it again. The panel's size and the row of its check
// box follow the orientation.
//
// A link of the page may carry the task-centre marker (the notice closes and
// the task centre opens with the ids of the game's notice dictionary) or the
// open-outside marker (web_page_links.h). Load progress shows in a bar; a
// load that fails after the page committed shows the themed alert.
//
// The web view's navigation and UI delegate is a forwarder the screen owns
// (notice_web_mechanics.h); the screen registers no script message handler.
// Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/value.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/signal.h"
#include "platform/web/web_view_delegates.h"
#include "sdk/ui/screen_names.h"
#include "sdk/user_center/custom_web_view.h"
#include "sdk/user_center/notice_web_mechanics.h"
#include "sdk/user_center/web_page_mechanics.h"

namespace sdk {

class ShowNoticeViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kNotice;

  ShowNoticeViewController(std::string notice, platform::Dictionary extraParams);
  ~ShowNoticeViewController() override;

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Button, closeBtn);
  UI_OUTLET(platform::ui::LayoutConstraint, mainViewWidth);
  UI_OUTLET(platform::ui::LayoutConstraint, mainViewHeight);
  UI_OUTLET(CustomWebView, webView);
  UI_OUTLET(platform::ui::LayoutConstraint, webViewTrailing);
  UI_OUTLET(platform::ui::LayoutConstraint, webviewTop);
  UI_OUTLET(platform::ui::LayoutConstraint, webviewBottom);
  UI_OUTLET(platform::ui::ProgressView, progressView);
  UI_OUTLET(platform::ui::View, portraitShowView);
  UI_OUTLET(platform::ui::Button, portraitShowBtn);
  UI_OUTLET(platform::ui::Label, portraitShowLabel);
  UI_OUTLET(platform::ui::View, landscapeShowView);
  UI_OUTLET(platform::ui::Button, landscapeShowBtn);
  UI_OUTLET(platform::ui::Label, landscapeShowLabel);

  const std::string& notice() const { return notice_; }
  const platform::Dictionary& extraParams() const { return extraParams_; }

  // --- lifecycle ---
  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;
  bool prefersStatusBarHidden() const override { return true; }

  // --- steps ---
  // Reveals the panel and loads the notice.
  void showContent();
  // Stores today's date under "needShowGameNotice", or removes it.
  void saveNeedShowNotice(bool flag);
  // Panel size, web view distances and the check-box row of the orientation.
  void setViewWithOrientation();

  // --- actions ---
  void acitonOnCloseBtn(platform::ui::Object* sender);
  void actionOnShowBtn(platform::ui::Object* sender);
  void actionOnLandscapeShowBtn(platform::ui::Object* sender);

  // --- answers for the web view (through its delegate forwarder) ---
  void decidePolicyForNavigationAction(
      platform::web::WebView& webView, const platform::web::NavigationAction& action,
      platform::web::NavigationDelegate::DecisionHandler decisionHandler);
  void didFailProvisionalNavigation(const platform::web::WebError& error);
  void didFailNavigation(const platform::web::WebError& error);
  // The page's script panels (answered through the forwarder).
  web_page::ScriptPanels& panels() { return panels_; }
  const web_page::ScriptPanels& panels() const { return panels_; }

  // The panel's layout for a screen of `bounds`: forced by the host when it
  // asked for the orientation mask and set 1 (landscape) or 2 (portrait),
  // else chosen by the bounds (single precision).
  struct PanelLayout {
    double width = 0;
    double height = 0;
    double webViewTrailing = 0;
    double webviewTop = 0;
    double webviewBottom = 0;
    bool landscapeRow = true;
  };
  static PanelLayout panelLayout(bool hostAsked, long long interfaceOrientation,
                                 platform::ui::Rect bounds);

  // The address loaded (the notice with a scheme); empty before showContent.
  const std::string& openedAddress() const { return openedAddress_; }

 private:
  void flipCheckBoxes(platform::ui::Button& tapped, platform::ui::Button* twin);

  std::string notice_;
  platform::Dictionary extraParams_;
  std::string openedAddress_;
  platform::ui::Connection progressConnection_;
  std::shared_ptr<notice::NoticePageDelegate<ShowNoticeViewController>> pageDelegate_;
  web_page::ScriptPanels panels_;
};

// Registers the interface "ShowNoticeViewController" and its maker with
// SdkScreens (the request's text is the address, its dictionary the game's
// notice).
void registerShowNoticeScreen();

}  // namespace sdk
