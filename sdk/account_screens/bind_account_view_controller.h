// BindAccountViewController: the first step of resetting a forgotten
// password. The player gives the e-mail address of the account; the screen
// asks the account service whether it is registered ("v2/user/ckMaster") and,
// when it is, opens the second step ("BindAccountSecondViewController") for
// that address.
//
// `type` tells where it was opened from: 0 from the login screen (the address
// of the last valid Next is filled in), otherwise from the binding screen of
// the user centre (its own type, 3 for 0); it is passed on to the second
// step. Every Next that passes validation stores the address under
// "lastemail", whatever the type.
//
// Its interface ("BindAccountViewController", built in code) is one tree. The
// check's completion keeps the screen alive until the reply has been handled.
// A refusal with 40007 while a user is logged in ends the session (the
// forced-logout alert); with nobody logged in it is shown like any other
// refusal. Main thread only.
#pragma once

#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/screen_names.h"

namespace sdk {

namespace account {
class ReplyBoxes;
}

class BindAccountViewController : public platform::ui::ViewController,
                                  public platform::ui::TextFieldDelegate,
                                  public OrvelsAlertViewDelegate {
 public:
  static constexpr const char* kInterfaceName = screen_name::kForgotPassword;
  static constexpr const char* kLastEmailKey = "lastemail";
  static constexpr float kKeyboardClearance = 40;

  explicit BindAccountViewController(long long type = 0);
  ~BindAccountViewController() override;

  long long type() const { return type_; }

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::View, accountView);
  UI_OUTLET(platform::ui::TextField, accountTextField);
  UI_OUTLET(platform::ui::Label, errorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageHeight);
  UI_OUTLET(platform::ui::Button, nextBtn);
  UI_OUTLET(platform::ui::Button, backBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnBackBtn(platform::ui::Object* sender);
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnNextBtn(platform::ui::Object* sender);
  void actionOnTextFieldChanged(platform::ui::Object* sender);
  void viewEndEdit(platform::ui::Object* sender);

  // --- text-field delegate ---
  bool textField(platform::ui::TextField& textField,
                 platform::ui::Range16 shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(platform::ui::TextField& textField) override;

  // --- alert delegate ---
  void alertDidDismiss(OrvelsAlertView& alertView) override;
  void orvelsAlertView(OrvelsAlertView& alertView, long clickedButtonAtIndex) override;

  // --- steps ---
  void hideTipInfo();
  void backToRoot();
  void keyboardwillShow(const platform::Notification& notification);
  void keyboardwillHide(const platform::Notification& notification);

  // The bind value of an accepted check's payload ("data"."data"): the text
  // of its "bindval" when the payload is a dictionary holding one, else "0".
  static std::string bindValue(const platform::Value* payload);
  // Bind value 1: the address has no account.
  static bool meansNotRegistered(const std::string& bindValue);

 private:
  void onCheckReply(const ServiceReply& reply, account::ReplyBoxes& boxes);
  void showInlineError(const std::string& text);
  void clearInlineError();
  void openSecondStep();
  void endEditing();

  long long type_ = 0;
};

// Registers the screen "BindAccountViewController" (the request's type is the
// screen's type): its interface and its maker, in one call.
void registerBindAccountScreen();

}  // namespace sdk
