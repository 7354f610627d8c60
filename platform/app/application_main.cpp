/*
 * Keeps the process-wide list of named load hooks and the entry point that uses them.
 * ApplicationMain adopts the calling thread as main if needed, runs the pending hooks and installs
 * the delegate from the factory. It then launches the shared application and, under the real
 * clock, runs the main loop. Each hook carries a ran flag, so it runs at most once however often
 * runLoadHooks is called.
 */
#include "platform/app/application.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"

namespace platform {
namespace {

struct LoadHook {
  std::string name;
  std::function<void()> hook;
  bool ran = false;
};

struct LoadHooks {
  std::mutex mutex;
  std::vector<LoadHook> hooks;
};

LoadHooks& loadHooks() {
  // Created on first use, so hooks added from other files' static initialisers find it ready
  // whatever their order; never deleted.
  static LoadHooks* hooks = new LoadHooks();  // registered during static initialisation
  return *hooks;
}

}  // namespace

void addLoadHook(std::string name, std::function<void()> hook) {
  auto& registry = loadHooks();
  std::lock_guard lock(registry.mutex);
  registry.hooks.push_back({std::move(name), std::move(hook), false});
}

std::size_t runLoadHooks() {
  auto& registry = loadHooks();
  std::size_t ran = 0;
  // A hook may register another; pick one at a time and run it unlocked.
  for (;;) {
    std::function<void()> hook;
    {
      std::lock_guard lock(registry.mutex);
      for (auto& entry : registry.hooks) {
        if (!entry.ran) {
          // The flag is set under the lock before the hook runs, so re-entry or another thread
          // cannot run it twice. The function is copied because a hook's own push_back may move
          // the vector.
          entry.ran = true;
          hook = entry.hook;
          break;
        }
      }
    }
    // Each pass rescans from the start. If hook A adds B, pass one runs A, pass two runs B, pass
    // three finds none and returns 2.
    if (!hook) return ran;
    hook();
    ++ran;
  }
}

std::vector<std::string> loadHookNames() {
  auto& registry = loadHooks();
  std::lock_guard lock(registry.mutex);
  std::vector<std::string> names;
  for (const auto& entry : registry.hooks) names.push_back(entry.name);
  return names;
}

int ApplicationMain(int /*argc*/, char** /*argv*/, DelegateFactory delegateFactory) {
  auto& scheduler = Scheduler::shared();
  if (!scheduler.isMainThread()) scheduler.adoptCurrentThreadAsMain();
  runLoadHooks();
  auto& application = Application::shared();
  application.setDelegate(delegateFactory ? delegateFactory() : nullptr);
  application.finishLaunching();
  // Under the manual clock the queued activation is left for the test to run.
  if (scheduler.isManual()) return 0;
  scheduler.runMainLoop();
  return 0;
}

}  // namespace platform
