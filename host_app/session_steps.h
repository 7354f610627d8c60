// The steps of the demo's session, in the order they happen, and which of
// them have been seen.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

namespace demo {

enum class Step {
  Init,          // the SDK calls qgSDKInitDone
  Login,         // the quick start ends with loginUid
  Purchase,      // the demo's product is bought (purchaseDoneProductId)
  RoleReport,    // the role report is sent
  OnlineReport,  // the online-time report reaches the service
  Logout,        // the SDK calls gameLogoutComplete
};

inline constexpr std::size_t kStepCount = 6;

class SessionSteps {
 public:
  void markDone(Step step) { done_[index(step)] = true; }
  bool isDone(Step step) const { return done_[index(step)]; }
  // The earliest step not yet seen; nothing when the session is complete.
  std::optional<Step> firstMissing() const;

  // What the step is and how the demo knows it happened, for messages.
  static std::string_view describe(Step step);

 private:
  static std::size_t index(Step step) { return static_cast<std::size_t>(step); }

  std::array<bool, kStepCount> done_{};
};

}  // namespace demo
