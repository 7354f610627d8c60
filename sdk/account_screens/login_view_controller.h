// LoginViewController: the screen on which a player who is not logged in
// gets into the game - by e-mail and password, as a guest, or automatically
// as the last user after a 3-second countdown that the player can stop.
//
// Its interface ("LoginViewController", built in code) holds three trees:
// the landscape form `mainView`, the portrait form `portraitMainView` (twins
// from one builder) and the auto-login view `automainView`, a full-screen
// sibling of both forms shown alone while the countdown runs (the close
// button is hidden then). The register and guest labels are tap targets.
//
// The countdown's timer holds the screen weakly and stops when the screen
// leaves the window, so a countdown can never log a player in after the
// window has gone. Request completions hold the screen weakly (a reply after
// the screen has gone is dropped), except the auto login's, which keeps the
// screen alive until its reply. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "sdk/account_screens/form_editing.h"
#include "sdk/account_screens/inline_error.h"
#include "sdk/account_screens/reply_boxes.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/screen_names.h"

namespace sdk {

class LoginViewController : public platform::ui::ViewController,
                            public account::TwinFormFieldDelegate {
 public:
  static constexpr const char* kInterfaceName = screen_name::kLogin;
  static constexpr double kFollowUpDelay = 2.0;
  static constexpr long long kCountdownSeconds = 3;
  static constexpr std::size_t kAutoLoginTokenLength = 10;

  LoginViewController();
  ~LoginViewController() override;

  // --- landscape form ---
  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, tipLabel);
  UI_OUTLET(platform::ui::View, accountView);
  UI_OUTLET(platform::ui::TextField, accountTextField);
  UI_OUTLET(platform::ui::View, passwordView);
  UI_OUTLET(platform::ui::TextField, passwordTextField);
  UI_OUTLET(platform::ui::Button, showPasswrodBtn);
  UI_OUTLET(platform::ui::Button, registerBtn);
  UI_OUTLET(platform::ui::Button, forgetPasswrodBtn);
  UI_OUTLET(platform::ui::Button, sureBtn);
  UI_OUTLET(platform::ui::Label, guestLabel);
  UI_OUTLET(platform::ui::Label, errorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageHeight);
  UI_OUTLET(platform::ui::LayoutConstraint, backViewHeight);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo2);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo3);
  // --- portrait form ---
  UI_OUTLET(platform::ui::View, portraitMainView);
  UI_OUTLET(platform::ui::Label, portraitWelcomeLabel);
  UI_OUTLET(platform::ui::Label, portraitNameLabel);
  UI_OUTLET(platform::ui::Label, portraitTipLabel);
  UI_OUTLET(platform::ui::View, portraitAccountView);
  UI_OUTLET(platform::ui::TextField, portraitAccountTextField);
  UI_OUTLET(platform::ui::View, portraitPasswordView);
  UI_OUTLET(platform::ui::TextField, portraitPasswordTextField);
  UI_OUTLET(platform::ui::Button, portraitShowPasswrodBtn);
  UI_OUTLET(platform::ui::Button, portraitForgetPasswrodBtn);
  UI_OUTLET(platform::ui::Button, portraitSureBtn);
  UI_OUTLET(platform::ui::Label, portraitRegisterLabel);
  UI_OUTLET(platform::ui::Label, portraitGuestLabel);
  UI_OUTLET(platform::ui::Label, portraitErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitErrorImageHeight);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitViewBottom);
  // --- auto-login view ---
  UI_OUTLET(platform::ui::View, automainView);
  UI_OUTLET(platform::ui::Label, autoTitleLabel);
  UI_OUTLET(platform::ui::Label, autoTipLabel);
  UI_OUTLET(platform::ui::ImageView, progressImageView);
  UI_OUTLET(platform::ui::Label, loadingLabel);
  UI_OUTLET(platform::ui::Button, switchBtn);
  // --- over every tree ---
  UI_OUTLET(platform::ui::Button, closeBtn);

  // --- lifecycle ---
  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnLoginBtn(platform::ui::Object* sender);
  void actionOnGuestLoginBtn(platform::ui::Object* sender);
  void actionOnRegisterBtn(platform::ui::Object* sender);
  void actionOnForgetPasswordBtn(platform::ui::Object* sender);
  void actionOnSwitchBtn(platform::ui::Object* sender);
  void actionOnShowPasswordBtn(platform::ui::Object* sender);
  void actionOnPortraitShowPasswordBtn(platform::ui::Object* sender);
  void actionOnTextFieldChanged(platform::ui::Object* sender);
  void viewEndEdit(platform::ui::Object* sender);

  // --- steps ---
  void configUI();
  // Starts the countdown when the auto-login conditions hold.
  void autoLogin();
  // The countdown tick.
  void waitToSwitchAccount();
  // Schedules the clearing of the inline error.
  void hideTipInfo();
  void keyboardwillShow(const platform::Notification& notification);
  void keyboardwillHide(const platform::Notification& notification);

  // The auto-login conditions: allowed by the game, the player did not log
  // out, and a last-user token of at least 10 characters.
  static bool autoLoginConditionsHold(bool needAutoLogin, bool isLogoutByUser,
                                      const std::string& lastUserToken);

  const platform::ui::TwinForm& form() const { return form_; }
  bool countdownRunning() const { return timer_ != nullptr; }

 private:
  platform::ui::TwinForm& twinForm() override { return form_; }
  const platform::ui::TextField* landscapePasswordField() const override {
    return passwordTextField.get();
  }
  void configLoginView();
  void configAutoLoginView();
  void updateSubmitButtons();
  void showInlineError(std::optional<std::size_t> field, const std::string& text);
  void stopCountdown();
  void sendAutoLogin();
  void onLoginReply(const ServiceReply& reply, const std::string& password,
                    account::ReplyBoxes& boxes);
  void onAutoLoginReply(const ServiceReply& reply);
  void onGuestReply(const ServiceReply& reply, account::ReplyBoxes& boxes);
  void pushGuestTip();
  void endEditing();

  platform::ui::TwinForm form_{mainView, portraitMainView};
  account::InlineError errors_{{&errorLabel, &portraitErrorLabel},
                               {&errorImageTop, &portraitErrorImageTop},
                               {&errorImageHeight, &portraitErrorImageHeight}};
  std::shared_ptr<platform::RunLoopTimer> timer_;
  std::unique_ptr<ActivityView> showTipView_;
};

}  // namespace sdk
