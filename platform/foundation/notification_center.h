// NSNotificationCenter: observers by name, called synchronously on the
// poster's thread in registration order. Thread-safe. The observer list is
// copied before delivery: an observer added during a post is not called for
// it, one removed during a post is skipped if its turn has not come.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/value.h"

namespace platform {

struct Notification {
  std::string name;
  Value object;  // null when none
  Dictionary userInfo;
};

class NotificationCenter {
 public:
  using Handler = std::function<void(const Notification&)>;
  // Dropping the last copy of the token removes the observer.
  using Token = std::shared_ptr<void>;

  static NotificationCenter& defaultCenter();

  // An empty name observes every notification.
  [[nodiscard]] Token addObserver(std::string name, Handler handler);
  // Observers tied to an owner: removed together by removeObserver(owner).
  void addObserver(const void* owner, std::string name, Handler handler);
  void removeObserver(const void* owner);
  void removeObserver(const void* owner, const std::string& name);

  void post(const std::string& name, Value object = {}, Dictionary userInfo = {});
  void post(const Notification& notification);

  NotificationCenter();
  ~NotificationCenter();
  NotificationCenter(const NotificationCenter&) = delete;
  NotificationCenter& operator=(const NotificationCenter&) = delete;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;  // shared with the tokens
};

}  // namespace platform
