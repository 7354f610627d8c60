/*
 * Filters the application's window list on windowScene(), so the result keeps the application's
 * back-to-front order.
 */
#include "platform/ui/scene/window_scene.h"

#include "platform/ui/scene/application.h"
#include "platform/ui/views/window.h"

namespace platform::ui {

std::vector<Window*> WindowScene::windows() const {
  std::vector<Window*> attached;
  for (Window* w : Application::sharedApplication().windows()) {
    if (w->windowScene() == this) attached.push_back(w);
  }
  return attached;
}

}  // namespace platform::ui
