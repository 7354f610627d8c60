// The keychain: generic-password items, keyed by service and account, that
// hold bytes.
//
// Items are files in the sandbox's keychain directory (mode 0700), one file of
// mode 0600 per item, named by a SHA-256 of service and account so that no key
// ever becomes a path component. This is a private directory, not hardware-
// backed protection: anyone who can read the user's files can read the items.
//
// Every write goes to a temporary file that is then linked (add) or renamed
// (update) into place, so a failed write leaves the old item as it was.
//
// All members are thread-safe; operations on one Keychain run one at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace platform::security {

// The phone platform's status codes, with the same numbers.
enum class KeychainStatus : std::int32_t {
  Success = 0,
  IOError = -36,                   // the file system failed: the item could not be read or written
  Param = -50,                     // an empty service
  DuplicateItem = -25299,          // add: the item already exists
  ItemNotFound = -25300,           // copy, update, remove: there is no such item
  InteractionNotAllowed = -25308,  // the device is locked (see setLockedForTesting)
  Decode = -26275,                 // the item's file is damaged
};

// "ItemNotFound (-25300)" and so on, for log lines.
std::string statusText(KeychainStatus status);

// When an item may be read. Stored with the item; this store does not model
// a locked device beyond setLockedForTesting().
enum class Accessible : std::uint8_t { AfterFirstUnlock = 0, WhenUnlocked = 1, Always = 2 };

struct GenericPassword {
  std::string service;
  std::string account;
  Accessible accessible = Accessible::AfterFirstUnlock;
};

enum class KeychainOperation { Add, Update, Copy, Remove };

class Keychain {
 public:
  // The app's keychain, in Sandbox::keychainDirectory() (looked up at each
  // call, so it follows the sandbox the program or test sets).
  static Keychain& shared();

  // A keychain kept in `directory` (tests use it to "relaunch" on the same
  // files).
  explicit Keychain(std::filesystem::path directory);

  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // Adds a new item; DuplicateItem when (service, account) already exists.
  KeychainStatus add(const GenericPassword& item, const Bytes& data);
  // Replaces the data (and accessibility) of an existing item;
  // ItemNotFound when there is none. On failure the old item is kept.
  KeychainStatus update(const GenericPassword& item, const Bytes& data);
  // Reads the item's data into *out (left untouched on failure; out may be
  // null to test for the item). ItemNotFound only when there is no item;
  // an item that exists but cannot be read is IOError, a damaged one Decode.
  KeychainStatus copyData(const GenericPassword& item, Bytes* out);
  // Deletes the item; ItemNotFound when there is none.
  KeychainStatus remove(const GenericPassword& item);

  // Where the item's file is (or would be).
  std::filesystem::path itemPath(const GenericPassword& item) const;
  std::filesystem::path directory() const;

  // --- test controls -----------------------------------------------------
  // The next call of `operation` returns `status` without touching the
  // stored items. One pending failure per operation.
  void failNextForTesting(KeychainOperation operation, KeychainStatus status);
  // While locked, every operation returns InteractionNotAllowed.
  void setLockedForTesting(bool locked);
  // Drops pending failures and unlocks.
  void resetForTesting();

 private:
  Keychain() = default;

  // Success when the call may go ahead, else the status to return.
  KeychainStatus admit(KeychainOperation operation, const GenericPassword& item);
  KeychainStatus write(const GenericPassword& item, const Bytes& data, bool replace);

  const std::filesystem::path fixedDirectory_;  // empty: the sandbox's directory
  mutable std::mutex mutex_;
  std::map<KeychainOperation, KeychainStatus> pendingFailures_;
  bool locked_ = false;
};

}  // namespace platform::security
