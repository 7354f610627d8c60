// What the demo's tour does with the screen, as a player would: finds what
// is visible (by text, or by outlet name whatever its orientation variant:
// "bindBtn" also finds "portraitBindBtn" and "landscapeBindBtn"), taps it,
// types into fields through the keyboard, and names the screen in front.
// Main thread only.
#pragma once

#include <string>

namespace platform::ui {
class Simulator;
class View;
class ViewController;
}  // namespace platform::ui

namespace demo {

class TourHands {
 public:
  explicit TourHands(platform::ui::Simulator& simulator) : simulator_(simulator) {}

  // The first visible view showing `text`, front window first.
  platform::ui::View* visibleText(const std::string& text) const;
  // The first visible view whose outlet is `outlet` or one of its
  // orientation variants.
  platform::ui::View* visibleOutlet(const std::string& outlet) const;

  // The first visible view of the class `className`.
  platform::ui::View* visibleOfClass(const std::string& className) const;
  // The first visible button showing the image file `fileName`.
  platform::ui::View* visibleImageButton(const std::string& fileName) const;

  bool tapText(const std::string& text);
  bool tapImageButton(const std::string& fileName);
  bool tapOutlet(const std::string& outlet);
  // Taps the field (it takes the keyboard), empties it and types `text`.
  bool typeInto(const std::string& fieldOutlet, const std::string& text);
  // Ends editing: the keyboard goes away.
  void dismissKeyboard();

  // The class of the screen in front: the top of the front window's
  // navigation stack, or what its root presents.
  std::string frontScreen() const;
  platform::ui::ViewController* frontController() const;

 private:
  platform::ui::Simulator& simulator_;
};

}  // namespace demo
