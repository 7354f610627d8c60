#include "platform/security/keychain_write_behind.h"

#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"

namespace platform::security {

KeychainWriteBehind& KeychainWriteBehind::shared() {
  // Lives for the whole process, as the keychain and the queue do: a write
  // may still be asked for while the process exits, and the queue's exit
  // flush runs the last ones.
  static KeychainWriteBehind* const writes =
      new KeychainWriteBehind(Keychain::shared(), IoQueue::shared());
  return *writes;
}

KeychainWriteBehind::KeychainWriteBehind(Keychain& keychain, IoQueue& queue)
    : keychain_(keychain), queue_(queue) {}

KeychainWriteBehind::~KeychainWriteBehind() {
  flush();
}

void KeychainWriteBehind::write(const GenericPassword& item, Bytes data, Write write) {
  Key key{item.service, item.account};
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    sequence = ++nextSequence_;
    pending_[key] = Pending{std::move(data), sequence};
    ++inFlight_;
  }
  queue_.post([this, key = std::move(key), sequence, write = std::move(write)] {
    finished(key, sequence, write(keychain_));
  });
}

void KeychainWriteBehind::finished(const Key& key, std::uint64_t sequence, KeychainStatus status) {
  if (status != KeychainStatus::Success) {
    // Item names and data stay out of the log.
    logLine("Keychain: a queued write failed (" + statusText(status) +
            "); the item keeps its previous data");
  }
  std::lock_guard lock(mutex_);
  --inFlight_;
  // A later write of the same item is still queued: its data stays the answer.
  if (auto it = pending_.find(key); it != pending_.end() && it->second.sequence == sequence) {
    pending_.erase(it);
  }
}

KeychainStatus KeychainWriteBehind::copyData(const GenericPassword& item, Bytes* out) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(Key{item.service, item.account}); it != pending_.end()) {
      if (out) *out = it->second.data;
      return KeychainStatus::Success;
    }
  }
  return keychain_.copyData(item, out);
}

void KeychainWriteBehind::flush() {
  queue_.flush();
}

std::size_t KeychainWriteBehind::pendingWrites() const {
  std::lock_guard lock(mutex_);
  return inFlight_;
}

}  // namespace platform::security
