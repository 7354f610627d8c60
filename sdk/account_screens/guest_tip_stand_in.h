// A stand-in for the guest-binding tip "GuestTipViewController" until the
// binding screens arrive: it tells a guest who just logged in that the
// account is a guest account. Continue and Close both close the overlay
// window and complete the login by posting "CONST_LOGIN" (a tip of type 0
// does so; type 1, after a purchase, closes without posting). Main thread
// only.
#pragma once

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/view_controller.h"

namespace sdk {

class GuestTipViewController : public platform::ui::ViewController {
 public:
  static constexpr const char* kInterfaceName = "GuestTipViewController";

  explicit GuestTipViewController(long long type = 0);

  UI_OUTLET(platform::ui::View, mainView);
  UI_OUTLET(platform::ui::Label, titleLabel);
  UI_OUTLET(platform::ui::Label, tipLabel);
  UI_OUTLET(platform::ui::Button, continueBtn);
  UI_OUTLET(platform::ui::Button, closeBtn);

  void viewDidLoad() override;
  unsigned supportedInterfaceOrientations() const override;

  void actionOnContinueBtn(platform::ui::Object* sender);
  void actionOnCloseBtn(platform::ui::Object* sender);

  long long type() const { return type_; }

 private:
  void finish();
  long long type_;
};

// Registers the interface "GuestTipViewController".
void registerGuestTipStandInInterface();

}  // namespace sdk
