/*
 * Builds the SDK web view from the main screen's bounds and a fresh configuration made by
 * makeConfiguration; make wraps a new one in a shared reference.
 */
#include "sdk/user_center/custom_web_view.h"

#include <memory>

#include "platform/ui/scene/screen.h"

namespace sdk {

platform::web::WebViewConfiguration CustomWebView::makeConfiguration() {
  platform::web::WebViewConfiguration configuration;
  configuration.preferences.minimumFontSize = kMinimumFontSize;
  configuration.preferences.javaScriptEnabled = true;
  configuration.preferences.javaScriptCanOpenWindowsAutomatically = true;
  // A new controller per configuration, so no two views share one.
  configuration.userContentController = std::make_shared<platform::web::UserContentController>();
  return configuration;
}

CustomWebView::CustomWebView()
    : WebView(platform::ui::Screen::mainScreen().bounds(), makeConfiguration()) {
  setTranslatesAutoresizingMaskIntoConstraints(false);
}

platform::ui::Ref<CustomWebView> CustomWebView::make() {
  return std::make_shared<CustomWebView>();
}

}  // namespace sdk
