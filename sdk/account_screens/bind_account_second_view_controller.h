// BindAccountSecondViewController: the second step of resetting a forgotten
// password. It sends a verification code to the address of the first step
// ("v2/user/sendCodeByEmail", send type 4, without checking the address
// again) and submits the code with the new password
// ("v2/user/findPassByEmail"). A reset changes nothing on the device; the
// player logs in afterwards as usual. Success shows the success box and,
// 2 s later, goes back to the binding screen of the user centre when it is
// in the stack, else to the root (or closes the window).
//
// The send-code view follows slot 0 of TimeCountManager: locked and showing
// the seconds left while it counts, "Send Code" again at its end. The
// countdown outlives the screen, so a screen opened again mid-countdown
// starts with the view hidden until the next tick. Dismissing the alert of a
// failed code request (tag 100) cancels the countdown.
//
// Request completions and the follow-up hold the screen weakly: a reply
// after the screen has gone is dropped. A refusal with 40007 while a user is
// logged in ends the session; with nobody logged in it is shown like any
// other refusal. Main thread only.
#pragma once

#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/screen_names.h"

namespace sdk {

class BindAccountSecondViewController : public platform::ui::ViewController,
                                        public platform::ui::TextFieldDelegate,
                                        public OrvelsAlertViewDelegate {
 public:
  static constexpr const char* kInterfaceName = screen_name::kForgotPasswordSecond;
  static constexpr long long kSendType = 4;
  static constexpr long long kCountdownSeconds = 60;
  static constexpr double kFollowUpDelay = 2.0;
  static constexpr float kKeyboardClearance = 80;

  BindAccountSecondViewController(long long type, std::string account);
  ~BindAccountSecondViewController() override;

  long long type() const { return type_; }
  const std::string& account() const { return account_; }

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::Label, codeTipLabel);
  UI_OUTLET(platform::ui::View, codeView);
  UI_OUTLET(platform::ui::TextField, codeTextField);
  UI_OUTLET(platform::ui::View, codeBtnView);
  UI_OUTLET(platform::ui::Label, codeLabel);
  UI_OUTLET(platform::ui::Label, resendLabel);
  UI_OUTLET(platform::ui::View, passwordView);
  UI_OUTLET(platform::ui::TextField, passwordTextField);
  UI_OUTLET(platform::ui::Button, showPasswordBtn);
  UI_OUTLET(platform::ui::Label, passwordTipLabel);
  UI_OUTLET(platform::ui::Label, codeErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, codeErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, codeErrorImageHeight);
  UI_OUTLET(platform::ui::Label, errorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageHeight);
  UI_OUTLET(platform::ui::Button, sureBtn);
  UI_OUTLET(platform::ui::Button, backBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnBackBtn(platform::ui::Object* sender);
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnCodeBtn(platform::ui::Object* sender);
  void actionOnShowPasswordBtn(platform::ui::Object* sender);
  void actionOnSureBtn(platform::ui::Object* sender);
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

  // --- countdown observers ---
  void countingConfigCodeLabel(const platform::Notification& notification);
  void endTimeConfigCodeLabel(const platform::Notification& notification);

  // --- steps ---
  void hideTipInfo();
  void backToRoot();
  void keyboardwillShow(const platform::Notification& notification);
  void keyboardwillHide(const platform::Notification& notification);

 private:
  void onCodeReply(const ServiceReply& reply);
  void onResetReply(const ServiceReply& reply, ActivityView& box);
  void showCodeError(const std::string& text);
  void showGeneralError(const std::string& text, bool markCode);
  void clearInlineErrors();
  void showCodeAlert(const std::string& message);
  void endEditing();

  long long type_ = 0;
  std::string account_;
};

// Registers the screen "BindAccountSecondViewController" (the request's type
// and text: the screen's type and the first step's address): its interface and
// its maker, in one call.
void registerBindAccountSecondScreen();

}  // namespace sdk
