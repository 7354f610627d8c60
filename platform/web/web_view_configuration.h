// WKWebViewConfiguration: preferences and the user content controller. A web
// view copies its configuration when it is made; the user content controller
// is shared (a screen may keep it and add or remove handlers later).
#pragma once

#include <memory>

#include "platform/web/user_content_controller.h"

namespace platform::web {

// WKPreferences: held so screens can set them as they would on a phone. The
// engine plays the pages that tests and the demo define instead of rendering
// HTML, so these values change nothing it does.
struct Preferences {
  double minimumFontSize = 0;
  bool javaScriptEnabled = true;
  bool javaScriptCanOpenWindowsAutomatically = false;
};

struct WebViewConfiguration {
  Preferences preferences;
  std::shared_ptr<UserContentController> userContentController =
      std::make_shared<UserContentController>();
};

}  // namespace platform::web
