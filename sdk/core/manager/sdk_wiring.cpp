/*
 * Installs the hand-over set before creating the manager; registerSdkLoad captures the set by move
 * and defers that same pair to the load hook.
 */
#include "sdk/core/manager/sdk_wiring.h"

#include "platform/app/application.h"
#include "sdk/core/manager/pelnor_manager.h"

namespace sdk {

void wireSdk(HandOverSet set) {
  HandOvers::install(std::move(set));
  PelnorManager::load();
}

void registerSdkLoad(HandOverSet set) {
  platform::addLoadHook("PelnorManager", [set = std::move(set)] { wireSdk(set); });
}

}  // namespace sdk
