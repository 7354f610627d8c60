// AccountBindedTipViewController: shown by the binding screen of the user
// centre when the address a guest wants to bind is registered in this game
// already. "Re-Login with This Email" logs the guest out (remembering the
// address for the next login) and tells the game unless the guest's login
// was never told to it (type 1, the road of the login-time tip); "Change
// Email" and Close go back to the binding screen.
//
// The opener passes `type` (the binding screen's own) in the request and
// the address and password in its extraParams ("account", "password"); the
// password is not read here. Its interface ("AccountBindedTipViewController")
// is one card, built in code. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"

namespace sdk {

class AccountBindedTipViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = screen_name::kRegisteredEmailTip;

  AccountBindedTipViewController(long long type, std::string account, std::string password);
  static std::shared_ptr<AccountBindedTipViewController> make(const ScreenRequest& request);

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::Label, tipLabel);
  UI_OUTLET(platform::ui::Button, loginBtn);
  UI_OUTLET(platform::ui::Button, bindBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  void actionOnCloseBtn(platform::ui::Object* sender);
  void actionOnLoginBtn(platform::ui::Object* sender);
  void actionOnBindBtn(platform::ui::Object* sender);

  long long type() const { return type_; }
  const std::string& account() const { return account_; }

 private:
  const long long type_;
  const std::string account_;
  const std::string password_;
};

// Registers the screen "AccountBindedTipViewController": its interface and its
// maker, in one call.
void registerAccountBindedTipScreen();

}  // namespace sdk
