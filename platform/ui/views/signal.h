// A small observer list standing in for key-value observing of a property
// (a view's "center", a web view's "title"). Observers are called in the
// order they connected, on the thread that emits (the main thread for views);
// dropping the returned connection disconnects.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {

using Connection = std::shared_ptr<void>;

template <class... Args>
class Signal {
 public:
  using Slot = std::function<void(Args...)>;

  [[nodiscard]] Connection connect(Slot slot) {
    auto holder = std::make_shared<Slot>(std::move(slot));
    slots_.push_back(holder);
    return holder;
  }

  void emit(const Args&... args) {
    auto copy = slots_;
    for (auto& weak : copy) {
      if (auto slot = weak.lock()) (*slot)(args...);
    }
    std::erase_if(slots_, [](const auto& weak) { return weak.expired(); });
  }

  bool hasObservers() const {
    for (const auto& weak : slots_) {
      if (!weak.expired()) return true;
    }
    return false;
  }

 private:
  std::vector<std::weak_ptr<Slot>> slots_;
};

}  // namespace platform::ui
