/*
 * Serves the guest-centre binding call by forwarding it to the manager's own centre, which
 * centerVC creates on first use and keeps.
 */
#include "sdk/user_center/guest_center_binding.h"

#include "sdk/user_center/user_center_view_controller.h"

namespace sdk {

UserCenterViewController& ManagerGuestCenterBinding::centerVC() {
  if (!centerVC_) centerVC_ = std::make_shared<UserCenterViewController>();
  return *centerVC_;
}

void ManagerGuestCenterBinding::centerVCOnBindEmail() {
  centerVC().onBindEmail();
}

}  // namespace sdk
