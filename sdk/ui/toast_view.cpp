/*
 * Builds a banner label, slides it open to kHeight inside the given view, and after kStay seconds
 * slides it back to its closed frame and removes it from its superview. The two-argument form
 * opens at the closed frame's top. The closing is done by removeToastWithView, run from a run-loop
 * timer that the opening animation's completion schedules.
 */
#include "sdk/ui/toast_view.h"

#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {

namespace ui = platform::ui;

namespace {

// The banner's closed frame: under the status bar and a navigation bar.
ui::Rect closedFrame() {
  // 44 is added for a navigation bar below the status bar. The closed frame has zero height, so
  // closing collapses the banner at that top edge.
  const double top = ui::Application::sharedApplication().statusBarFrame().height() + 44;
  return {0, top, ui::Screen::mainScreen().bounds().width(), 0};
}

}  // namespace

ui::Ref<ui::Label> ToastView::toastWithString(const std::string& text, ui::View& inView) {
  return toastWithString(text, inView, static_cast<float>(closedFrame().minY()));
}

ui::Ref<ui::Label> ToastView::toastWithString(const std::string& text, ui::View& inView, float y) {
  SDK_UI_ASSERT_MAIN_THREAD();
  const double width = ui::Screen::mainScreen().bounds().width();
  auto banner = ui::Label::make({0, y, width, 0}, text);
  banner->setFont(ui::Font::systemFontOfSize(14));
  banner->setBackgroundColor({0, 0.6, 0.9, 0.6});
  banner->setTextAlignment(ui::TextAlignment::Center);
  banner->setTextColor(ui::Color::whiteColor());
  inView.addSubview(banner);
  ui::View::animateWithDuration(
      kSlideDuration,
      [&banner, y, width] {
        banner->setFrame({0, y, width, kHeight});
      },
      [banner](bool) {
        // The timer is scheduled only after the opening slide has finished, so the banner stays
        // fully open for kStay seconds.
        platform::RunLoopTimer::scheduled(
            kStay, false, {},
            [banner](platform::RunLoopTimer& timer) { removeToastWithView(timer, banner); });
      });
  return banner;
}

void ToastView::removeToastWithView(platform::RunLoopTimer& timer,
                                    const ui::Ref<ui::Label>& banner) {
  // The timer was scheduled with repeats false and is invalidated here before the closing slide
  // starts.
  timer.invalidate();
  if (!banner) return;
  ui::View::animateWithDuration(
      kSlideDuration, [&banner] { banner->setFrame(closedFrame()); },
      [banner](bool) { banner->removeFromSuperview(); });
}

}  // namespace sdk
