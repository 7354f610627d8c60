#include "platform/foundation/notification_center.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace platform {

namespace {

struct Observer {
  std::string name;  // empty: every notification
  const void* owner = nullptr;
  NotificationCenter::Handler handler;
  std::atomic<bool> removed{false};
};

// Shared with the tokens, so a token that outlives its centre is harmless.
struct ObserverList {
  std::mutex mutex;
  std::vector<std::shared_ptr<Observer>> observers;  // registration order

  void add(const std::shared_ptr<Observer>& observer) {
    std::lock_guard lock(mutex);
    observers.push_back(observer);
  }

  // Removes the observers `match` selects; their handlers die outside the
  // lock (a handler may hold a token of this centre).
  template <typename Match>
  void removeIf(Match match) {
    std::vector<std::shared_ptr<Observer>> dropped;
    std::lock_guard lock(mutex);
    auto keep = std::stable_partition(observers.begin(), observers.end(),
                                      [&](const auto& observer) { return !match(*observer); });
    for (auto it = keep; it != observers.end(); ++it) {
      (*it)->removed.store(true);
      dropped.push_back(std::move(*it));
    }
    observers.erase(keep, observers.end());
  }

  std::vector<std::shared_ptr<Observer>> observersFor(const std::string& name) {
    std::lock_guard lock(mutex);
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& observer : observers) {
      if (observer->name.empty() || observer->name == name) snapshot.push_back(observer);
    }
    return snapshot;
  }
};

// Removes its observer when the last copy of the token goes.
struct Registration {
  std::weak_ptr<ObserverList> center;
  std::weak_ptr<Observer> observer;

  ~Registration() {
    auto impl = center.lock();
    auto target = observer.lock();
    if (!impl || !target) return;
    impl->removeIf([&](const Observer& candidate) { return &candidate == target.get(); });
  }
};

}  // namespace

struct NotificationCenter::Impl : ObserverList {};

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
  // Never destroyed: observers may still post while the process exits.
  static NotificationCenter* const center = new NotificationCenter();
  return *center;
}

NotificationCenter::Token NotificationCenter::addObserver(std::string name, Handler handler) {
  auto observer = std::make_shared<Observer>();
  observer->name = std::move(name);
  observer->handler = std::move(handler);
  impl_->add(observer);
  auto registration = std::make_shared<Registration>();
  registration->center = impl_;
  registration->observer = observer;
  return registration;
}

void NotificationCenter::addObserver(const void* owner, std::string name, Handler handler) {
  auto observer = std::make_shared<Observer>();
  observer->name = std::move(name);
  observer->owner = owner;
  observer->handler = std::move(handler);
  impl_->add(observer);
}

void NotificationCenter::removeObserver(const void* owner) {
  if (!owner) return;
  impl_->removeIf([owner](const Observer& observer) { return observer.owner == owner; });
}

void NotificationCenter::removeObserver(const void* owner, const std::string& name) {
  if (!owner) return;
  impl_->removeIf(
      [&](const Observer& observer) { return observer.owner == owner && observer.name == name; });
}

void NotificationCenter::post(const std::string& name, Value object, Dictionary userInfo) {
  post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& notification) {
  for (const auto& observer : impl_->observersFor(notification.name)) {
    if (observer->removed.load()) continue;  // removed by an earlier observer of this post
    observer->handler(notification);
  }
}

}  // namespace platform
