// Keychain access of the SDK: one generic-password item per key, whose
// service and account are both the key, readable after the first unlock.
// The item's data is the archive of a one-entry dictionary {"DATA": value}.
//
// Used by the session store, the device identity and the purchase history.
// A write either waits for the item to be stored (KeychainWriteTiming::Now,
// the default: the purchase history, whose items must be stored before a
// transaction is finished) or is queued to the I/O queue and returns at once
// (KeychainWriteTiming::Behind: the session store and the device id, so that
// a login does not wait for the disk on the main thread). Reads answer queued
// writes at once, and a write that waits runs after every queued one. Any
// thread may call (the keychain is thread-safe; this class holds no state).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace sdk {

// What reading an item found.
struct KeyChainReadResult {
  enum class Status {
    Found,     // `value` holds the "DATA" entry
    NotFound,  // no item for the key (or an item without data)
    Damaged,   // the item's bytes are not an archive of {"DATA": value}
    Error,     // the keychain could not be read (locked device, I/O error)
  };
  Status status = Status::NotFound;
  std::optional<platform::Value> value;
  int keychainStatus = 0;  // the keychain's own status code of the read

  bool found() const { return status == Status::Found; }
  // A failure other than "not found" or "damaged": the item may hold data
  // that could not be read and must not be overwritten.
  bool isError() const { return status == Status::Error; }
};

// When writeToKeychainWithData stores the item.
enum class KeychainWriteTiming {
  Now,     // before it returns; its answer says whether the item holds the value
  Behind,  // on the I/O queue, later; a failure there is logged and keeps the old item
};

class OrvelsKeyChainManager {
 public:
  static OrvelsKeyChainManager& sharedInstance();

  OrvelsKeyChainManager(const OrvelsKeyChainManager&) = delete;
  OrvelsKeyChainManager& operator=(const OrvelsKeyChainManager&) = delete;

  // The value stored under "DATA" in the item for the key, or nothing (no
  // item, a damaged item, or a read error; the last two are logged).
  std::optional<platform::Value> getKeyChainDataWithKey(std::string_view key) const;

  // The same read, telling "not found", "damaged" and "could not read" apart.
  KeyChainReadResult readKeyChainDataWithKey(std::string_view key) const;

  // Replaces the item for the key with {"DATA": value}. The old item is
  // replaced in one step, so a failed write keeps it. The write is refused
  // (and logged) when the existing item cannot be read: data that could not
  // be read is never overwritten. True when the item now holds the value;
  // with KeychainWriteTiming::Behind, true once the write is queued.
  bool writeToKeychainWithData(const platform::Value& value, std::string_view identifier,
                               KeychainWriteTiming timing = KeychainWriteTiming::Now) const;

 private:
  OrvelsKeyChainManager() = default;
};

}  // namespace sdk
