/*
 * Builds and runs the change-password screen. The change_password_screen builders create the view
 * tree once through ScreenBuilder, binding each view and constraint to an outlet and each control
 * to an action. viewDidLoad then fills in the texts and adds the keyboard observers. Edits turn
 * the submit button on or off. Submit checks both lengths, sends updatePwd and passes the reply to
 * onChangeReply. Errors are shown with markField and showError and cleared after a delay by
 * hideTipInfo. Success stores the new password and shows an alert, and dismissing that alert logs
 * the player out.
 */
#include "sdk/account_screens/change_password_view_controller.h"

#include <algorithm>
#include <memory>

#include "platform/foundation/dispatch.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/image_view.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/account_screens/form_pieces.h"
#include "sdk/account_screens/inline_error.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/ui/service_error_ids.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace change_password_screen {

using C = ChangePasswordViewController;

// Counted in UTF-16 units by longEnough. The hint text and kTooShortText both state 6, so they
// must change along with this value.
constexpr std::size_t kMinimumPassword = 6;
constexpr float kClearance = 40;
constexpr double kBoxMaxWidth = 400;
constexpr double kBoxHeight = 300;
constexpr double kInset = 20;

constexpr const char* kTooShortText = "Psst... Your password must be at least 6 characters!";
constexpr const char* kWrongPasswordText =
    "Oops, your current password is incorrect. Let's try again!";

const ui::Color kBackground = ui::Color::rgb255(18, 20, 26);
const ui::Color kBoxBackground = ui::Color::rgb255(28, 30, 38);
const ui::Color kFieldBackground = ui::Color::rgb255(39, 39, 39);
const ui::Color kBody = ui::Color::rgb255(194, 194, 194);

// A character outside the basic plane counts as two units, so five letters plus one emoji give 7
// and pass.
bool longEnough(const std::string& password) {
  return ui::utf16Length(password) >= kMinimumPassword;
}

// ---- interface ------------------------------------------------------------------

// A password box below `above`, its field and its eye button.
ui::Ref<ui::View> addPasswordBox(ui::ScreenBuilder& b, ui::View& box, ui::View& above, double gap,
                                 ui::Outlet<ui::View> C::*boxMember,
                                 ui::Outlet<ui::TextField> C::*fieldMember,
                                 ui::Outlet<ui::Button> C::*eyeMember, std::string eyeSelector,
                                 void (C::*eyeAction)(ui::Object*)) {
  // The frame's 1-point border starts with a clear colour (set in viewDidLoad); markField switches
  // it between clear and the error colour.
  auto frame = b.outlet(boxMember, ui::View::make());
  frame->setBackgroundColor(kFieldBackground);
  frame->layer().cornerRadius = 4;
  frame->layer().borderWidth = 1;
  box.addSubview(frame);
  pinSides(*frame, box, kInset);
  // Each box sits `gap` points below `above`, so the rows chain downward from the title row.
  ui::constrain(*frame, A::Top, &above, A::Bottom, gap);
  ui::constrain(*frame, A::Height, 40);

  auto field = b.outlet(fieldMember, ui::TextField::make());
  field->setFont(ui::Font::systemFontOfSize(14));
  field->setTextColor(account::kFieldTextColor);
  field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  // Fields start masked; the eye below starts selected, showing the closed-eye image, to match.
  field->setSecureTextEntry(true);
  // Makes the controller the field's delegate, so textField(...) and textFieldShouldReturn run for
  // this field.
  b.delegateToOwner(*field);
  // Every edit reruns actionOnTextFieldChanged, which recomputes the submit button's state.
  b.action(*field, "actionOnTextFieldChanged:", &C::actionOnTextFieldChanged,
           ui::ControlEvent::EditingChanged);
  frame->addSubview(field);
  ui::constrain(*field, A::Leading, frame.get(), A::Leading, 12);
  // The -44 keeps the text clear of the 36-point eye button, which sits 4 points in from the
  // trailing edge.
  ui::constrain(*field, A::Trailing, frame.get(), A::Trailing, -44);
  ui::constrain(*field, A::Top, frame.get(), A::Top, 0);
  ui::constrain(*field, A::Bottom, frame.get(), A::Bottom, 0);

  auto eye = b.outlet(eyeMember, ui::Button::make());
  eye->setImage(orvelImgWithNamed("icon_eye_open"), ui::ControlState::Normal);
  eye->setImage(orvelImgWithNamed("icon_eye_closed"), ui::ControlState::Selected);
  eye->setSelected(true);
  b.action(*eye, std::move(eyeSelector), eyeAction);
  frame->addSubview(eye);
  ui::constrain(*eye, A::Trailing, frame.get(), A::Trailing, -4);
  ui::constrain(*eye, A::CenterY, frame.get(), A::CenterY);
  ui::constrain(*eye, A::Width, 36);
  ui::constrain(*eye, A::Height, 36);
  return frame;
}

ui::Ref<ui::View> buildTitleRow(ui::ScreenBuilder& b, ui::View& box) {
  // Returns the back button at the end; the current-password box is placed 12 points below its
  // bottom.
  auto back = b.outlet(&C::backBtn, ui::Button::make());
  back->setImage(orvelImgWithNamed("icon_back"), ui::ControlState::Normal);
  b.action(*back, "actionOnBackBtn:", &C::actionOnBackBtn);
  box.addSubview(back);
  ui::constrain(*back, A::Top, &box, A::Top, 8);
  ui::constrain(*back, A::Leading, &box, A::Leading, 8);
  ui::constrain(*back, A::Width, 36);
  ui::constrain(*back, A::Height, 36);

  auto title = b.outlet(&C::titleLabel, makeLabel(17, account::kFieldTextColor, 1, true));
  title->setTextAlignment(ui::TextAlignment::Center);
  box.addSubview(title);
  ui::constrain(*title, A::CenterY, back.get(), A::CenterY);
  // The 48-point side insets keep the centred title clear of the 36-point back button placed 8
  // points in.
  pinSides(*title, box, 48);
  return back;
}

ui::Ref<ui::View> buildForm(ui::ScreenBuilder& b, ui::View& root) {
  const ui::Rect bounds = b.bounds();
  const double shortSide = std::min(bounds.width(), bounds.height());
  auto box = b.outlet(&C::mainView, ui::View::make());
  box->setBackgroundColor(kBoxBackground);
  box->layer().cornerRadius = 8;
  root.addSubview(box);
  ui::constrain(*box, A::CenterX, &root, A::CenterX);
  ui::constrain(*box, A::CenterY, &root, A::CenterY);
  // The width is the screen's short side minus 32, capped at 400. For example, a 375×667 screen
  // gives min(343, 400) = 343, and a 1024×768 screen gives min(736, 400) = 400.
  ui::constrain(*box, A::Width, std::min(shortSide - 32, kBoxMaxWidth));
  // The height is fixed at 300, and the submit button is pinned to the box's bottom instead of
  // following the rows above it.
  ui::constrain(*box, A::Height, kBoxHeight);

  auto titleRow = buildTitleRow(b, *box);
  auto old = addPasswordBox(b, *box, *titleRow, 12, &C::oldPasswordView, &C::oldPasswordTextField,
                            &C::showOldPasswordBtn,
                            "actionOnShowOldPasswordBtn:", &C::actionOnShowOldPasswordBtn);
  // The new-password box is chained below the view this call returns, not directly below the old
  // box.
  auto oldIcon = account::addErrorLine<C>(
      b, *box, *old, {&C::oldErrorLabel, &C::oldErrorImageTop, &C::oldErrorImageHeight}, kInset);
  auto fresh = addPasswordBox(b, *box, *oldIcon, 14, &C::newlyPasswordView,
                              &C::newlyPasswordTextField, &C::showNewPasswordBtn,
                              "actionOnShowNewPasswordBtn:", &C::actionOnShowNewPasswordBtn);

  auto tip = b.outlet(&C::passwordTipLabel, makeLabel(12, kBody, 2));
  box->addSubview(tip);
  ui::constrain(*tip, A::Top, fresh.get(), A::Bottom, 6);
  pinSides(*tip, *box, kInset);
  // The new password's error line hangs under the hint, not under its field; every
  // showError(Field::New) writes here.
  account::addErrorLine<C>(b, *box, *tip, {&C::errorLabel, &C::errorImageTop, &C::errorImageHeight},
                           kInset);

  auto submit = b.outlet(&C::sureBtn, ui::Button::make());
  submit->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
  submit->layer().cornerRadius = 4;
  submit->layer().borderWidth = 1;
  b.action(*submit, "actionOnSureBtn:", &C::actionOnSureBtn);
  box->addSubview(submit);
  pinSides(*submit, *box, kInset);
  // Pinned to the box bottom, so growing error lines do not move it.
  ui::constrain(*submit, A::Bottom, box.get(), A::Bottom, -kInset);
  ui::constrain(*submit, A::Height, 40);
  return box;
}

ui::Ref<ui::View> buildInterface(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());
  root->setBackgroundColor(kBackground);
  root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  // A tap on the background ends editing, which closes the keyboard.
  b.tapAction(*root, "viewEndEdit", &C::viewEndEdit);
  buildForm(b, *root);
  // The close button is placed by frame from the screen bounds, outside the constraint-built box.
  auto close = b.outlet(&C::closeBtn, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root->addSubview(close);
  return root;
}

}  // namespace change_password_screen

// ---- the screen -------------------------------------------------------------------

ChangePasswordViewController::ChangePasswordViewController()
    : ViewController(kInterfaceName, "KQBundle.bundle") {}

ChangePasswordViewController::~ChangePasswordViewController() {
  // Removes the keyboard observers added in viewDidLoad; their lambdas capture a raw `this`.
  platform::NotificationCenter::defaultCenter().removeObserver(this);
}

unsigned ChangePasswordViewController::supportedInterfaceOrientations() const {
  return account::supportedOrientations();
}

void ChangePasswordViewController::viewDidLoad() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.addObserver(this, ui::kKeyboardWillShowNotification,
                     [this](const platform::Notification& n) { keyboardwillShow(n); });
  center.addObserver(this, ui::kKeyboardWillHideNotification,
                     [this](const platform::Notification& n) { keyboardwillHide(n); });

  // Borders start clear; markField later turns them to the error colour.
  oldPasswordView->layer().borderColor = ui::Color::clear();
  newlyPasswordView->layer().borderColor = ui::Color::clear();
  titleLabel->setText(tr("Change Password"));
  passwordTipLabel->setText(tr("Your new password must be at least 6 characters."));
  sureBtn->setTitle(tr("Submit"), ui::ControlState::Normal);
  ui::TextAttributes grey;
  grey.foregroundColor = account::kGreyColor;
  oldPasswordTextField->setAttributedPlaceholder(
      ui::AttributedString(tr("Please enter current password..."), grey));
  newlyPasswordTextField->setAttributedPlaceholder(
      ui::AttributedString(tr("Please enter new password..."), grey));
  for (ui::TextField* field : {oldPasswordTextField.get(), newlyPasswordTextField.get()}) {
    field->clearButton().setImage(orvelImgWithNamed("Iconlogindelete"), ui::ControlState::Normal);
  }
  // Starts with both error lines closed (icon constraints at 0, labels empty) and both fields in
  // normal colours.
  clearErrors();
  // Runs the length check once, so the submit button starts in the state for two empty (too short)
  // fields.
  actionOnTextFieldChanged(oldPasswordTextField.get());
}

// ---- form ---------------------------------------------------------------------------

void ChangePasswordViewController::actionOnTextFieldChanged(ui::Object* /*sender*/) {
  // Both fields must reach 6 UTF-16 units. For example, lengths 6 and 5 give false.
  account::setSubmitState(*sureBtn,
                          change_password_screen::longEnough(oldPasswordTextField->text()) &&
                              change_password_screen::longEnough(newlyPasswordTextField->text()));
}

bool ChangePasswordViewController::textField(ui::TextField& field, ui::Range16 range,
                                             const std::string& replacement) {
  // Each proposed edit of either field is accepted or refused by account::typingAllowed; returning
  // false drops that edit.
  return account::typingAllowed(field.text(), range, replacement, false);
}

bool ChangePasswordViewController::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  // Return on the current password moves focus to the new one; return on the new one only closes
  // the keyboard.
  if (&field == oldPasswordTextField.get()) newlyPasswordTextField->becomeFirstResponder();
  return true;
}

void ChangePasswordViewController::viewEndEdit(ui::Object* /*sender*/) {
  // Does nothing until the view has loaded.
  if (isViewLoaded()) view().endEditing(true);
}

void ChangePasswordViewController::actionOnShowOldPasswordBtn(ui::Object* /*sender*/) {
  // Only the field is passed; the other two slots are null.
  account::flipPasswordVisibility(*showOldPasswordBtn, nullptr, oldPasswordTextField.get(),
                                  nullptr);
}

void ChangePasswordViewController::actionOnShowNewPasswordBtn(ui::Object* /*sender*/) {
  account::flipPasswordVisibility(*showNewPasswordBtn, nullptr, newlyPasswordTextField.get(),
                                  nullptr);
}

void ChangePasswordViewController::keyboardwillShow(const platform::Notification& notification) {
  account::moveAboveKeyboard(view(), notification, change_password_screen::kClearance);
}

void ChangePasswordViewController::keyboardwillHide(const platform::Notification&) {
  account::returnFromKeyboard(view());
}

// ---- inline errors -----------------------------------------------------------------

void ChangePasswordViewController::markField(Field field, bool error) {
  ui::View& box = field == Field::Old ? *oldPasswordView : *newlyPasswordView;
  ui::TextField& text = field == Field::Old ? *oldPasswordTextField : *newlyPasswordTextField;
  // Error gives a red border and red text; otherwise the border is clear and the text returns to
  // the normal field colour.
  box.layer().borderColor = error ? account::kErrorColor : ui::Color::clear();
  text.setTextColor(error ? account::kErrorColor : account::kFieldTextColor);
}

// The field's icon opens and its error line shows `text`.
void ChangePasswordViewController::showError(Field field, const std::string& text) {
  // Opens only the chosen line's icon (top 8, height 12); the other line keeps whatever it shows
  // until clearErrors.
  const bool old = field == Field::Old;
  (old ? oldErrorImageTop : errorImageTop)->setConstant(8);
  (old ? oldErrorImageHeight : errorImageHeight)->setConstant(12);
  (old ? oldErrorLabel : errorLabel)->setText(text);
}

void ChangePasswordViewController::clearErrors() {
  markField(Field::Old, false);
  markField(Field::New, false);
  // Setting all four icon constraints to 0 closes both lines at once.
  for (auto* constraint :
       {&oldErrorImageTop, &oldErrorImageHeight, &errorImageTop, &errorImageHeight}) {
    (*constraint)->setConstant(0);
  }
  oldErrorLabel->setText("");
  errorLabel->setText("");
}

void ChangePasswordViewController::hideTipInfo() {
  // Only the message under the new password sets the delay.
  const double delay = account::errorClearingDelay(errorLabel->text());
  // The weak reference lets the screen be freed before the timer fires; if it has gone, nothing is
  // cleared.
  platform::DispatchQueue::main().after(delay, [weak = ui::weakOf(this)] {
    if (auto self = weak.lock()) self->clearErrors();
  });
}

// ---- submit -----------------------------------------------------------------------

void ChangePasswordViewController::actionOnSureBtn(ui::Object* /*sender*/) {
  // Ends editing first, so the text read below is final and the keyboard closes.
  view().endEditing(true);
  const std::string oldPassword = oldPasswordTextField->text();
  const std::string newPassword = newlyPasswordTextField->text();
  if (!change_password_screen::longEnough(oldPassword) ||
      !change_password_screen::longEnough(newPassword)) {
    // A too-short current password marks the old field; otherwise the new one. For example, old 8
    // and new 4: longEnough(old) is true, so Field::New is chosen and the message appears under
    // the hint.
    const Field field = change_password_screen::longEnough(oldPassword) ? Field::New : Field::Old;
    markField(field, true);
    showError(field, tr(change_password_screen::kTooShortText));
    hideTipInfo();
    return;
  }
  // The wait box covers the main box. The completion holds it, so it is dismissed even if the
  // screen has gone.
  auto boxes = account::ReplyBoxes::showWait({mainView.get()});
  // An absent uid is sent as an empty string.
  const std::string uid = User::sharedInstance().currentUser()->uid().value_or("");
  OrvelsNetManager::sharedInstance().updatePwd(
      oldPassword, newPassword, uid,
      [weak = ui::weakOf(this), boxes, newPassword](const RequestResult& result) {
        if (auto self = weak.lock()) {
          self->onChangeReply(ServiceReply::check(result), newPassword, *boxes);
        } else {
          // The screen has gone, so only the wait box is closed.
          boxes->dismiss();
        }
      });
}

void ChangePasswordViewController::onChangeReply(const ServiceReply& reply,
                                                 const std::string& newPassword,
                                                 account::ReplyBoxes& boxes) {
  // The wait box is closed first on every path: failure, refusal and success.
  boxes.dismiss();
  if (const TransportFailure* failure = reply.transportFailure()) {
    // A transport failure marks both fields and shows its text on the line under the hint.
    markField(Field::Old, true);
    markField(Field::New, true);
    showError(Field::New, failure->text);
    hideTipInfo();
    return;
  }
  if (const ServiceRefusal* refusal = reply.refusal()) {
    // 40007: the forced-logout alert alone.
    if (showForcedLogoutOnSessionEnded(reply)) return;
    markField(Field::Old, true);
    // Wrong current password marks only the current field, with fixed text under it. Any other
    // refusal also marks the new field and shows the service's message under the hint.
    if (refusedWith(*refusal, kErrorIdWrongCurrentPassword)) {
      showError(Field::Old, tr(change_password_screen::kWrongPasswordText));
    } else {
      markField(Field::New, true);
      showError(Field::New, refusal->message);
    }
    hideTipInfo();
    return;
  }
  // A record without uid merges into the logged-in account: the stored
  // account (and its keychain copy) now carries the new password.
  auto changed = std::make_shared<CurUserModel>();
  // Only the password is set on the new model.
  changed->setPwd(newPassword);
  User::sharedInstance().updateCurrentUser(changed);
  // The alert's dismissal, handled in alertDidDismiss, carries out the logout.
  showChangedAlert();
}

void ChangePasswordViewController::showChangedAlert() {
  const std::string message = tr("password changed!") + "\n" + tr("Please login again!");
  auto alert =
      OrvelsAlertView::initWithTitle(tr(account::kMessageText), message, tr(account::kOkText));
  // The screen is the delegate; the tag lets alertDidDismiss pick out this alert.
  alert->setDelegate(ui::refOf(this));
  alert->setTag(kOrvelsAlertTagPasswordChanged);
  alert->OnKeyWindowshow();
}

void ChangePasswordViewController::orvelsAlertView(OrvelsAlertView& alertView, long) {
  // Any button removes the alert; the button index is not read.
  alertView.removeFromSuperview();
}

void ChangePasswordViewController::alertDidDismiss(OrvelsAlertView& alertView) {
  // Alerts with any other tag are ignored.
  if (alertView.tag() != kOrvelsAlertTagPasswordChanged) return;
  // The window lets go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  User& store = User::sharedInstance();
  // Order: log out, mark the logout as the user's own, close the menu and the window, then post
  // kConstLogout to listeners.
  store.logoutCurUser();
  store.setIsLogoutByUser(true);
  HandOvers::screens().dismissMenu();
  OrvelsWindow::sharedInstance().dissmissWindow();
  platform::NotificationCenter::defaultCenter().post(kConstLogout);
}

// ---- navigation ---------------------------------------------------------------------

void ChangePasswordViewController::back() {
  // The window may let go of this screen here: keep it alive to the end.
  auto self = ui::refOf(this);
  // account::navigateBack decides where this screen goes back to.
  account::navigateBack(*this);
}

void ChangePasswordViewController::actionOnBackBtn(ui::Object* /*sender*/) {
  // Back and close behave the same: end editing, then go back.
  viewEndEdit(nullptr);
  back();
}

void ChangePasswordViewController::actionOnCloseBtn(ui::Object* /*sender*/) {
  viewEndEdit(nullptr);
  back();
}

void registerChangePasswordScreen() {
  // Registers the builder and a maker that creates a new controller for each request; the request
  // itself is not read.
  SdkScreens::shared().registerScreen(
      screen_name::kChangePassword, change_password_screen::buildInterface,
      [](const ScreenRequest&) { return std::make_shared<ChangePasswordViewController>(); });
}

}  // namespace sdk
