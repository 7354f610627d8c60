/*
 * Finds the first unseen step in enum order, and gives each step a message naming the signal whose
 * absence marks it as missing.
 */
#include "host_app/session_steps.h"

namespace demo {

std::optional<Step> SessionSteps::firstMissing() const {
  // Relies on the enum's values running from 0 to kStepCount-1 in session order. With Init and
  // Login done, Purchase is returned even when Logout is also marked done.
  for (std::size_t i = 0; i < kStepCount; ++i) {
    if (!done_[i]) return static_cast<Step>(i);
  }
  return std::nullopt;
}

std::string_view SessionSteps::describe(Step step) {
  switch (step) {
    case Step::Init:
      return "the SDK's initialisation (no qgSDKInitDone)";
    case Step::Login:
      return "the quick-start login (no loginUid)";
    case Step::Purchase:
      return "the purchase of the demo's product (no purchaseDoneProductId)";
    case Step::RoleReport:
      return "the role report (\"v2/auth/setGameRoleInfo\" not sent)";
    case Step::OnlineReport:
      return "the online-time report (\"v2/auth/asyUonline\" not delivered)";
    case Step::Logout:
      return "the logout (no gameLogoutComplete)";
  }
  // Reached only for a value outside the six named enumerators, since every named case returns.
  return "an unknown step";
}

}  // namespace demo
