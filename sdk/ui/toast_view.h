// ToastView: a thin banner that slides open under the navigation bar's
// place, stays 1 s and slides shut. Class operations only; the banner is a
// label added to the given view.
//
// Main thread only; the closing timer runs on the main run loop.
#pragma once

#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace sdk {

class ToastView {
 public:
  static constexpr double kSlideDuration = 0.5;
  static constexpr double kStay = 1.0;
  static constexpr double kHeight = 22;

  // toastWithString:inView: - opens at (0, status bar + 44); returns the banner.
  static platform::ui::Ref<platform::ui::Label> toastWithString(const std::string& text,
                                                                platform::ui::View& inView);
  // toastWithString:inView:y: - opens at `y`; it still closes at
  // (0, status bar + 44).
  static platform::ui::Ref<platform::ui::Label> toastWithString(const std::string& text,
                                                                platform::ui::View& inView,
                                                                float y);
  // removeToastWithView: - the closing, with the banner the timer holds.
  static void removeToastWithView(platform::RunLoopTimer& timer,
                                  const platform::ui::Ref<platform::ui::Label>& banner);

  ToastView() = delete;
};

}  // namespace sdk
