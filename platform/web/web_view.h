// Web views (WKWebView) on the scriptable web engine. No HTML is rendered:
// the view shows the loaded page's title, address, links and buttons (see
// WebPageLayout); a tap on a link row follows the link, a tap on a button
// row runs its script.
//
// MAIN THREAD ONLY; every delegate call, observer and handler runs on the
// main thread, each in a later main-loop turn than the call that caused it.
//
// A navigation (loadRequest, a followed link, goBack, reload) goes:
//  1. the navigation delegate's webView(view, action, decisionHandler) is
//     asked - for the first load too - in a later turn;
//  2. Cancel: nothing more happens (no callback; title, address, progress
//     and history unchanged; a load already running goes on);
//  3. Allow: a running provisional load is cancelled (its delegate hears
//     didFailProvisionalNavigation with -999), the new one starts:
//     didStartProvisionalNavigation, progress 0.1; half the page's load time
//     later its response arrives: the delegate decides on it
//     (decidePolicyForNavigationResponse; Cancel fails the load provisionally
//     with WebError::responseRefused), and once allowed it commits:
//     didCommitNavigation, the address and history change, the title is set,
//     progress 0.5; at the end progress 1.0, didFinishNavigation, then the
//     page's on-load scripts run;
//  4. a page that fails does so instead of committing
//     (didFailProvisionalNavigation) or instead of finishing
//     (didFailNavigation); either way progress goes to 1.0 and loading ends.
// Title and progress observers hear each change of value.
//
// With an engine chosen (useEngine), the engine loads and draws real pages
// instead and keeps the same contract; its history, loading state and
// drawing are the engine's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/signal.h"
#include "platform/ui/views/view.h"
#include "platform/web/navigation.h"
#include "platform/web/web_page.h"
#include "platform/web/web_view_configuration.h"
#include "platform/web/web_view_delegates.h"
#include "platform/web/web_view_engine.h"

namespace platform::web {

class WebView : public ui::View {
 public:
  // initWithFrame:configuration:
  explicit WebView(ui::Rect frame = {}, WebViewConfiguration configuration = {});
  ~WebView() override;
  static ui::Ref<WebView> make(ui::Rect frame = {}, WebViewConfiguration configuration = {});

  // "WKWebView" (subclasses answer their own name).
  std::string className() const override;

  const WebViewConfiguration& configuration() const { return configuration_; }

  // --- engine ----------------------------------------------------------------
  // Chooses the engine of every web view made from now on; an empty factory
  // goes back to the scriptable pages. Call once at start-up, on the main
  // thread, before any web view is made.
  static void useEngine(WebViewEngineFactory factory);
  // Whether useEngine has been called (with any factory, the empty one
  // too): a program's choice that start-up code leaves as it is.
  static bool engineChosen();
  // This view's engine; null on the scriptable pages.
  WebViewEngine* engine() const { return engine_.get(); }
  // The page as the engine last drew it; null on the scriptable pages and
  // before the first drawing.
  std::shared_ptr<const WebSnapshot> snapshot() const;
  // evaluateJavaScript:completionHandler: - runs a script in the page. The
  // scriptable pages run no scripts: the completion hears an error.
  void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion = {});

  // What an engine sets on its view (the values observers hear).
  struct EngineAccess {
    static void setTitle(WebView& view, const std::string& title) { view.setTitle(title); }
    static void setProgress(WebView& view, double progress) { view.setProgress(progress); }
    static void setURL(WebView& view, const std::string& url) { view.url_ = url; }
    static Navigation nextNavigation(WebView& view, const std::string& url, NavigationType type) {
      return {++view.nextId_, url, type};
    }
  };

  // --- navigation ----------------------------------------------------------
  // loadRequest: - the navigation that will be decided on.
  Navigation loadRequest(const URLRequest& request);
  // Loads the address again; empty before anything has committed.
  std::optional<Navigation> reload();
  // Empty when there is nothing to go back (or forward) to.
  std::optional<Navigation> goBack();
  std::optional<Navigation> goForward();
  bool canGoBack() const;
  bool canGoForward() const;
  // Ends a running load: a provisional one fails with -999.
  void stopLoading();

  // --- state -------------------------------------------------------------------
  const std::string& title() const { return title_; }
  // The committed page's address ("" before the first commit).
  const std::string& URL() const { return url_; }
  double estimatedProgress() const { return progress_; }
  bool isLoading() const;
  // The committed page (null before the first commit).
  const WebPage* currentPage() const { return hasPage_ ? &page_ : nullptr; }
  // Addresses behind and ahead of the current one, oldest first.
  std::vector<std::string> backList() const;
  std::vector<std::string> forwardList() const;

  ui::ScrollView& scrollView() { return *scrollView_; }
  const ui::ScrollView& scrollView() const { return *scrollView_; }
  bool isOpaque() const { return opaque_; }
  void setOpaque(bool opaque);

  std::weak_ptr<NavigationDelegate> navigationDelegate() const { return navigationDelegate_; }
  void setNavigationDelegate(std::weak_ptr<NavigationDelegate> delegate) {
    navigationDelegate_ = std::move(delegate);
  }
  std::weak_ptr<UIDelegate> uiDelegate() const { return uiDelegate_; }
  void setUIDelegate(std::weak_ptr<UIDelegate> delegate) { uiDelegate_ = std::move(delegate); }

  // Key-value observation of "title" and "estimatedProgress" (new values).
  [[nodiscard]] ui::Connection observeTitle(std::function<void(const std::string&)> observer);
  [[nodiscard]] ui::Connection observeEstimatedProgress(std::function<void(double)> observer);

  // --- what the page does (used by the engine and by taps) ----------------------
  // A navigation of the given type started by the page (a followed link).
  Navigation navigate(const std::string& url, NavigationType type);
  // Fails the running load now (before or after its commit); false when
  // nothing is loading.
  bool failLoad(const WebError& error);
  // A tap on the page at a point of this view: follows a link row or runs a
  // button row's script. False when no row is there.
  bool tapPageAt(ui::Point point);

  // --- a player's input (the desktop shell) ------------------------------------
  // A tap at a point of this view: the engine's page gets a press and a
  // release there; the scriptable pages act as tapPageAt. False when nothing
  // took it.
  bool tap(ui::Point point);
  // Text typed into, and keys pressed on, what the engine's page has
  // focused; false on the scriptable pages, which take no typing.
  bool typeText(const std::string& text);
  bool pressKey(WebKey key);

  std::string displayText() const override { return title_; }

 protected:
  void didChangeSize(ui::Size oldSize) override;

 private:
  enum class Stage { Provisional, Committed };
  struct Pending {
    Navigation navigation;
    NavigationAction action;
    int historyStep = 0;  // -1 back, +1 forward, 0 new entry or reload
  };
  struct Active {
    Navigation navigation;
    int historyStep = 0;
    Stage stage = Stage::Provisional;
    WebPage page;
  };
  struct HistoryItem {
    std::string url;
    std::string title;
  };

  Navigation begin(const std::string& url, NavigationType type, int historyStep);
  void askPolicy(std::uint64_t id);
  void decided(std::uint64_t id, NavigationActionPolicy policy);
  void askResponsePolicy(std::uint64_t id);
  void responded(std::uint64_t id, NavigationResponsePolicy policy);
  void commit(std::uint64_t id);
  void finish(std::uint64_t id);
  void failActive(const WebError& error);
  void setTitle(const std::string& title);
  void setProgress(double progress);
  template <class F>
  void later(double seconds, F task);
  std::shared_ptr<NavigationDelegate> delegate() const { return navigationDelegate_.lock(); }

  WebViewConfiguration configuration_;
  ui::Ref<ui::ScrollView> scrollView_;
  bool opaque_ = true;
  std::weak_ptr<NavigationDelegate> navigationDelegate_;
  std::weak_ptr<UIDelegate> uiDelegate_;
  std::uint64_t nextId_ = 0;
  std::optional<Pending> pending_;
  std::optional<Active> active_;
  std::string title_;
  std::string url_;
  double progress_ = 0;
  bool hasPage_ = false;
  WebPage page_;
  std::optional<HistoryItem> current_;
  std::vector<HistoryItem> backList_;
  std::vector<HistoryItem> forwardList_;
  ui::Signal<std::string> titleSignal_;
  ui::Signal<double> progressSignal_;
  // Last member: goes first, while the view is still whole.
  std::unique_ptr<WebViewEngine> engine_;
};

}  // namespace platform::web
