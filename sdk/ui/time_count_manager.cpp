/*
 * Runs up to four countdowns, one slot per type, each on a one-second global-queue timer, and
 * announces ticks and ends by notifications posted on the main queue. One mutex guards the slots.
 * Each replacement or end cancels the slot's timer and bumps its generation, so a handler already
 * queued for an old timer sees a different generation and does nothing. The Locked helpers expect
 * the mutex held and a valid type.
 */
#include "sdk/ui/time_count_manager.h"

#include <utility>

#include "platform/foundation/notification_center.h"

namespace sdk {
namespace {

struct SlotNames {
  const char* tick;
  const char* end;
};

// Indexed by type. The tick name carries the remaining time as its object; the end name carries
// nothing.
constexpr std::array<SlotNames, 4> kNames{{
    {"TimeCountResetPasswordIngKey", "TimeCountResetPasswordEndKey"},
    {"TimeCountBindAccountIngKey", "TimeCountBindAccountEndKey"},
    {"TimeCountBindRegisterIngKey", "TimeCountBindRegisterEndKey"},
    {"TimeCountRegisterIngKey", "TimeCountRegisterEndKey"},
}};

// Notifications reach observers on the main thread, queued in the order the
// ticks and ends are decided.
void postOnMain(std::string name, platform::Value object = {}) {
  // Posting is queued, not inline, so observers never run while the mutex is held.
  platform::DispatchQueue::main().async([name = std::move(name), object = std::move(object)] {
    platform::NotificationCenter::defaultCenter().post(name, object);
  });
}

}  // namespace

TimeCountManager& TimeCountManager::shareManager() {
  static platform::OnceFlag flag;
  static TimeCountManager* instance = nullptr;
  platform::once(flag, [] { instance = new TimeCountManager(); });  // lives for the process
  return *instance;
}

std::string TimeCountManager::tickNotificationName(std::int64_t type) {
  // A type without a slot gets an empty name and never reads past kNames.
  return isSlotType(type) ? kNames[static_cast<std::size_t>(type)].tick : "";
}

std::string TimeCountManager::endNotificationName(std::int64_t type) {
  return isSlotType(type) ? kNames[static_cast<std::size_t>(type)].end : "";
}

bool TimeCountManager::showCountdownSecond(std::int64_t seconds, std::int64_t type) {
  // A type without a slot would count for ever with nobody told; refuse it.
  if (!isSlotType(type)) return false;
  auto timer = platform::DispatchTimerSource::make(platform::DispatchQueue::global());
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(mutex_);
    Slot& slot = slots_[static_cast<std::size_t>(type)];
    retireLocked(slot);  // a counting slot is replaced silently
    slot.timer = timer;
    // Zero or negative seconds fall back to kDefaultSeconds.
    slot.count = seconds > 0 ? seconds : kDefaultSeconds;
    generation = slot.generation;
  }
  timer->setTimer(0, 1.0);
  timer->setHandler([this, type, generation] { tick(type, generation); });
  timer->resume();
  return true;
}

bool TimeCountManager::timeIsCounting(std::int64_t type) const {
  return timerOf(type) != nullptr;
}

void TimeCountManager::cancelTimeCountWithType(std::int64_t type) {
  invalidateCountdown(type);
}

void TimeCountManager::invalidateCountdown(std::int64_t type) {
  if (!isSlotType(type)) return;
  std::lock_guard lock(mutex_);
  invalidateLocked(type);
}

void TimeCountManager::postTimeCountIngNotification(std::int64_t type,
                                                    const std::string& leftTime) {
  if (!isSlotType(type)) return;
  std::lock_guard lock(mutex_);
  postTickLocked(type, leftTime);
}

TimeCountManager::Timer TimeCountManager::timerOf(std::int64_t type) const {
  if (!isSlotType(type)) return nullptr;
  std::lock_guard lock(mutex_);
  return slots_[static_cast<std::size_t>(type)].timer;
}

void TimeCountManager::setTimerOf(std::int64_t type, Timer timer) {
  std::lock_guard lock(mutex_);
  Slot& slot = slots_[static_cast<std::size_t>(type)];
  // Setting the same timer again is a no-op. A different timer retires the old one, and the bumped
  // generation drops its pending ticks.
  if (slot.timer == timer) return;
  retireLocked(slot);
  slot.timer = std::move(timer);
}

void TimeCountManager::tick(std::int64_t type, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  Slot& slot = slots_[static_cast<std::size_t>(type)];
  if (slot.generation != generation || !slot.timer) return;  // replaced or ended
  // Each tick posts the count before lowering it. With 3 seconds the ticks post "3s", "2s" and
  // "1s"; the count is then 0, so the slot ends and posts its end notification.
  const std::int64_t left = slot.count;
  slot.count = left - 1;
  postTickLocked(type, std::to_string(left) + "s");
  if (slot.count < 1) invalidateLocked(type);
}

void TimeCountManager::retireLocked(Slot& slot) {
  if (slot.timer) slot.timer->cancel();
  slot.timer.reset();
  ++slot.generation;
}

void TimeCountManager::postTickLocked(std::int64_t type, const std::string& leftTime) {
  // A slot with no timer posts no tick, so postTimeCountIngNotification does nothing after a
  // countdown ends.
  if (!slots_[static_cast<std::size_t>(type)].timer) return;
  postOnMain(tickNotificationName(type), platform::Value(leftTime));
}

void TimeCountManager::invalidateLocked(std::int64_t type) {
  Slot& slot = slots_[static_cast<std::size_t>(type)];
  // An idle slot posts nothing here, so cancelling twice announces the end once.
  if (!slot.timer) return;
  retireLocked(slot);
  postOnMain(endNotificationName(type));
}

}  // namespace sdk
