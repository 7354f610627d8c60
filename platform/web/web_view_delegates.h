// The web view's navigation delegate (WKNavigationDelegate) and UI delegate
// (WKUIDelegate). Every method has a default that behaves as a delegate that
// does not implement it. All calls come on the main thread.
//
// Completion and decision handlers must be called exactly once (later, from
// any main-thread turn, is fine); a handler dropped without being called is
// logged ("... was never called"), a second call is logged and ignored.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/web/navigation.h"

namespace platform::web {

class WebView;

struct NavigationDelegate {
  using DecisionHandler = std::function<void(NavigationActionPolicy)>;
  using ResponseDecisionHandler = std::function<void(NavigationResponsePolicy)>;
  virtual ~NavigationDelegate() = default;

  // webView:decidePolicyForNavigationAction:decisionHandler: - asked for
  // every navigation, the first load included. Cancel: nothing further
  // happens for this navigation (no callback, title and progress unchanged).
  virtual void webView(WebView& /*webView*/,
                       const NavigationAction& /*decidePolicyForNavigationAction*/,
                       DecisionHandler decisionHandler) {
    decisionHandler(NavigationActionPolicy::Allow);
  }
  // webView:decidePolicyForNavigationResponse:decisionHandler: - asked for
  // each response the engine would show (the main frame's page and embedded
  // frames' pages), once it has arrived and before the page commits.
  // Cancel: the load fails provisionally with WebError::responseRefused
  // (never as cancelled, -999); an embedded frame's refusal leaves the main
  // frame's load as it is.
  virtual void decidePolicyForNavigationResponse(WebView& /*webView*/,
                                                 const NavigationResponse& /*response*/,
                                                 ResponseDecisionHandler decisionHandler) {
    decisionHandler(NavigationResponsePolicy::Allow);
  }
  virtual void didStartProvisionalNavigation(WebView& /*webView*/,
                                             const Navigation& /*navigation*/) {}
  virtual void didFailProvisionalNavigation(WebView& /*webView*/, const Navigation& /*navigation*/,
                                            const WebError& /*error*/) {}
  virtual void didCommitNavigation(WebView& /*webView*/, const Navigation& /*navigation*/) {}
  virtual void didFinishNavigation(WebView& /*webView*/, const Navigation& /*navigation*/) {}
  virtual void didFailNavigation(WebView& /*webView*/, const Navigation& /*navigation*/,
                                 const WebError& /*error*/) {}
};

struct UIDelegate {
  virtual ~UIDelegate() = default;

  // runJavaScriptAlertPanelWithMessage:...completionHandler:
  virtual void runJavaScriptAlertPanelWithMessage(WebView& /*webView*/,
                                                  const std::string& /*message*/,
                                                  std::function<void()> completionHandler) {
    completionHandler();
  }
  // runJavaScriptConfirmPanelWithMessage:...completionHandler: (no delegate: false)
  virtual void runJavaScriptConfirmPanelWithMessage(WebView& /*webView*/,
                                                    const std::string& /*message*/,
                                                    std::function<void(bool)> completionHandler) {
    completionHandler(false);
  }
  // runJavaScriptTextInputPanelWithPrompt:defaultText:...completionHandler:
  // (no delegate: no text)
  virtual void runJavaScriptTextInputPanelWithPrompt(
      WebView& /*webView*/, const std::string& /*prompt*/, const std::string& /*defaultText*/,
      std::function<void(std::optional<std::string>)> completionHandler) {
    completionHandler(std::nullopt);
  }
  // shouldPreviewElement: (link previews; no delegate: no preview)
  virtual bool shouldPreviewElement(WebView& /*webView*/, const std::string& /*linkURL*/) {
    return false;
  }
};

}  // namespace platform::web
