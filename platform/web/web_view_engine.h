// What loads, runs and draws one web view's pages. A web view without an
// engine plays the scriptable pages of WebEngine (the fast double of the
// unit tests); a program that wants real pages chooses an engine once at
// start-up with WebView::useEngine() (WebKitGTK: platform/web/webkit_engine.h),
// and every web view made afterwards gets its own engine object from it.
//
// An engine reports back through the web view: it asks the navigation
// delegate for every decision, tells it how loads go, sets the title, the
// committed address and the progress (WebView::EngineAccess), opens script
// panels through the UI delegate and delivers script messages to the user
// content controller. All on the main thread, in later turns than the call
// that caused them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/url_session.h"
#include "platform/foundation/value.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/web/navigation.h"

namespace platform::web {

class WebView;

// The page as the engine last drew it: premultiplied ARGB pixels in native
// byte order (cairo's ARGB32), `stride` bytes per row, covering the view's
// bounds.
struct WebSnapshot {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::vector<std::uint8_t> pixels;
};

// The result of a script run in the page: its value (JSON-like) or the
// error it threw.
using JavaScriptCompletion = std::function<void(std::optional<Value>, std::optional<WebError>)>;

// The keyboard's keys that are not text.
enum class WebKey { Backspace, Return, Tab, Left, Right, Up, Down };

class WebViewEngine {
 public:
  virtual ~WebViewEngine() = default;

  // The same navigations as the web view's own methods (see web_view.h).
  virtual Navigation load(const URLRequest& request) = 0;
  virtual std::optional<Navigation> reload() = 0;
  virtual std::optional<Navigation> goBack() = 0;
  virtual std::optional<Navigation> goForward() = 0;
  virtual void stopLoading() = 0;
  virtual bool canGoBack() const = 0;
  virtual bool canGoForward() const = 0;
  virtual std::vector<std::string> backList() const = 0;
  virtual std::vector<std::string> forwardList() const = 0;
  virtual bool isLoading() const = 0;

  // Runs a script in the page's main frame; `completion` hears the result.
  virtual void evaluateJavaScript(const std::string& script, JavaScriptCompletion completion) = 0;

  // The view's size or background changed: pages are laid out and drawn
  // to match (a clear, non-opaque view gets a transparent page background).
  virtual void viewChanged() = 0;

  // The latest drawing of the page; null before the first one.
  virtual std::shared_ptr<const WebSnapshot> snapshot() const = 0;

  // A player's input: a tap (press and release) at a point of the view, and
  // text and keys for what the page has focused. Each is followed by a
  // fresh drawing. False when the engine takes no input (the default).
  virtual bool tap(ui::Point /*point*/) { return false; }
  virtual bool typeText(const std::string& /*text*/) { return false; }
  virtual bool pressKey(WebKey /*key*/) { return false; }
};

using WebViewEngineFactory = std::function<std::unique_ptr<WebViewEngine>(WebView&)>;

}  // namespace platform::web
