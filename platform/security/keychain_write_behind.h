// Keychain writes that the caller does not wait for.
//
// A write is handed to the process's serial I/O queue (io_queue.h), where it
// runs in order with every other queued write of keychain items and user
// defaults; the caller goes on at once. Until the write has run, reading the
// item through this object answers the queued data (a write-behind cache),
// so the process reads what it wrote. When the write fails, the failure is
// logged, the item keeps what it held before (the stores replace an item in
// one step), and reads answer that again.
//
// flush() waits for the queued writes; the application flushes the I/O queue
// when it goes to the background or terminates, and the process once more
// while it exits.
//
// Items that must be stored before the caller goes on (the receipts of
// purchases, written before their transaction is finished) do not come here:
// they use the keychain's own calls, which return when the item is written
// (and run after every write queued here).
//
// Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/foundation/value.h"
#include "platform/security/keychain.h"

namespace platform {
class IoQueue;
}

namespace platform::security {

class KeychainWriteBehind {
 public:
  // Runs on the I/O queue and stores the item through the keychain's own
  // calls; answers the keychain's status.
  using Write = std::function<KeychainStatus(Keychain&)>;

  // For Keychain::shared(), on the shared I/O queue.
  static KeychainWriteBehind& shared();

  KeychainWriteBehind(Keychain& keychain, IoQueue& queue);
  // Waits for the writes queued here.
  ~KeychainWriteBehind();
  KeychainWriteBehind(const KeychainWriteBehind&) = delete;
  KeychainWriteBehind& operator=(const KeychainWriteBehind&) = delete;

  // Queues `write`, which is to leave the item holding `data`. Until it has
  // run, copyData() of the item answers `data`.
  void write(const GenericPassword& item, Bytes data, Write write);

  // The data of the item's latest queued write, else the keychain's answer
  // (which comes after every write queued before).
  KeychainStatus copyData(const GenericPassword& item, Bytes* out);

  // Waits until every write queued so far has run.
  void flush();

  // Writes queued and not yet run.
  std::size_t pendingWrites() const;

 private:
  using Key = std::pair<std::string, std::string>;  // service, account
  struct Pending {
    Bytes data;
    std::uint64_t sequence = 0;
  };
  void finished(const Key& key, std::uint64_t sequence, KeychainStatus status);

  Keychain& keychain_;
  IoQueue& queue_;
  mutable std::mutex mutex_;
  std::map<Key, Pending> pending_;  // the latest queued data of each item
  std::uint64_t nextSequence_ = 0;
  std::size_t inFlight_ = 0;
};

}  // namespace platform::security
