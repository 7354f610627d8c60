// UserCenterBindViewController: the screen on which a guest attaches an
// e-mail account to the guest account. The player types an address and a
// password; "v2/user/ckMaster" answers whether the address is known, and
// its "bindval" picks the road:
//   1      no account yet: registration is pushed in bind mode with the
//          typed address and password (type 0 handed on as 3);
//   2      an account that can take the guest: "v2/auth/bindMaster" binds at
//          once and the follow-up of the type runs with no success box;
//   other  the address is registered here already: the registered-e-mail
//          tip is pushed with the type unchanged.
//
//   type  opened by                     close            after a direct binding
//   0     the guest centre              window closed    registered centre (type 1)
//   1     the tip after a guest login   window closed,   window closed,
//                                       "CONST_LOGIN"    "CONST_LOGIN" only
//   2     the tip after a purchase      window closed    window closed
//   4     the guest centre opened from  back to the      "refreshDataAfterBind",
//         the task-centre web page      web page         back to the web page
// Every type but 1 posts "CONST_BIND" {"bindType": 1} after a direct
// binding; Switch Account posts "CONST_LOGOUT" except with type 1, whose
// guest login the game has not heard of yet (nor does a forced logout on
// that road tell the game of a logout).
//
// Its interface ("UserCenterBindViewController", built in code) has the
// landscape form in a box inside the scroll view `mainView` and the
// portrait form filling `portraitMainView`, with the back and close buttons
// over both. Request completions hold the screen weakly and the wait boxes
// strongly. Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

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
#include "sdk/ui/orvels_alert_view.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {

class UserCenterBindViewController : public platform::ui::ViewController,
                                     public account::TwinFormFieldDelegate,
                                     public OrvelsAlertViewDelegate {
 public:
  static constexpr const char* kInterfaceName = screen_name::kBind;
  // The maker's web site that "more" opens.
  static constexpr const char* kMakerSiteUrl = "https://www.velmora.com";

  explicit UserCenterBindViewController(long long type = 0);
  static std::shared_ptr<UserCenterBindViewController> make(const ScreenRequest& request);
  ~UserCenterBindViewController() override;

  // --- landscape form ---
  UI_OUTLET(platform::ui::View, mainView);  // a scroll view
  UI_OUTLET(platform::ui::Label, guestTipLabel);
  UI_OUTLET(platform::ui::View, accountView);
  UI_OUTLET(platform::ui::TextField, accountTextField);
  UI_OUTLET(platform::ui::View, passwordView);
  UI_OUTLET(platform::ui::TextField, passwordTextField);
  UI_OUTLET(platform::ui::Button, showPasswordBtn);
  UI_OUTLET(platform::ui::Button, registerBtn);
  UI_OUTLET(platform::ui::Button, forgetPasswrodBtn);
  UI_OUTLET(platform::ui::Button, bindBtn);
  UI_OUTLET(platform::ui::Button, switchAccountBtn);
  UI_OUTLET(platform::ui::Label, errorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, errorImageHeight);
  UI_OUTLET(platform::ui::LayoutConstraint, backViewHeight);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo);
  // --- portrait form ---
  UI_OUTLET(platform::ui::View, portraitMainView);
  UI_OUTLET(platform::ui::Label, portraitGuestTipLabel);
  UI_OUTLET(platform::ui::Label, portraitTitleLabel);
  UI_OUTLET(platform::ui::View, portraitAccountView);
  UI_OUTLET(platform::ui::TextField, portraitAccountTextField);
  UI_OUTLET(platform::ui::View, portraitPasswordView);
  UI_OUTLET(platform::ui::TextField, portraitPasswordTextField);
  UI_OUTLET(platform::ui::Button, portraitShowPasswordBtn);
  UI_OUTLET(platform::ui::Label, portraitRegisterLabel);
  UI_OUTLET(platform::ui::Button, portraitForgetPasswrodBtn);
  UI_OUTLET(platform::ui::Button, portraitBindBtn);
  UI_OUTLET(platform::ui::Button, portraitSwitchAccountBtn);
  UI_OUTLET(platform::ui::Label, portraitErrorLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitErrorImageTop);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitErrorImageHeight);
  UI_OUTLET(platform::ui::Label, portraitMoreLabel);
  UI_OUTLET(platform::ui::LayoutConstraint, portraitMoreViewBottom);
  UI_OUTLET(platform::ui::ImageView, velmoraLogo2);
  // --- over both trees ---
  UI_OUTLET(platform::ui::Button, backBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  // --- lifecycle ---
  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  // --- actions ---
  void actionOnBackBtn(platform::ui::Object* sender);
  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnSwitchAccountBtn(platform::ui::Object* sender);
  void actionOnMoreBtn(platform::ui::Object* sender);
  void actionOnShowPasswordBtn(platform::ui::Object* sender);
  void actionOnPortraitShowPasswordBtn(platform::ui::Object* sender);
  void actionOnRegisterBtn(platform::ui::Object* sender);
  void actionOnForgetPasswordBtn(platform::ui::Object* sender);
  void actionOnBindBtn(platform::ui::Object* sender);
  void actionOnTextFieldChanged(platform::ui::Object* sender);
  void viewEndEdit(platform::ui::Object* sender);

  // --- alert delegate ---
  void orvelsAlertView(OrvelsAlertView& alertView, long clickedButtonAtIndex) override;
  void alertDidDismiss(OrvelsAlertView& alertView) override;

  // --- steps ---
  void configUI();
  // Schedules the clearing of the inline error.
  void hideTipInfo();
  void keyboardwillShow(const platform::Notification& notification);
  void keyboardwillHide(const platform::Notification& notification);

  // The road a check reply's payload names: its "bindval" read through its
  // text ("1" counts as 1), 0 when the payload is no object or has none.
  static long long bindvalOf(const platform::Value* payload);
  // The type handed on to registration and forgot password: 0 becomes 3.
  static long long handedOnType(long long type) { return type == 0 ? 3 : type; }

  long long type() const { return type_; }
  const platform::ui::TwinForm& form() const { return form_; }

 private:
  platform::ui::TwinForm& twinForm() override { return form_; }
  const platform::ui::TextField* landscapePasswordField() const override {
    return passwordTextField.get();
  }
  void configMainView();
  void configBranding();
  void updateSubmitButtons();
  void showInlineError(std::optional<std::size_t> field, const std::string& text);
  void onCheckReply(const ServiceReply& reply, const std::shared_ptr<account::ReplyBoxes>& boxes);
  void sendBind(const std::shared_ptr<account::ReplyBoxes>& boxes);
  void onBindReply(const ServiceReply& reply, account::ReplyBoxes& boxes);
  void bindFollowUp();
  // Pops to every web page screen of the stack (from the bottom); with
  // `refresh`, "refreshDataAfterBind" is posted for each.
  void popToWebPage(bool refresh);
  void push(const char* screen, const ScreenRequest& request);
  ScreenRequest typedAccountRequest(long long type) const;
  void endEditing();

  const long long type_;
  platform::ui::TwinForm form_{mainView, portraitMainView};
  account::InlineError errors_{{&errorLabel, &portraitErrorLabel},
                               {&errorImageTop, &portraitErrorImageTop},
                               {&errorImageHeight, &portraitErrorImageHeight}};
};

// Registers the screen "UserCenterBindViewController": its interface and its
// maker, in one call.
void registerUserCenterBindScreen();

}  // namespace sdk
