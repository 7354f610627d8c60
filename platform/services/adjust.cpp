/*
 * Keeps one process-wide state for the recording client behind a mutex, plus a serial queue for
 * callbacks. appDidLaunch() marks the client started and keeps the environment and a weak
 * delegate. trackEvent() logs every call; if the client is started and the delegate still lives,
 * it posts the scripted success or failure to the delegate on the queue. setEventOutcome() decides
 * what later tracked events report, and the other controls read or reset the same state.
 */
#include "platform/services/adjust.h"

#include <mutex>

#include "platform/app/tracking_manager.h"
#include "platform/foundation/dispatch.h"
#include "platform/services/call_log.h"

namespace platform::services {
namespace {

constexpr const char* kClient = "Adjust";

// The fields are guarded by mutex. The queue is serial, so delegate callbacks arrive in the order
// they were posted.
struct AdjustState {
  std::mutex mutex;
  bool started = false;
  std::string environment;
  std::weak_ptr<AdjustDelegate> delegate;
  bool eventSucceeds = true;
  std::string eventMessage = "Event tracked";
  std::shared_ptr<DispatchQueue> queue = DispatchQueue::makeSerial("services.adjust");
};

AdjustState& state() {
  // Allocated on the heap and never deleted, so no destructor runs at exit while queued tasks or
  // other threads may still use it.
  static AdjustState* s = new AdjustState();  // lives for the whole process
  return *s;
}

}  // namespace

void Adjust::appDidLaunch(const AdjustConfig& config) {
  auto& s = state();
  // An empty token is logged with a note and leaves the earlier state untouched, including an
  // earlier successful start.
  const bool valid = !config.appToken().empty();
  CallLog::shared().record(
      kClient, "appDidLaunch",
      Dictionary{{"appToken", config.appToken()}, {"environment", config.environment()}},
      valid ? "" : "empty app token: not started");
  if (!valid) return;
  std::lock_guard lock(s.mutex);
  s.started = true;
  s.environment = config.environment();
  s.delegate = config.delegate();
}

void Adjust::trackEvent(const AdjustEvent& event) {
  auto& s = state();
  Dictionary args{{"eventToken", event.eventToken()},
                  {"callbackParameters", event.callbackParameters()}};
  if (event.revenue()) {
    args.set("revenue", *event.revenue());
    args.set("currency", event.currency());
  }
  std::shared_ptr<AdjustDelegate> delegate;
  bool succeeds = true;
  std::string message;
  bool started = false;
  {
    std::lock_guard lock(s.mutex);
    started = s.started;
    delegate = s.delegate.lock();
    succeeds = s.eventSucceeds;
    message = s.eventMessage;
  }
  CallLog::shared().record(kClient, "trackEvent", std::move(args), started ? "" : "not started");
  // Unstarted calls are logged but get no callback. If the delegate was released after
  // appDidLaunch(), the outcome is dropped without notice.
  if (!started || !delegate) return;
  AdjustEventOutcome outcome{event.eventToken(), message};
  // The outcome chosen at call time is captured, so a later setEventOutcome() does not change
  // events already posted.
  s.queue->async([delegate, outcome, succeeds] {
    if (succeeds) {
      delegate->adjustEventTrackingSucceeded(outcome);
    } else {
      delegate->adjustEventTrackingFailed(outcome);
    }
  });
}

void Adjust::requestTrackingAuthorization(std::function<void(unsigned long status)> completion) {
  CallLog::shared().record(kClient, "requestTrackingAuthorization");
  // The status is read when the task runs on the queue, not at call time. A null completion is
  // allowed and simply skipped.
  state().queue->async([completion = std::move(completion)] {
    const auto status = TrackingManager::shared().trackingAuthorizationStatus();
    if (completion) completion(static_cast<unsigned long>(status));
  });
}

bool Adjust::isStarted() {
  std::lock_guard lock(state().mutex);
  return state().started;
}

std::string Adjust::environment() {
  std::lock_guard lock(state().mutex);
  return state().environment;
}

void Adjust::fireAttributionChanged(const AdjustAttribution& attribution) {
  std::shared_ptr<AdjustDelegate> delegate;
  {
    std::lock_guard lock(state().mutex);
    delegate = state().delegate.lock();
  }
  if (!delegate) return;
  state().queue->async(
      [delegate, attribution] { delegate->adjustAttributionChanged(attribution); });
}

void Adjust::setEventOutcome(bool success, std::string message) {
  std::lock_guard lock(state().mutex);
  state().eventSucceeds = success;
  state().eventMessage = std::move(message);
}

// Does not clear the CallLog or drain the queue. Callbacks already posted still run with the
// delegate they captured.
void Adjust::resetForTesting() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.started = false;
  s.environment.clear();
  s.delegate.reset();
  s.eventSucceeds = true;
  s.eventMessage = "Event tracked";
}

}  // namespace platform::services
