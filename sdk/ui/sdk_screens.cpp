/*
 * Backs the screen registry with a named map of makers. The three-argument registration also gives
 * the interface to the toolkit's ScreenRegistry under the same name. make() looks up the maker and
 * builds the screen.
 */
#include "sdk/ui/sdk_screens.h"

#include "platform/foundation/log.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {

SdkScreens& SdkScreens::shared() {
  // A function-local static, built on the first call.
  static SdkScreens registry;
  return registry;
}

void SdkScreens::registerScreen(const std::string& name, platform::ui::ScreenFactory interface,
                                ScreenMaker maker) {
  platform::ui::ScreenRegistry::shared().registerScreen(name, std::move(interface));
  makers_.set(name, std::move(maker));
}

void SdkScreens::registerScreen(std::string name, ScreenMaker maker) {
  makers_.set(std::move(name), std::move(maker));
}

bool SdkScreens::contains(std::string_view name) const {
  return makers_.contains(name);
}

std::vector<std::string> SdkScreens::names() const {
  return makers_.names();
}

std::shared_ptr<platform::ui::ViewController> SdkScreens::make(std::string_view name,
                                                               const ScreenRequest& request) const {
  SDK_UI_ASSERT_MAIN_THREAD();
  const ScreenMaker maker = makers_.find(name);
  // A missing maker and a maker that returns null both end in the same log line and a null result,
  // so callers check only the pointer.
  std::shared_ptr<platform::ui::ViewController> screen = maker ? maker(request) : nullptr;
  if (!screen) platform::logLine("SDK screen " + std::string(name) + " is missing");
  return screen;
}

}  // namespace sdk
