#include "sdk/user_center/user_center_screens.h"

#include "sdk/ui/sdk_screens.h"

namespace sdk {

void registerUserCenterScreens() {
  // One registration per screen of this folder.
}

}  // namespace sdk
