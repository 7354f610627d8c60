// The SDK's screens by interface-file name. Each screen folder registers its
// makers with one explicit call (registerAccountScreens, registerUserCenter
// ...); the coordinator and the screens create each other through this
// registry by name, so no screen folder includes another's headers and the
// coordinator includes no screen.
//
// Each screen registers with one call, registerScreen(name, interface,
// maker): its interface (built in code) with the toolkit's ScreenRegistry and
// its maker here, under its name from screen_names.h.
//
// A maker takes one small request with what the opener sets before the
// screen loads: a type, a text (`tipContent`, `message`, `notice` or
// `moreInfo`, as the screen names it), a dictionary (`extraParams`) and an
// event block (`handleEvent`). Registration from any thread; making on the
// main thread.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/named_registry.h"
#include "platform/foundation/value.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/navigation/view_controller.h"

namespace sdk {

struct ScreenRequest {
  long long type = 0;
  std::string text;
  platform::Dictionary extraParams;
  std::function<void(const platform::Value& body)> handleEvent;
};

using ScreenMaker =
    std::function<std::shared_ptr<platform::ui::ViewController>(const ScreenRequest& request)>;

class SdkScreens {
 public:
  static SdkScreens& shared();

  // A screen of the SDK: its interface with the screen registry and its
  // maker, both under `name`.
  void registerScreen(const std::string& name, platform::ui::ScreenFactory interface,
                      ScreenMaker maker);
  // A maker alone (a stand-in for a screen, in tests). Replaces an earlier
  // maker of the same name.
  void registerScreen(std::string name, ScreenMaker maker);
  bool contains(std::string_view name) const;
  std::vector<std::string> names() const;
  // The new screen; null, with the log line "SDK screen <name> is missing",
  // when no maker of that name is registered (or it made nothing).
  std::shared_ptr<platform::ui::ViewController> make(std::string_view name,
                                                     const ScreenRequest& request = {}) const;

 private:
  SdkScreens() = default;
  platform::NamedRegistry<ScreenMaker> makers_;
};

}  // namespace sdk
