// The mechanics the SDK's web screens share (the web page screen, game
// notices and pop-up notices): the script panels a page opens, the load
// progress bar, the keyboard accessory clean-up, and the insets that keep the page and its close
// button clear of a notch.
//
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/geometry.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/view.h"

namespace sdk::web_page {

namespace ui = platform::ui;

// --- script panels ---------------------------------------------------------------

// The page's alert, confirm and text-input panels as system alerts presented
// on a screen, without animation. Every panel answers its completion handler
// exactly once: with the player's choice, at once with the panel's default
// (no, no text) when the screen cannot present it, or with that default when
// the owner of these panels goes away while the panel is still open.
class ScriptPanels {
 public:
  ScriptPanels() = default;
  ScriptPanels(const ScriptPanels&) = delete;
  ScriptPanels& operator=(const ScriptPanels&) = delete;
  ~ScriptPanels();

  // Empty title, the message, "OK".
  void alert(ui::ViewController& presenter, const std::string& message,
             std::function<void()> completionHandler);
  // Empty title, the message, "Cancel" (no) then "OK" (yes).
  void confirm(ui::ViewController& presenter, const std::string& message,
               std::function<void(bool)> completionHandler);
  // The prompt as title, one field starting with the default text, "OK"
  // (the field's text).
  void prompt(ui::ViewController& presenter, const std::string& prompt,
              const std::string& defaultText,
              std::function<void(std::optional<std::string>)> completionHandler);

  // Panels shown and not answered yet.
  std::size_t openCount() const;

 private:
  struct Open {
    bool answered = false;
    std::function<void()> byDefault;
  };
  std::shared_ptr<Open> track(std::function<void()> byDefault);
  void present(ui::ViewController& presenter, ui::Ref<ui::ViewController> alert,
               const std::shared_ptr<Open>& open);

  std::vector<std::shared_ptr<Open>> open_;
};

// --- load progress ---------------------------------------------------------------------

// The load-progress bar: shown, moved to `progress` (animated only when it
// grows); at 1.0 it fades out in 0.3 s after 0.3 s and then drops to 0. Its
// alpha stays 0, so later loads of the same screen show no bar.
void showLoadProgress(ui::ProgressView& bar, double progress);

// --- keyboard accessory clean-up -------------------------------------------------------

// getSub:andLevel: - walks `view`'s subviews depth first: a
// "UIKBInputBackdropView" 44 points high is hidden, a "UIToolbar" is removed,
// a "UIWebFormAccessory" gets opacity 0 and a zero frame. Classes are matched
// by name, so where the system has none of them nothing happens.
void getSub(ui::View& view, int level);
// getSub over every window of the application, from level 1 (run on the
// keyboard's will-show and did-show).
void cleanUpKeyboardAccessories();

// --- notch insets ------------------------------------------------------------------------

struct WebPageInsets {
  double closeBtnTop = 24;
  double webViewLeading = 0;
  bool operator==(const WebPageInsets&) const = default;
};

// setViewWithOrientation: the close button's top distance and the page's
// leading distance for a main screen of `bounds` (as the interface now
// stands). A phone whose longer side / shorter side gives 216 when
// multiplied by 100 and cut to an integer has a notch: forced landscape
// moves the page 34 in, forced portrait moves the close button down to 48;
// without a forced orientation, a notch phone held upright (its height /
// width, in single precision) moves the button down and one held sideways
// moves the page in.
WebPageInsets webPageInsets(ui::Rect bounds, bool pad, bool hostAsked,
                            long long interfaceOrientation);
// The same for the main screen and the SDK's orientation settings now.
WebPageInsets currentWebPageInsets();

}  // namespace sdk::web_page
