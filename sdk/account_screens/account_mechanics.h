// The mechanics every account screen shares, as small pieces a screen puts
// together: the orientation mask, the choice of twin tree, the submit
// button's two states, validation in form order, the typing rules, keyboard
// avoidance, password visibility and back navigation. The inline error lives
// in inline_error.h, the boxes of a request in reply_boxes.h.
//
// Lengths count UTF-16 units, as the phone does: a two-character Chinese
// password is two characters long. Main thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/notification_center.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/view.h"

namespace sdk::account {

namespace ui = platform::ui;

// Fixed colours of the forms (not taken from the theme).
inline const ui::Color kErrorColor = ui::Color::rgb255(205, 33, 63);
inline const ui::Color kFieldTextColor = ui::Color::rgb255(249, 249, 249);
inline const ui::Color kSubmitEnabledColor = ui::Color::rgb255(80, 153, 252);
inline const ui::Color kSubmitDisabledColor = ui::Color::rgb255(39, 39, 39);
inline const ui::Color kGreyColor = ui::Color::rgb255(117, 117, 117);

// Texts shared by the screens (English keys of the text table).
inline constexpr const char* kLoadingText = "Loading...";
inline constexpr const char* kMessageText = "Message";
inline constexpr const char* kOkText = "OK";

// --- orientation and trees ----------------------------------------------------

// The orientation mask of every account screen: 24 or 2 when the host asked
// and set landscape or portrait, else the project's mask.
unsigned supportedOrientations();

struct TreeChoice {
  bool landscape = true;
  // The host forced the orientation: nothing else is laid out (no box height,
  // no focus hand-over).
  bool forced = false;
};
// The tree to show: forced by the host's setting, else by the main screen's
// bounds compared in single precision (width < height: portrait).
TreeChoice chooseTree();
// The landscape box's height: 349, or the screen's height - 10 on a screen
// less than 349 high.
double landscapeBoxHeight(double screenHeight);

// --- submit button --------------------------------------------------------------

// Colours and enabled state of a submit button.
void setSubmitState(ui::Button& button, bool enabled);
// The login-type condition: e-mail not empty and a password of more than 5.
bool emailAndPasswordReady(const std::string& email, const std::string& password);

// --- validation -----------------------------------------------------------------

enum class FieldKind { Email, Password, Code };

// The key of the error text when `text` fails the check of its kind.
std::optional<std::string> validationFailure(FieldKind kind, const std::string& text);

struct ValidationFailure {
  std::size_t index = 0;  // position in the form
  std::string key;        // English text-table key
};
// The first failing field of a form, checked in order.
std::optional<ValidationFailure> firstValidationFailure(
    const std::vector<std::pair<FieldKind, std::string>>& form);

// --- typing rules ---------------------------------------------------------------

inline constexpr std::size_t kTypingCap = 50;
// A single space is refused where `refusesSpace`; otherwise a change goes in
// while the text is shorter than the cap or when it replaces something.
bool typingAllowed(const std::string& current, ui::Range16 range, const std::string& replacement,
                   bool refusesSpace);

// --- keyboard avoidance -----------------------------------------------------------

// The centre's y that keeps `clearance` points free above a keyboard of
// `keyboardHeight` on a view `viewHeight` high; empty when nothing moves.
// Single-precision arithmetic, as on the phone.
std::optional<float> keyboardCentreY(float viewHeight, float keyboardHeight, float clearance);
// Observer bodies: move the view's centre in 0.5 s (will-show) or return it
// to the view's half height (will-hide).
void moveAboveKeyboard(ui::View& view, const platform::Notification& notification, float clearance);
void returnFromKeyboard(ui::View& view);

// --- password visibility -----------------------------------------------------------

// The pressed eye button flips; `twin` takes the same selected state and both
// password fields hide their text while it is selected.
void flipPasswordVisibility(ui::Button& pressed, ui::Button* twin, ui::TextField* field,
                            ui::TextField* twinField);

// --- navigation -------------------------------------------------------------------

// Pops the top screen, or dismisses the overlay window when the stack holds
// fewer than 2 screens (or the screen is in none).
void navigateBack(ui::ViewController& screen);
// Pops to the first "UserCenterBindViewController" of the stack, else to the
// root; dismisses the window when the stack holds fewer than 2 screens.
void navigateBackToRoot(ui::ViewController& screen);
// Dismisses the overlay window and tells the game's login delegate, when it
// listens for it, that the player cancelled the login.
void dismissCancellingLogin();

}  // namespace sdk::account
