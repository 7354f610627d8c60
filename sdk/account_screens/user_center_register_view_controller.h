// UserCenterRegisterViewController: the screen on which a player registers
// a new e-mail account (type 0, from the login screen) or binds an e-mail
// address and password to the guest account that is logged in (types 1 to
// 4, from the binding screen of the user centre), each with a verification
// code sent to the address.
//
//   type  road                                after a successful submit (2 s)
//   0     login screen, register              window closed, "CONST_LOGIN"
//   1     binding screen from the login tip   window closed, "CONST_LOGIN" only
//   2     binding screen from the order tip   window closed, "CONST_BIND"
//   3     binding screen from the guest centre  registered centre pushed
//                                             (type 1), "CONST_BIND"
//   4     binding screen from the web page    "refreshDataAfterBind", back to
//                                             the page, "CONST_BIND"
//
// The opener passes `type` in the request, and on the bind road after the
// address check also the typed "account" and "password" in its
// extraParams. The send-code countdown lives in TimeCountManager (slot 3
// when registering, 2 when binding), outlives the screen and is picked up
// again by a screen opened during it; the screen observes its slot's ticks
// and end until it goes.
//
// Its interface ("UserCenterRegisterViewController", built in code) has the
// landscape form under the scroll view `mainView` and the portrait form
// under `portraitMainView`, with three error lines each: the general line,
// the e-mail line and the code line. Request completions and the bind
// follow-up hold the screen weakly; the register follow-up holds nothing of
// it. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/notification_center.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "sdk/account_screens/form_editing.h"
#include "sdk/account_screens/inline_error.h"
#include "sdk/account_screens/reply_boxes.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {

class UserCenterRegisterViewController : public platform::ui::ViewController,
                                         public account::TwinFormFieldDelegate,
                                         public OrvelsAlertViewDelegate {
 public:
  static constexpr const char* kInterfaceName = screen_name::kRegister;
  static constexpr double kFollowUpDelay = 2.0;
  static constexpr std::int64_t kCountdownSeconds = 60;
  // The width at which the landscape tips are measured for `contentHeight`.
  static constexpr double kMeasureWidth = 294;
  // The landscape form's height besides its two tips.
  static constexpr double kFixedContentHeight = 319;

  UserCenterRegisterViewController(long long type, std::string account, std::string password);
  // The screen an opener asked for: its type, and the texts "account" and
  // "password" of its extraParams (bind road after the address check).
  static std::shared_ptr<UserCenterRegisterViewController> make(const ScreenRequest& request);
  ~UserCenterRegisterViewController() override;

  // --- landscape form ---
  UI_OUTLET(platform::ui::View, mainView);  // a scroll view
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::Label, tipLabel);
  UI_OUTLET(platform::ui::View, accountView);
  UI_OUTLET(platform::ui::TextField, accountTextField);
  UI_OUTLET(platform::ui::View, passwordView);
  UI_OUTLET(platform::ui::TextField, passwordTextField);
  UI_OUTLET(platform::ui::Button, showPasswordBtn);
  UI_OUTLET(platform::ui::View, codeView);
  UI_OUTLET(platform::ui::Label, codeTipLabel);
  UI_OUTLET(platform::ui::TextField, codeTextField);
  UI_OUTLET(platform::ui::View, codeBtnView);
  UI_OUTLET(platform::ui::Label, codeLabel);
  UI_OUTLET(platform::ui::Label, resendLabel);
  UI_OUTLET(platform::ui::Button, sureBtn);
  UI_OUTLET(platform::ui::Label, errorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageHeight);
  UI_OUTLET(platform::ui::Label, accountErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, accountErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, accountErrorImageHeight);
  UI_OUTLET(platform::ui::Label, codeErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, codeErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, codeErrorImageHeight);
  UI_OUTLET(platform::ui::LayoutConstraint, backViewHeight);
  // --- portrait form ---
  UI_OUTLET(platform::ui::View, portraitMainView);
  UI_OUTLET(platform::ui::Label, portraitTitleLabel);
  UI_OUTLET(platform::ui::Label, portraitTipLabel);
  UI_OUTLET(platform::ui::View, portraitAccountView);
  UI_OUTLET(platform::ui::TextField, portraitAccountTextField);
  UI_OUTLET(platform::ui::View, portraitPasswordView);
  UI_OUTLET(platform::ui::TextField, portraitPasswordTextField);
  UI_OUTLET(platform::ui::Button, portraitShowPasswordBtn);
  UI_OUTLET(platform::ui::View, portraitCodeView);
  UI_OUTLET(platform::ui::Label, portraitCodeTipLabel);
  UI_OUTLET(platform::ui::TextField, portraitCodeTextField);
  UI_OUTLET(platform::ui::View, portraitCodeBtnView);
  UI_OUTLET(platform::ui::Label, portraitCodeLabel);
  UI_OUTLET(platform::ui::Label, portraitResendLabel);
  UI_OUTLET(platform::ui::Button, portraitSureBtn);
  UI_OUTLET(platform::ui::Label, portraitErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitErrorImageHeight);
  UI_OUTLET(platform::ui::Label, portraitAccountErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitAccountErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitAccountErrorImageHeight);
  UI_OUTLET(platform::ui::Label, portraitCodeErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitCodeErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitCodeErrorImageHeight);
  UI_OUTLET(platform::ui::Label, portraitBottomTipLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitBottomTipBottom);
  // --- over both trees ---
  UI_OUTLET(platform::ui::Button, backBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  // --- lifecycle ---
  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnBackBtn(platform::ui::Object* sender);
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnShowPasswordBtn(platform::ui::Object* sender);
  void actionOnPortraitShowPasswordBtn(platform::ui::Object* sender);
  void actionOnCodeBtn(platform::ui::Object* sender);
  void actionOnSureBtn(platform::ui::Object* sender);
  void actionOnTextFieldChanged(platform::ui::Object* sender);
  void viewEndEdit(platform::ui::Object* sender);

  // --- alert delegate ---
  void orvelsAlertView(OrvelsAlertView& alertView, long clickedButtonAtIndex) override;
  void alertDidDismiss(OrvelsAlertView& alertView) override;

  // --- steps ---
  void configUI();
  // The state of the send-code views (nothing while the countdown runs).
  void configCodeText();
  // Schedules the clearing of every error line.
  void hideTipInfo();
  void back();
  void backToRoot();
  void keyboardwillShow(const platform::Notification& notification);
  void keyboardwillHide(const platform::Notification& notification);
  void countingConfigCodeLabel(const platform::Notification& notification);
  void endTimeConfigCodeLabel(const platform::Notification& notification);

  // The height `text` takes in `font` at `width` points (fractional).
  static double calculateSizeWithFont(const platform::ui::Font& font, const std::string& text,
                                      double width);
  // The landscape box's height: the content's, or the screen's height - 10
  // when the content is higher than the screen.
  static double landscapeBoxHeight(double contentHeight, double screenHeight);

  long long type() const { return type_; }
  bool registering() const { return type_ == 0; }
  // The countdown slot and the code request's send type of this screen.
  std::int64_t countdownSlot() const;
  long long sendType() const { return registering() ? 1 : 2; }
  double contentHeight() const { return contentHeight_; }
  const platform::ui::TwinForm& form() const { return form_; }

 private:
  platform::ui::TwinForm& twinForm() override { return form_; }
  const platform::ui::TextField* landscapePasswordField() const override {
    return passwordTextField.get();
  }
  enum class Line { General, Account, Code };

  void configTexts();
  void configFields();
  void observeCountdown();
  void setSendCodeViews(bool shown, bool touchable, bool active);
  void updateSubmitButtons();
  // Shows `text` on `line`; `field` marks one field (0 e-mail, 1 password,
  // 2 code), none marks all three.
  void showError(Line line, std::optional<std::size_t> field, const std::string& text);
  void clearErrors();
  void saveTypedAccount();
  void endEditing();
  void onCodeReply(const ServiceReply& reply);
  void onRegisterReply(const ServiceReply& reply, const std::string& password,
                       account::ReplyBoxes& boxes);
  void onBindReply(const ServiceReply& reply, account::ReplyBoxes& boxes);
  void showFailureOnCodeLine(const ServiceReply& reply);
  void showCodeAlert(const std::string& message);
  void bindFollowUp();

  const long long type_;
  const std::string account_;
  const std::string password_;
  double contentHeight_ = 0;
  platform::ui::TwinForm form_{mainView, portraitMainView};
  account::InlineError generalError_{{&errorLabel, &portraitErrorLabel},
                                     {&errorImageTop, &portraitErrorImageTop},
                                     {&errorImageHeight, &portraitErrorImageHeight}};
  account::InlineError accountError_{{&accountErrorLabel, &portraitAccountErrorLabel},
                                     {&accountErrorImageTop, &portraitAccountErrorImageTop},
                                     {&accountErrorImageHeight, &portraitAccountErrorImageHeight}};
  account::InlineError codeError_{{&codeErrorLabel, &portraitCodeErrorLabel},
                                  {&codeErrorImageTop, &portraitCodeErrorImageTop},
                                  {&codeErrorImageHeight, &portraitCodeErrorImageHeight}};
};

// Registers the screen "UserCenterRegisterViewController": its interface and
// its maker, in one call.
void registerUserCenterRegisterScreen();

}  // namespace sdk
