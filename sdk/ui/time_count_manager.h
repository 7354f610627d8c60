// TimeCountManager: the send-code countdowns of the account screens.
//
// Four slots, one per purpose. Each running slot holds a one-second timer
// source on the global queue; every tick announces the remaining time ("60s"
// down to "1s") and the last one is followed by the end notification, both
// posted on the default notification centre from the main queue. The
// countdowns belong to the process, not to a screen, so a screen opened
// again mid-countdown asks timeIsCounting() and picks up the next ticks.
//
// Ordering: a slot lock guards the timers, the remaining counts and a
// generation per slot. A tick queues its notification only while its
// generation is current, and the end bumps the generation and queues the end
// notification under the same lock, so for one countdown every tick is
// delivered before its end and none after it. Starting a counting slot
// replaces its countdown at once, without an end notification.
//
// Starts, cancellations and queries may come from any thread (the screens
// use the main thread); notifications are delivered on the main thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/foundation/dispatch.h"

namespace sdk {

class TimeCountManager {
 public:
  // The slots, by type.
  static constexpr std::int64_t kResetPassword = 0;
  static constexpr std::int64_t kBindAccount = 1;
  static constexpr std::int64_t kBindRegister = 2;
  static constexpr std::int64_t kRegister = 3;
  // The count used when a start asks for less than one second.
  static constexpr std::int64_t kDefaultSeconds = 60;

  using Timer = std::shared_ptr<platform::DispatchTimerSource>;

  static TimeCountManager& shareManager();

  // Starts the type's countdown of `seconds` (60 when below 1); the first
  // tick comes at once. False, starting nothing, for a type outside 0 to 3.
  bool showCountdownSecond(std::int64_t seconds, std::int64_t type);
  // True while the type's slot holds a timer; false outside 0 to 3.
  bool timeIsCounting(std::int64_t type) const;
  // Stops the type's countdown now; the same as invalidateCountdown().
  void cancelTimeCountWithType(std::int64_t type);
  // Stops the type's countdown and announces its end. An idle slot or a
  // type outside 0 to 3: nothing, and no end notification.
  void invalidateCountdown(std::int64_t type);
  // Posts the type's tick notification with `leftTime` as its object on the
  // main queue, when the type's slot holds a timer.
  void postTimeCountIngNotification(std::int64_t type, const std::string& leftTime);

  // The tick and end notification names of a type ("" outside 0 to 3).
  static std::string tickNotificationName(std::int64_t type);
  static std::string endNotificationName(std::int64_t type);

  // The slots. A setter replaces the slot's timer (the earlier one stops,
  // without an end notification); nullptr empties it.
  Timer resetPwdTimer() const { return timerOf(kResetPassword); }
  Timer bindTimer() const { return timerOf(kBindAccount); }
  Timer bindRegisterTimer() const { return timerOf(kBindRegister); }
  Timer registerTimer() const { return timerOf(kRegister); }
  void setResetPwdTimer(Timer timer) { setTimerOf(kResetPassword, std::move(timer)); }
  void setBindTimer(Timer timer) { setTimerOf(kBindAccount, std::move(timer)); }
  void setBindRegisterTimer(Timer timer) { setTimerOf(kBindRegister, std::move(timer)); }
  void setRegisterTimer(Timer timer) { setTimerOf(kRegister, std::move(timer)); }

  TimeCountManager(const TimeCountManager&) = delete;
  TimeCountManager& operator=(const TimeCountManager&) = delete;

 private:
  struct Slot {
    Timer timer;
    std::int64_t count = 0;
    std::uint64_t generation = 0;
  };

  TimeCountManager() = default;

  static bool isSlotType(std::int64_t type) { return type >= 0 && type <= 3; }
  Timer timerOf(std::int64_t type) const;
  void setTimerOf(std::int64_t type, Timer timer);
  // The timer source's handler: one tick of the countdown `generation`.
  void tick(std::int64_t type, std::uint64_t generation);
  // With mutex_ held: stops the slot's timer and starts a new generation.
  void retireLocked(Slot& slot);
  void postTickLocked(std::int64_t type, const std::string& leftTime);
  void invalidateLocked(std::int64_t type);

  mutable std::mutex mutex_;
  std::array<Slot, 4> slots_;
};

}  // namespace sdk
