/*
 * Finds views the way a player would see them: each lookup runs a platform `findViews` query (by
 * text, class, outlet name or button image) and keeps the first match whose whole chain of
 * superviews is shown. The tap and typing methods build on these lookups and hand the found view
 * to the simulator, returning false when nothing matched or the simulator refused.
 * `frontController` walks the application's windows from the last one back, following
 * presentations and navigation stacks to the screen in front, and `frontScreen` reduces that to
 * its class name.
 */
#include "host_app/tour_hands.h"

#include <cctype>

#include "platform/ui/graphics/image.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/simulator/view_query.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace demo {

namespace ui = platform::ui;

namespace {

// "bindBtn" -> "BindBtn", for the "portrait"/"landscape" variants.
std::string capitalised(std::string name) {
  // The cast to unsigned char keeps `toupper` defined for bytes above 127; an empty name is
  // returned unchanged.
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// With want "bindBtn" this accepts "bindBtn", "portraitBindBtn", "landscapeBindBtn" and also
// "landscapebindBtn"; the portrait variant is only accepted capitalised.
bool outletMatches(const std::string& have, const std::string& want) {
  if (have == want) return true;
  const std::string tail = capitalised(want);
  return have == "portrait" + tail || have == "landscape" + tail || have == "landscape" + want;
}

// Visible on screen: neither it nor an ancestor is hidden or transparent.
bool onScreen(const ui::View& view) {
  // Walks up to the root (a null superview); an alpha of 0.01 or less counts as transparent, so a
  // view fading out is already treated as gone.
  for (const ui::View* v = &view; v != nullptr; v = v->superview()) {
    if (v->isHidden() || v->alpha() <= 0.01) return false;
  }
  return true;
}

ui::View* firstMatch(const ui::ViewQuery& query) {
  // Matches come in the order `findViews` returns them; the first one that is on screen wins, and
  // hidden matches earlier in the list are passed over.
  for (ui::View* view : ui::findViews(query)) {
    if (onScreen(*view)) return view;
  }
  return nullptr;
}

}  // namespace

ui::View* TourHands::visibleText(const std::string& text) const {
  return firstMatch(ui::ViewQuery::byText(text));
}

ui::View* TourHands::visibleOutlet(const std::string& outlet) const {
  ui::ViewQuery query;
  // The predicate compares each view's outlet name through `outletMatches`, so orientation
  // variants are found too.
  query.predicate = [&outlet](const ui::View& view) {
    return outletMatches(view.outletName(), outlet);
  };
  return firstMatch(query);
}

ui::View* TourHands::visibleOfClass(const std::string& className) const {
  return firstMatch(ui::ViewQuery::byClass(className));
}

ui::View* TourHands::visibleImageButton(const std::string& fileName) const {
  ui::ViewQuery query;
  query.predicate = [&fileName](const ui::View& view) {
    // Views that are not buttons, and buttons with no current image, never match.
    const auto* button = dynamic_cast<const ui::Button*>(&view);
    return button != nullptr && button->currentImage() != nullptr &&
           button->currentImage()->fileName() == fileName;
  };
  return firstMatch(query);
}

bool TourHands::tapImageButton(const std::string& fileName) {
  ui::View* view = visibleImageButton(fileName);
  // Short-circuits: the simulator is not called when no visible button shows that image.
  return view != nullptr && simulator_.tap(*view);
}

bool TourHands::tapText(const std::string& text) {
  ui::View* view = visibleText(text);
  return view != nullptr && simulator_.tap(*view);
}

bool TourHands::tapOutlet(const std::string& outlet) {
  ui::View* view = visibleOutlet(outlet);
  return view != nullptr && simulator_.tap(*view);
}

bool TourHands::typeInto(const std::string& fieldOutlet, const std::string& text) {
  // The cast yields null when the outlet names something other than a text field, and then nothing
  // is tapped.
  auto* field = dynamic_cast<ui::TextField*>(visibleOutlet(fieldOutlet));
  if (field == nullptr || !simulator_.tap(*field)) return false;
  // Deletes as many characters as the field's text size before typing, so `text` replaces the old
  // content instead of being appended to it.
  if (!field->text().empty()) simulator_.backspace(static_cast<int>(field->text().size()));
  return simulator_.type(text);
}

void TourHands::dismissKeyboard() {
  // Return ends editing only when a keyboard is up; with none shown nothing is pressed.
  if (simulator_.keyboardShown()) simulator_.pressReturn();
}

ui::ViewController* TourHands::frontController() const {
  const auto windows = ui::Application::sharedApplication().windows();
  // The last window in the application's list is tried first; hidden or transparent windows and
  // windows without a root controller are passed over.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    ui::Window* window = *it;
    if (window->isHidden() || window->alpha() <= 0.01) continue;
    ui::ViewController* controller = window->rootViewController();
    if (controller == nullptr) continue;
    // Follows the chain of presented controllers to its end, so a modal over a modal yields the
    // innermost one.
    while (controller->presentedViewController() != nullptr) {
      controller = controller->presentedViewController();
    }
    // A navigation controller stands for its top screen; an empty stack keeps the navigation
    // controller itself.
    if (auto* stack = dynamic_cast<ui::NavigationController*>(controller)) {
      if (stack->topViewController() != nullptr) controller = stack->topViewController();
    }
    return controller;
  }
  return nullptr;
}

std::string TourHands::frontScreen() const {
  const ui::ViewController* controller = frontController();
  // An empty name means no window qualified.
  return controller != nullptr ? controller->className() : std::string();
}

}  // namespace demo
