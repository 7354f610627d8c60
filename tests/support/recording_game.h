// A game that records every callback it hears, in order, with the calling
// thread; it includes nothing of the SDK but the game's include set.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sdk/include/virnel_init_callback.h"
#include "sdk/include/virnel_login_callback.h"

namespace test_support {

// What the game heard, in order, with the calling thread.
class Heard {
 public:
  void add(std::string what) {
    std::lock_guard lock(mutex_);
    entries_.push_back({std::move(what), std::this_thread::get_id()});
  }
  std::vector<std::string> names() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& entry : entries_) out.push_back(entry.what);
    return out;
  }
  // Entries that start with `prefix`.
  std::size_t count(std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& entry : entries_) n += entry.what.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }
  std::optional<std::thread::id> threadOf(std::string_view prefix) const {
    std::lock_guard lock(mutex_);
    for (const auto& entry : entries_) {
      if (entry.what.rfind(prefix, 0) == 0) return entry.thread;
    }
    return std::nullopt;
  }
  void clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }

 private:
  struct Entry {
    std::string what;
    std::thread::id thread;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
};

// A game that implements the init callback, the required login methods,
// the three-argument login and gameLogoutComplete. It keeps the last user
// id and token it was given.
class RecordingGame : public sdk::VirnelInitCallback,
                      public sdk::VirnelLoginCallback,
                      public sdk::VirnelLoginUidTokenTypeCallback,
                      public sdk::VirnelGameLogoutCompleteCallback {
 public:
  void qgSDKInitDone() override { heard.add("qgSDKInitDone"); }
  void bindUid(const std::string& uid, const std::string&, long long type) override {
    heard.add("bindUid " + uid + " " + std::to_string(type));
  }
  void unBindUid(const std::string& uid, const std::string&, long long type) override {
    heard.add("unBindUid " + uid + " " + std::to_string(type));
  }
  void userLogout() override { heard.add("userLogout"); }
  void loginUid(const std::string& uid, const std::string& userToken, long long type) override {
    {
      std::lock_guard lock(mutex_);
      lastUid_ = uid;
      lastToken_ = userToken;
    }
    heard.add("loginUid " + uid + " type=" + std::to_string(type));
  }
  void gameLogoutComplete() override { heard.add("gameLogoutComplete"); }

  std::string lastUid() const {
    std::lock_guard lock(mutex_);
    return lastUid_;
  }
  std::string lastToken() const {
    std::lock_guard lock(mutex_);
    return lastToken_;
  }

  Heard heard;

 private:
  mutable std::mutex mutex_;
  std::string lastUid_;
  std::string lastToken_;
};

}  // namespace test_support
