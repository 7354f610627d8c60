// ChangePasswordViewController: a logged-in player with an e-mail account
// changes the account's password. The player types the current and the new
// password (at least 6 characters each) and presses "Submit"; the screen
// sends "v2/auth/changePassword" and, once the service accepts, stores the
// new password with the logged-in account (only the keychain copy holds it)
// and shows the "password changed!" alert (tag 2000), whose OK logs the
// player out so that the next login uses the new password.
//
// One layout, built in code ("ChangePasswordViewController"): a box in the
// middle of the screen with the two fields, each with its own error line,
// the fixed hint and the submit button; back and close buttons both go back.
// Errors: 40028 marks the current password alone; every other refusal and a
// transport failure mark both fields with the message under the new one;
// 40007 shows only the forced-logout alert.
//
// The request's completion holds the screen weakly and its wait box
// strongly. Main thread only.
#pragma once

#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "sdk/account_screens/reply_boxes.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/screen_names.h"

namespace sdk {

class ChangePasswordViewController : public platform::ui::ViewController,
                                     public platform::ui::TextFieldDelegate,
                                     public OrvelsAlertViewDelegate {
 public:
  static constexpr const char* kInterfaceName = screen_name::kChangePassword;

  ChangePasswordViewController();
  ~ChangePasswordViewController() override;

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::View, oldPasswordView);
  UI_OUTLET(platform::ui::TextField, oldPasswordTextField);
  UI_OUTLET(platform::ui::View, newlyPasswordView);
  UI_OUTLET(platform::ui::TextField, newlyPasswordTextField);
  UI_OUTLET(platform::ui::Label, passwordTipLabel);
  UI_OUTLET(platform::ui::Label, oldErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, oldErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, oldErrorImageHeight);
  UI_OUTLET(platform::ui::Label, errorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageHeight);
  UI_OUTLET(platform::ui::Button, sureBtn);
  UI_OUTLET(platform::ui::Button, showOldPasswordBtn);
  UI_OUTLET(platform::ui::Button, showNewPasswordBtn);
  UI_OUTLET(platform::ui::Button, backBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnBackBtn(platform::ui::Object* sender);
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnShowOldPasswordBtn(platform::ui::Object* sender);
  void actionOnShowNewPasswordBtn(platform::ui::Object* sender);
  void actionOnSureBtn(platform::ui::Object* sender);
  void actionOnTextFieldChanged(platform::ui::Object* sender);
  void viewEndEdit(platform::ui::Object* sender);

  // --- text-field delegate ---
  bool textField(platform::ui::TextField& textField,
                 platform::ui::Range16 shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(platform::ui::TextField& textField) override;

  // --- alert delegate ---
  void orvelsAlertView(OrvelsAlertView& alertView, long clickedButtonAtIndex) override;
  // OK of the "password changed!" alert (tag 2000): the player is logged out.
  void alertDidDismiss(OrvelsAlertView& alertView) override;

  // --- steps ---
  // Clears every error after 2 s, or length / 40 s for a long message under
  // the new password, unless the screen has gone by then.
  void hideTipInfo();
  void keyboardwillShow(const platform::Notification& notification);
  void keyboardwillHide(const platform::Notification& notification);
  void back();

 private:
  enum class Field { Old, New };
  void markField(Field field, bool error);
  void showError(Field field, const std::string& text);
  void clearErrors();
  void onChangeReply(const ServiceReply& reply, const std::string& newPassword,
                     account::ReplyBoxes& boxes);
  void showChangedAlert();
};

// Registers the interface and the maker of "ChangePasswordViewController".
void registerChangePasswordScreen();

}  // namespace sdk
