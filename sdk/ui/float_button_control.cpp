/*
 * Gives each NotWiredFloatButton call a body that only logs its name, so calls made before the
 * wiring installs FloatButton leave a trace and show nothing.
 */
#include "sdk/ui/float_button_control.h"

#include <string>

#include "platform/foundation/log.h"

namespace sdk {
namespace {

void notWired(const std::string& call) {
  platform::logLine("floating button " + call + " (not wired)");
}

}  // namespace

void NotWiredFloatButton::dismissTopBtn() {
  notWired("dismissTopBtn");
}

void NotWiredFloatButton::dismissTopBtnByUser() {
  notWired("dismissTopBtnByUser");
}

void NotWiredFloatButton::showWithIsLeft(bool left, double withOriginalY) {
  // The side becomes 1 or 0 and the height keeps one decimal: showWithIsLeft(true, 40) logs
  // "floating button showWithIsLeft 1 40.0 (not wired)".
  notWired(platform::stringf("showWithIsLeft %d %.1f", left ? 1 : 0, withOriginalY));
}

void NotWiredFloatButton::showTopBtn() {
  notWired("showTopBtn");
}

void NotWiredFloatButton::setButtonDelegate(std::weak_ptr<FloatButtonDelegate>) {
  notWired("setButtonDelegate");
}

}  // namespace sdk
