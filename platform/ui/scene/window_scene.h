// The application's one scene (iOS 13 and later): foreground-active by
// default and without a scene delegate, as for an app-delegate based host.
// Attaching a window is bookkeeping only. Main thread only.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/views/object.h"

namespace platform::ui {

class Window;

enum class SceneActivationState {
  Unattached = -1,
  ForegroundActive = 0,
  ForegroundInactive = 1,
  Background = 2,
};

class WindowScene : public Object {
 public:
  SceneActivationState activationState() const { return state_; }
  void setActivationState(SceneActivationState state) { state_ = state; }
  // The scene delegate's window; empty when there is no scene delegate.
  std::function<Window*()> delegateWindow;
  // The windows attached to this scene, in the application's window order.
  std::vector<Window*> windows() const;

 private:
  SceneActivationState state_ = SceneActivationState::ForegroundActive;
};

}  // namespace platform::ui
