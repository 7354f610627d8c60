/*
 * Simulates the user-notification centre. Authorisation requests are recorded and answered on the
 * centre's serial queue after the script's delay, and that answer stores the status that settings
 * requests report. Notifications and responses are handed to the delegate from the main queue. The
 * delegate is held weakly and locked into a shared pointer for each call, so the centre never
 * keeps it alive, and a call is dropped once it is gone.
 */
#include "platform/app/user_notification_center.h"

#include <mutex>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"

namespace platform {

struct UserNotificationCenter::Impl {
  mutable std::mutex mutex;
  // Held weakly: when its owner releases it, presentations and responses are silently skipped.
  std::weak_ptr<UserNotificationCenterDelegate> delegate;
  NotificationAuthorizationScript script;
  std::vector<unsigned> requestedOptions;
  int settingsRequests = 0;
  int authorizationStatus = 0;  // 0 not determined, 1 denied, 2 authorised
  std::shared_ptr<DispatchQueue> queue = DispatchQueue::makeSerial("platform.usernotifications");
};

UserNotificationCenter& UserNotificationCenter::current() {
  static UserNotificationCenter* center = new UserNotificationCenter();  // whole process
  return *center;
}

UserNotificationCenter::UserNotificationCenter() : impl_(std::make_unique<Impl>()) {}

void UserNotificationCenter::setDelegate(std::weak_ptr<UserNotificationCenterDelegate> delegate) {
  std::lock_guard lock(impl_->mutex);
  impl_->delegate = std::move(delegate);
}

std::shared_ptr<UserNotificationCenterDelegate> UserNotificationCenter::delegate() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->delegate.lock();
}

void UserNotificationCenter::requestAuthorization(unsigned options,
                                                  AuthorizationCompletion completion) {
  NotificationAuthorizationScript script;
  {
    std::lock_guard lock(impl_->mutex);
    // Every call is recorded in order, duplicates included.
    impl_->requestedOptions.push_back(options);
    script = impl_->script;
  }
  logf("UserNotificationCenter: requestAuthorization options=%u", options);
  // The captured `this` stays valid because current() never deletes the centre.
  impl_->queue->after(script.delay, [this, script, completion = std::move(completion)] {
    const bool granted = script.answer == NotificationAuthorizationScript::Answer::Granted;
    {
      std::lock_guard lock(impl_->mutex);
      // An Error answer is not Granted, so it stores 1 (denied) and the completion gets false
      // together with the error. A plain denial gives false with no error.
      impl_->authorizationStatus = granted ? 2 : 1;
    }
    std::optional<AppError> error;
    if (script.answer == NotificationAuthorizationScript::Answer::Error) error = script.error;
    if (completion) completion(granted, error);
  });
}

void UserNotificationCenter::getNotificationSettings(
    std::function<void(const Dictionary& settings)> completion) {
  int status = 0;
  {
    std::lock_guard lock(impl_->mutex);
    ++impl_->settingsRequests;
    // The status is read at the call, not when the block runs. A request made just after
    // requestAuthorization with a delay of 0.1 therefore reports 0 while that answer is pending.
    status = impl_->authorizationStatus;
  }
  impl_->queue->async([status, completion = std::move(completion)] {
    if (completion) completion(Dictionary{{"authorizationStatus", status}});
  });
}

void UserNotificationCenter::setAuthorizationScript(NotificationAuthorizationScript script) {
  std::lock_guard lock(impl_->mutex);
  impl_->script = std::move(script);
}

std::vector<unsigned> UserNotificationCenter::requestedOptions() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requestedOptions;
}

int UserNotificationCenter::settingsRequests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->settingsRequests;
}

void UserNotificationCenter::presentNotification(const Dictionary& payload,
                                                 std::function<void(unsigned options)> presented) {
  DispatchQueue::main().async([this, payload, presented = std::move(presented)] {
    auto d = delegate();
    // With no delegate, `presented` is never called.
    if (!d) return;
    // The wrapper lets the delegate call its completion even when `presented` is empty.
    d->userNotificationCenter(*this, payload, [presented](unsigned options) {
      if (presented) presented(options);
    });
  });
}

void UserNotificationCenter::deliverResponse(const Dictionary& payload,
                                             std::function<void()> done) {
  DispatchQueue::main().async([this, payload, done = std::move(done)] {
    auto d = delegate();
    // With no delegate, `done` is never called.
    if (!d) return;
    d->userNotificationCenter(*this, payload, [done] {
      if (done) done();
    });
  });
}

void UserNotificationCenter::resetForTesting() {
  // Answers already scheduled on the queue are not cancelled and may set the status again after
  // the reset.
  std::lock_guard lock(impl_->mutex);
  impl_->delegate.reset();
  impl_->script = {};
  impl_->requestedOptions.clear();
  impl_->settingsRequests = 0;
  impl_->authorizationStatus = 0;
}

}  // namespace platform
