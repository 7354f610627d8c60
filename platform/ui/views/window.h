// Windows: the roots of view trees. A window starts hidden; makeKeyAndVisible
// shows it and makes it key (the previous key window stays visible). Hiding
// the key window leaves the application without a key window. Setting a root
// view controller installs its view sized to the window and sends the
// appearance calls when the window is visible; setting null removes the tree
// and releases the controllers. Subviews added to the window directly stay
// when the root changes. Main thread only.
#pragma once

#include <cstdint>

#include "platform/ui/views/view.h"

namespace platform::ui {

class ViewController;
class WindowScene;

inline constexpr double kWindowLevelNormal = 0;
inline constexpr double kWindowLevelStatusBar = 1000;
inline constexpr double kWindowLevelAlert = 2000;

class Window : public View {
 public:
  // initWithFrame: - hidden until shown.
  explicit Window(Rect frame = {});
  ~Window() override;
  static Ref<Window> make(Rect frame);

  double windowLevel() const { return level_; }
  void setWindowLevel(double level);

  ViewController* rootViewController() const { return root_.get(); }
  void setRootViewController(Ref<ViewController> controller);

  void makeKeyAndVisible();
  void makeKeyWindow();
  bool isKeyWindow() const;
  void setHidden(bool hidden) override;

  // Scenes are bookkeeping: windows show whether attached or not.
  WindowScene* windowScene() const { return scene_; }
  void setWindowScene(WindowScene* scene);

  // Order among windows of the same level: the last raised is in front.
  std::uint64_t raiseOrder() const { return raiseOrder_; }

 private:
  void raise();
  void rootAppear();
  void rootDisappear();

  double level_ = kWindowLevelNormal;
  Ref<ViewController> root_;
  WindowScene* scene_ = nullptr;
  std::uint64_t raiseOrder_ = 0;
};

}  // namespace platform::ui
