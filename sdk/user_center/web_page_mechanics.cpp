/*
 * Helpers behind the SDK's web page screen. ScriptPanels shows a page's script alert, confirm and
 * prompt panels and answers each exactly once, giving a default answer when the panel cannot be
 * shown or is still open when the tracker is destroyed. Each panel's buttons and the tracker share
 * one Open record, and its answered flag is what stops a completion from running twice.
 * showLoadProgress drives and then fades a progress bar, getSub walks every window's view tree to
 * hide keyboard accessory views, and webPageInsets picks the close-button and web-view offsets for
 * notch phones.
 */
#include "sdk/user_center/web_page_mechanics.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/window.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/ui/screen_kit.h"

namespace sdk::web_page {
namespace web_page_mechanics {

// Close button's top offset and the web view's leading offset, applied only on notch phones.
constexpr double kNotchCloseTop = 48;
constexpr double kNotchLeading = 34;
// Only a UIKBInputBackdropView of exactly this height is hidden.
constexpr double kAccessoryBarHeight = 44;
// Seconds: the bar starts fading this long after reaching full progress.
constexpr double kProgressFadeDelay = 0.3;
constexpr double kProgressFadeDuration = 0.3;

}  // namespace web_page_mechanics

// ---- script panels ---------------------------------------------------------------------

ScriptPanels::~ScriptPanels() {
  // Every panel still unanswered gets its default answer here, so the page's completion handler is
  // never left pending.
  for (const auto& open : open_) {
    if (open->answered) continue;
    open->answered = true;
    if (open->byDefault) open->byDefault();
  }
}

std::size_t ScriptPanels::openCount() const {
  return static_cast<std::size_t>(
      std::count_if(open_.begin(), open_.end(), [](const auto& o) { return !o->answered; }));
}

std::shared_ptr<ScriptPanels::Open> ScriptPanels::track(std::function<void()> byDefault) {
  // Answered records are pruned first, so the list holds only panels still open plus the new one.
  std::erase_if(open_, [](const auto& o) { return o->answered; });
  auto open = std::make_shared<Open>();
  open->byDefault = std::move(byDefault);
  open_.push_back(open);
  return open;
}

void ScriptPanels::present(ui::ViewController& presenter, ui::Ref<ui::ViewController> alert,
                           const std::shared_ptr<Open>& open) {
  if (presenter.presentedViewController() != nullptr) {
    // The screen already shows something: the page gets the default answer
    // now rather than waiting for a panel nobody can see.
    open->answered = true;
    if (open->byDefault) open->byDefault();
    return;
  }
  // The raw pointer is kept because `alert` is moved away; comparing it afterwards tells whether
  // the presentation actually took place.
  ui::ViewController* shown = alert.get();
  presenter.presentViewController(std::move(alert), false);
  // The answered check covers a panel that was already answered while being presented.
  if (presenter.presentedViewController() != shown && !open->answered) {
    // Refused (the screen is not in a window): answer now, as above.
    open->answered = true;
    if (open->byDefault) open->byDefault();
  }
}

void ScriptPanels::alert(ui::ViewController& presenter, const std::string& message,
                         std::function<void()> completionHandler) {
  // The handler is shared between the default path and the button, so whichever comes first calls
  // it and the other returns early.
  auto done = std::make_shared<std::function<void()>>(std::move(completionHandler));
  auto open = track([done] {
    if (*done) (*done)();
  });
  auto panel = ui::AlertController::alertControllerWithTitle("", message);
  panel->addAction(ui::AlertAction::actionWithTitle(tr("OK"), ui::AlertActionStyle::Default,
                                                    [open, done](auto&) {
                                                      if (open->answered) return;
                                                      open->answered = true;
                                                      if (*done) (*done)();
                                                    }));
  present(presenter, panel, open);
}

void ScriptPanels::confirm(ui::ViewController& presenter, const std::string& message,
                           std::function<void(bool)> completionHandler) {
  auto done = std::make_shared<std::function<void(bool)>>(std::move(completionHandler));
  // A confirm panel's default answer is false, the same as Cancel.
  auto open = track([done] {
    if (*done) (*done)(false);
  });
  auto answer = [open, done](bool yes) {
    if (open->answered) return;
    open->answered = true;
    if (*done) (*done)(yes);
  };
  auto panel = ui::AlertController::alertControllerWithTitle("", message);
  panel->addAction(ui::AlertAction::actionWithTitle(tr("Cancel"), ui::AlertActionStyle::Cancel,
                                                    [answer](auto&) { answer(false); }));
  panel->addAction(ui::AlertAction::actionWithTitle(tr("OK"), ui::AlertActionStyle::Default,
                                                    [answer](auto&) { answer(true); }));
  present(presenter, panel, open);
}

void ScriptPanels::prompt(ui::ViewController& presenter, const std::string& prompt,
                          const std::string& defaultText,
                          std::function<void(std::optional<std::string>)> completionHandler) {
  auto done = std::make_shared<std::function<void(std::optional<std::string>)>>(
      std::move(completionHandler));
  auto open = track([done] {
    // A prompt panel's default answer is nullopt; its only button is OK.
    if (*done) (*done)(std::nullopt);
  });
  auto panel = ui::AlertController::alertControllerWithTitle(prompt, "");
  panel->addTextFieldWithConfigurationHandler(
      [defaultText](ui::TextField& field) { field.setText(defaultText); });
  // A weak reference, because a strong capture would make the panel hold itself through its own
  // action.
  std::weak_ptr<ui::AlertController> weakPanel = panel;
  panel->addAction(ui::AlertAction::actionWithTitle(
      tr("OK"), ui::AlertActionStyle::Default, [open, done, weakPanel](auto&) {
        if (open->answered) return;
        open->answered = true;
        std::string text;
        // If the panel is gone or has no text field, OK answers with an empty string rather than
        // nullopt.
        if (auto shown = weakPanel.lock(); shown && !shown->textFields().empty()) {
          text = shown->textFields().front()->text();
        }
        if (*done) (*done)(text);
      }));
  present(presenter, panel, open);
}

// ---- load progress ---------------------------------------------------------------------

void showLoadProgress(ui::ProgressView& bar, double progress) {
  bar.setHidden(false);
  // The change is animated only when progress grows; a smaller value is set at once.
  bar.setProgress(progress, progress > bar.progress());
  // At 1.0 or above, the bar fades to alpha 0 after the delay and its progress then resets to 0.
  if (progress < 1.0) return;
  ui::View::animateWithDuration(
      web_page_mechanics::kProgressFadeDuration, web_page_mechanics::kProgressFadeDelay,
      ui::AnimationOptions::CurveEaseOut,
      [weak = ui::weakOf(&bar)] {
        // Weak references leave a bar that was destroyed mid-animation untouched.
        if (auto held = weak.lock()) held->setAlpha(0);
      },
      [weak = ui::weakOf(&bar)](bool) {
        if (auto held = weak.lock()) held->setProgress(0, false);
      });
}

// ---- keyboard accessory clean-up ------------------------------------------------------

void getSub(ui::View& view, int level) {
  // A copy: a toolbar removed on the way changes the list.
  const std::vector<ui::Ref<ui::View>> subviews = view.subviews();
  for (const auto& sub : subviews) {
    const std::string name = sub->className();
    // The height must equal 44 exactly.
    if (name == "UIKBInputBackdropView" &&
        sub->frame().height() == web_page_mechanics::kAccessoryBarHeight) {
      sub->setHidden(true);
    } else if (name == "UIToolbar") {
      sub->removeFromSuperview();
    } else if (name == "UIWebFormAccessory") {
      // The accessory view is made invisible and given a zero frame rather than removed.
      sub->layer().opacity = 0;
      sub->setFrame({});
    }
    // Recursion continues into every child, including a toolbar just removed from its parent.
    getSub(*sub, level + 1);
  }
}

void cleanUpKeyboardAccessories() {
  for (ui::Window* window : ui::Application::sharedApplication().windows()) {
    // Null window entries are skipped.
    if (window) getSub(*window, 1);
  }
}

// ---- notch insets ------------------------------------------------------------------------

WebPageInsets webPageInsets(ui::Rect bounds, bool pad, bool hostAsked,
                            long long interfaceOrientation) {
  WebPageInsets insets;
  const double width = bounds.width();
  const double height = bounds.height();
  const bool notchPhone = isNotchPhone(width, height, !pad);
  // When the host answers orientation itself, value 1 gives only the leading offset and value 2
  // only the close-button offset, each on notch phones. Otherwise a non-pad device gets the
  // close-button offset when isUprightNotchPhone holds and the leading offset on a notch phone
  // wider than tall; a pad gets zeros.
  if (hostAsked && interfaceOrientation == 1) {
    if (notchPhone) insets.webViewLeading = web_page_mechanics::kNotchLeading;
  } else if (hostAsked && interfaceOrientation == 2) {
    if (notchPhone) insets.closeBtnTop = web_page_mechanics::kNotchCloseTop;
  } else if (!pad) {
    if (isUprightNotchPhone(width, height, true))
      insets.closeBtnTop = web_page_mechanics::kNotchCloseTop;
    // Example: bounds 812×375 on a notch phone give a leading offset of 34, because width exceeds
    // height.
    if (notchPhone && width > height) insets.webViewLeading = web_page_mechanics::kNotchLeading;
  }
  return insets;
}

WebPageInsets currentWebPageInsets() {
  const ui::Screen& screen = ui::Screen::mainScreen();
  const OrvelProduct& product = OrvelProduct::sharedInstance();
  // Reads the main screen's bounds, whether the device is a pad, and the product's orientation
  // settings on each call.
  return webPageInsets(
      screen.bounds(),
      ui::Device::currentDevice().userInterfaceIdiom() == platform::UserInterfaceIdiom::Pad,
      product.hasCallSupportedInterfaceOrientations(), product.interfaceOrientation());
}

}  // namespace sdk::web_page
