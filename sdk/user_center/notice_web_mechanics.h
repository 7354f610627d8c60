// What the notice panel and the pop-up notice share around their web view
// (beyond the web screens' common mechanics in web_page_mechanics.h): the
// task-centre link, opening a link outside, the load-failure alert, and the
// forwarder that answers the web view for a screen. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/value.h"
#include "platform/web/navigation.h"
#include "platform/web/web_view.h"
#include "platform/web/web_view_delegates.h"
#include "sdk/user_center/web_page_mechanics.h"

namespace sdk::notice {

// The task centre a notice link asks for.
struct TaskCenterLink {
  std::string accountID;
  std::string serverID;
  std::string redirectType;
  platform::Dictionary extraParams;
};

// From the game's notice dictionary and the link: the account and server ids
// as text (absent or null: empty), the other entries as extra parameters,
// and the link's "redirectType" query value or "reward".
TaskCenterLink taskCenterLinkFrom(const std::string& link, const platform::Dictionary& noticeDict);

// Opens the task centre through the coordinator, without an event block.
void openTaskCenter(const TaskCenterLink& link);

// A link with the task-centre marker: reads the task centre it asks for
// (before the window, and with it the asking screen's stack, goes), closes
// the SDK window and opens the task centre.
void leaveForTaskCenter(const std::string& link, const platform::Dictionary& noticeDict);

// The address to load for a notice: unchanged when it begins with "http",
// else with the one prefix of web_page_links.h.
std::string noticeAddress(const std::string& notice);

// Opens `link` in the system browser when the page it came from is trusted
// (web_links::showsTrustedPage of the view's committed address and the
// address the screen opened), the link is an http(s) address and the system
// can open it. True when it was handed over.
bool openOutside(const std::string& link, const std::string& pageAddress,
                 const std::string& openedAddress);

// A failed load after the page committed: the themed alert "Message" with
// the error's description and "OK" on the key window.
void showLoadFailureAlert(const platform::web::WebError& error);

// The web view's navigation and UI delegate for a notice screen: the view
// holds it weakly, the screen owns it, and it holds the screen weakly. A
// screen that has gone cancels the navigation and gives each panel its
// default answer. The screen's `webView` outlet takes the name the delegate
// methods have, so the screen answers under these names:
//   decidePolicyForNavigationAction(WebView&, action, handler)
//   didFailProvisionalNavigation(error), didFailNavigation(error)
// The page's alert, confirm and text-input panels open on the screen through
// its `panels()` (web_page::ScriptPanels), presented by the screen itself.
template <class Screen>
class NoticePageDelegate : public platform::web::NavigationDelegate,
                           public platform::web::UIDelegate {
 public:
  explicit NoticePageDelegate(std::weak_ptr<Screen> screen) : screen_(std::move(screen)) {}

  void webView(platform::web::WebView& view, const platform::web::NavigationAction& action,
               DecisionHandler decisionHandler) override {
    if (auto screen = screen_.lock()) {
      screen->decidePolicyForNavigationAction(view, action, std::move(decisionHandler));
      return;
    }
    decisionHandler(platform::web::NavigationActionPolicy::Cancel);
  }
  void didFailProvisionalNavigation(platform::web::WebView&, const platform::web::Navigation&,
                                    const platform::web::WebError& error) override {
    if (auto screen = screen_.lock()) screen->didFailProvisionalNavigation(error);
  }
  void didFailNavigation(platform::web::WebView&, const platform::web::Navigation&,
                         const platform::web::WebError& error) override {
    if (auto screen = screen_.lock()) screen->didFailNavigation(error);
  }
  void runJavaScriptAlertPanelWithMessage(platform::web::WebView&, const std::string& message,
                                          std::function<void()> completionHandler) override {
    if (auto screen = screen_.lock()) {
      screen->panels().alert(*screen, message, std::move(completionHandler));
      return;
    }
    completionHandler();
  }
  void runJavaScriptConfirmPanelWithMessage(platform::web::WebView&, const std::string& message,
                                            std::function<void(bool)> completionHandler) override {
    if (auto screen = screen_.lock()) {
      screen->panels().confirm(*screen, message, std::move(completionHandler));
      return;
    }
    completionHandler(false);
  }
  void runJavaScriptTextInputPanelWithPrompt(
      platform::web::WebView&, const std::string& prompt, const std::string& defaultText,
      std::function<void(std::optional<std::string>)> completionHandler) override {
    if (auto screen = screen_.lock()) {
      screen->panels().prompt(*screen, prompt, defaultText, std::move(completionHandler));
      return;
    }
    completionHandler(std::nullopt);
  }

 protected:
  // The screen while it lives.
  std::shared_ptr<Screen> screen() const { return screen_.lock(); }

 private:
  std::weak_ptr<Screen> screen_;
};

}  // namespace sdk::notice
