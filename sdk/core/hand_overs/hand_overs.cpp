#include "sdk/core/hand_overs/hand_overs.h"

#include "sdk/core/hand_overs/not_wired_hand_overs.h"
#include "sdk/core/hand_overs/startup_services.h"

namespace sdk {
namespace {

template <typename Own, typename Interface>
void fill(std::shared_ptr<Interface>& slot) {
  if (!slot) slot = std::make_shared<Own>();
}

// Every null member replaced by the core's own implementation.
HandOverSet complete(HandOverSet set) {
  fill<NotWiredScreenCoordinator>(set.screens);
  fill<NotWiredOverlayWindow>(set.overlay);
  fill<NotWiredAlertPresenter>(set.alerts);
  fill<NotWiredPurchaseFlow>(set.purchases);
  fill<NotWiredGuestCenterBinding>(set.guestCenter);
  fill<SdkStartupServices>(set.startup);
  return set;
}

// The installed set; never destroyed, so a late call during exit still finds
// an implementation.
HandOverSet& installed() {
  static HandOverSet* set = new HandOverSet(complete({}));
  return *set;
}

}  // namespace

void HandOvers::install(HandOverSet set) {
  installed() = complete(std::move(set));
}

ScreenCoordinator& HandOvers::screens() {
  return *installed().screens;
}
OverlayWindowControl& HandOvers::overlay() {
  return *installed().overlay;
}
AlertPresenter& HandOvers::alerts() {
  return *installed().alerts;
}
PurchaseFlow& HandOvers::purchases() {
  return *installed().purchases;
}
GuestCenterBinding& HandOvers::guestCenter() {
  return *installed().guestCenter;
}
StartupServices& HandOvers::startup() {
  return *installed().startup;
}

}  // namespace sdk
