// The guest centre's binding step the core asks for (the game's
// bindAccountType: 1): the manager's own guest centre, created without
// being shown, pushes the binding screen onto its navigation stack. That
// centre is in no stack, so nothing appears and nothing else happens; the
// step exists so that the call is served and safe. Main thread only.
#pragma once

#include <memory>

#include "sdk/core/hand_overs/hand_overs.h"

namespace sdk {

class UserCenterViewController;

class ManagerGuestCenterBinding : public GuestCenterBinding {
 public:
  void centerVCOnBindEmail() override;

  // The manager's centre (made on first use; never on screen).
  UserCenterViewController& centerVC();

 private:
  std::shared_ptr<UserCenterViewController> centerVC_;
};

}  // namespace sdk
