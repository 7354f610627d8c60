// CustomWebView: the web view of the SDK's web screens. Whatever an
// interface says about its settings, it builds itself: the main screen's
// bounds as frame, a fresh configuration (minimum font size 10, scripts on,
// scripts may open windows without a user action) and constraints, not its
// autoresizing mask, place it. Main thread only.
#pragma once

#include "platform/ui/views/object.h"
#include "platform/web/web_view.h"

namespace sdk {

class CustomWebView : public platform::web::WebView {
 public:
  static constexpr double kMinimumFontSize = 10;

  CustomWebView();
  static platform::ui::Ref<CustomWebView> make();
  static platform::web::WebViewConfiguration makeConfiguration();
};

}  // namespace sdk
