/*
 * Installs a login observer that, when the logged-in user is a guest, decodes the banner pictures
 * and dots on the global queue so later look-ups find them in the image cache. The observer is
 * keyed by the address of a file-local constant, and removing that key before adding is what lets
 * a second install replace the first instead of doubling it.
 */
#include "sdk/ui/guest_banner_warm_up.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/notification_center.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/guest_banners.h"
#include "sdk/ui/orvel_image.h"

namespace sdk::guest_banners {

namespace {

bool guestIsLoggedIn() {
  auto user = User::sharedInstance().currentUser();
  // A user whose guest flag is unknown counts as not a guest, so nothing is decoded for them.
  return user && user->isGuest().value_or(false);
}

// Owner of the login observer.
const int kObserverOwner = 0;

}  // namespace

void decodeBannerImages() {
  for (const char* name : kBannerImages) (void)orvelImgWithNamed(name);
  (void)orvelImgWithNamed(kCurrentDotImage);
  (void)orvelImgWithNamed(kDotImage);
}

void warmUpAfterGuestLogins() {
  auto& center = platform::NotificationCenter::defaultCenter();
  center.removeObserver(&kObserverOwner);
  center.addObserver(&kObserverOwner, kConstLogin, [](const platform::Notification&) {
    // The next task: the login's own observers have set the user by then.
    platform::DispatchQueue::main().async([] {
      if (!guestIsLoggedIn()) return;
      platform::DispatchQueue::global().async([] { decodeBannerImages(); });
    });
  });
}

}  // namespace sdk::guest_banners
