// The scriptable web engine behind every web view: tests and the demo define
// the pages it serves and act as the page would - follow links, post script
// messages, open script panels, fail a load.
//
// Pages are found by address: the definition whose address is the longest
// prefix of the requested one wins (an exact definition beats a prefix);
// addresses without a definition get the default page (an empty page that
// loads in 0.3 s unless setDefaultPage says otherwise).
//
// Main thread only. What the page does reaches the app in a later main-loop
// turn, as a real page's scripts do.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/web/web_page.h"

namespace platform::web {

class WebView;

class WebEngine {
 public:
  static WebEngine& shared();

  // --- pages (any thread) ------------------------------------------------------
  void definePage(std::string address, WebPage page);
  void setDefaultPage(WebPage page);
  // Forgets every definition and the default page.
  void reset();
  WebPage pageFor(const std::string& url) const;

  // --- what a page does -------------------------------------------------------
  // Follows a link (navigation type "link activated"); works for any address.
  Navigation clickLink(WebView& webView, const std::string& url);
  // Posts a script message; it reaches the handler registered under `name`
  // in a later turn. False (and nothing is delivered) when no live handler
  // has that name now.
  bool postMessage(WebView& webView, const std::string& name, Value body = {});
  // Opens a script panel through the UI delegate in a later turn; `answered`
  // hears the answer the app gives (a delegate that never answers is logged).
  void runAlertPanel(WebView& webView, std::string message, std::function<void()> answered = {});
  void runConfirmPanel(WebView& webView, std::string message,
                       std::function<void(bool)> answered = {});
  void runTextInputPanel(WebView& webView, std::string prompt, std::string defaultText,
                         std::function<void(std::optional<std::string>)> answered = {});
  // Runs a page script (message or panel; panel answers are not reported).
  void runScript(WebView& webView, const PageScript& script);
  // Fails the web view's running load now; false when it is not loading.
  bool failLoad(WebView& webView, const WebError& error);

  WebEngine(const WebEngine&) = delete;
  WebEngine& operator=(const WebEngine&) = delete;

 private:
  WebEngine() = default;

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, WebPage>> pages_;
  WebPage defaultPage_;
};

}  // namespace platform::web
