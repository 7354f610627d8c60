// The interface "AccountUserCenterViewController", built in code: the
// portrait tree `backView` and the landscape tree `landscapeBackView`.
#pragma once

namespace sdk {

// The interface and the screen's maker, in one call (the request's
// `type`: 0 from the coordinator, 1 after a binding).
void registerAccountUserCenterScreen();

}  // namespace sdk
