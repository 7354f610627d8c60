// A completion handler that must run exactly once: a second call is logged
// and ignored, and dropping every copy without a call logs that it was never
// called (the phone platform raises in both cases). Used by the web view and
// its engine for decision and panel handlers.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/foundation/log.h"

namespace platform::web {

template <class... Args>
std::function<void(Args...)> onceHandler(std::string what,
                                         std::type_identity_t<std::function<void(Args...)>> body) {
  struct State {
    std::string what;
    std::function<void(Args...)> body;
    bool called = false;
    ~State() {
      if (!called) logLine(what + " was never called");
    }
  };
  auto state = std::make_shared<State>();
  state->what = std::move(what);
  state->body = std::move(body);
  return [state](Args... args) {
    if (state->called) {
      logLine(state->what + " was called more than once");
      return;
    }
    state->called = true;
    auto run = std::move(state->body);
    if (run) run(std::forward<Args>(args)...);
  };
}

}  // namespace platform::web
