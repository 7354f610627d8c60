// Values kept under names in the order they were first registered;
// registering a name again replaces its value. Thread-safe: registration
// may come from any thread while others look names up.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

template <class T>
class NamedRegistry {
 public:
  void set(std::string name, T value) {
    std::lock_guard lock(mutex_);
    for (auto& entry : entries_) {
      if (entry.first == name) {
        entry.second = std::move(value);
        return;
      }
    }
    entries_.emplace_back(std::move(name), std::move(value));
  }
  bool contains(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return indexOf(name) < entries_.size();
  }
  std::vector<std::string> names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : entries_) out.push_back(entry.first);
    return out;
  }
  // A copy of the value under `name`; a default value when there is none.
  T find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    const std::size_t i = indexOf(name);
    return i < entries_.size() ? entries_[i].second : T{};
  }

 private:
  std::size_t indexOf(std::string_view name) const {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == name) return i;
    }
    return entries_.size();
  }

  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, T>> entries_;
};

}  // namespace platform
