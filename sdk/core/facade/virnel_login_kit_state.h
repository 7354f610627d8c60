// What the facade keeps for the game between calls, out of the game's
// include set: the event switchboard made by initSDKWithProductCode.
#pragma once

#include <memory>

#include "sdk/core/events/event_manager.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {

struct VirnelLoginKit::State {
  std::shared_ptr<const EventManager> eventManager;  // null before init
  // The answer blocks of the photo shares and of the link share; each new
  // share replaces the block of its kind (main thread).
  ShareCompletion completeResults;
  ShareCompletion urlCompleteResults;

  // The facade's switchboard (thread-safe).
  static std::shared_ptr<const EventManager> currentEventManager();
};

}  // namespace sdk
