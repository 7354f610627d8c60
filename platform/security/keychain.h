// The keychain: generic-password items, keyed by service and account, that
// hold bytes.
//
// Where the items live is chosen once per sandbox, at the first call:
// - the Secret Service (org.freedesktop.secrets on the session bus, through
//   libsecret) when the session has a usable one: it answers within the
//   detection deadline and its default collection exists and is unlocked;
// - otherwise private files in the sandbox's keychain directory (see
//   file_item_store.h).
// The first time a sandbox finds a usable service, its file items are copied
// there and the files deleted, and the choice is recorded in the keychain
// directory (store_record.h). From then on the sandbox sticks to the
// Secret Service: a launch that cannot use it reports every item as
// unreadable (IOError) instead of starting empty, so nothing is lost. The
// choice is logged once ("Keychain: items are kept in ..."); item data never
// is.
//
// The environment variable SDK_KEYCHAIN_STORE=files keeps the keychain off
// the Secret Service (the test programs set it, so that tests never touch a
// developer's keyring); unset or "auto" allows it.
//
// Every operation runs on the process's serial I/O queue (io_queue.h),
// behind the writes already queued there, and the caller waits for it
// (Secret Service calls end by a deadline). So the calls below are
// synchronous: their status says that the item is written (or read) when
// they return, which is what an item that must be stored before the caller
// goes on (a purchase's receipt) needs, and they see every queued write.
// Writes that may finish later go through KeychainWriteBehind
// (keychain_write_behind.h). All members are thread-safe; operations on one
// Keychain run one at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace platform::security {

// The phone platform's status codes, with the same numbers.
enum class KeychainStatus : std::int32_t {
  Success = 0,
  IOError = -36,                   // the store failed: the item could not be read or written
  Param = -50,                     // an empty service
  DuplicateItem = -25299,          // add: the item already exists
  ItemNotFound = -25300,           // copy, update, remove: there is no such item
  InteractionNotAllowed = -25308,  // locked (setLockedForTesting; a locked collection)
  Decode = -26275,                 // the item's file is damaged
};

// "ItemNotFound (-25300)" and so on, for log lines.
std::string statusText(KeychainStatus status);

// When an item may be read. Kept in an item's file; the Secret Service has
// its own locking (per collection), and the keychain does not model a locked
// device beyond setLockedForTesting().
enum class Accessible : std::uint8_t { AfterFirstUnlock = 0, WhenUnlocked = 1, Always = 2 };

struct GenericPassword {
  std::string service;
  std::string account;
  Accessible accessible = Accessible::AfterFirstUnlock;
};

enum class KeychainOperation { Add, Update, Copy, Remove };

// Which store the keychain may use.
enum class KeychainStorePreference {
  Automatic,  // the Secret Service when usable, else private files
  FilesOnly,  // never looks for the Secret Service
};

// Where the items of a keychain are.
enum class KeychainStoreKind {
  Files,          // private files in the keychain directory
  SecretService,  // the session's Secret Service
  Unavailable,    // the sandbox's record says the Secret Service, which cannot be used
                  // now, or the record cannot be read: every call is IOError
};

const char* storeKindName(KeychainStoreKind kind);

struct SecretServiceSettings {
  // How long finding the service may take before it counts as not usable.
  std::chrono::milliseconds detectionDeadline{500};
  // How long one store, look-up or removal may take before it fails with
  // IOError.
  std::chrono::milliseconds callDeadline{5000};
};

struct KeychainSettings {
  KeychainStorePreference preference = KeychainStorePreference::Automatic;
  SecretServiceSettings secretService;

  // SDK_KEYCHAIN_STORE: "files" (or "file") gives FilesOnly, unset, empty or
  // "auto" Automatic. Any other value is logged and taken as FilesOnly.
  static KeychainSettings fromEnvironment();
};

class ItemStore;

class Keychain {
 public:
  // The app's keychain, in Sandbox::keychainDirectory() (looked up at each
  // call, so it follows the sandbox the program or test sets).
  static Keychain& shared();

  // A keychain kept in `directory` (tests use it to "relaunch" on the same
  // files), with settings from the environment or given.
  explicit Keychain(std::filesystem::path directory);
  Keychain(std::filesystem::path directory, KeychainSettings settings);
  ~Keychain();

  Keychain(const Keychain&) = delete;
  Keychain& operator=(const Keychain&) = delete;

  // Adds a new item; DuplicateItem when (service, account) already exists.
  KeychainStatus add(const GenericPassword& item, const Bytes& data);
  // Replaces the data (and, in files, accessibility) of an existing item;
  // ItemNotFound when there is none. On failure the old item is kept.
  KeychainStatus update(const GenericPassword& item, const Bytes& data);
  // Reads the item's data into *out (left untouched on failure; out may be
  // null to test for the item). ItemNotFound only when there is no item;
  // an item that exists but cannot be read is IOError, a damaged one Decode.
  KeychainStatus copyData(const GenericPassword& item, Bytes* out);
  // Deletes the item; ItemNotFound when there is none.
  KeychainStatus remove(const GenericPassword& item);

  // Where the item's file is (or would be) in the file store.
  std::filesystem::path itemPath(const GenericPassword& item) const;
  std::filesystem::path directory() const;
  // Where the items are; chooses the store when no call has yet.
  KeychainStoreKind storeKind();

  // --- test controls -----------------------------------------------------
  // The next call of `operation` returns `status` without touching the
  // stored items. One pending failure per operation.
  void failNextForTesting(KeychainOperation operation, KeychainStatus status);
  // While locked, every operation returns InteractionNotAllowed.
  void setLockedForTesting(bool locked);
  // Drops pending failures and unlocks.
  void resetForTesting();

 private:
  Keychain();

  // Runs `call` on the store on the I/O queue and waits for it, unless a
  // test control or the parameters give the status first.
  KeychainStatus run(KeychainOperation operation, const GenericPassword& item,
                     const std::function<KeychainStatus(ItemStore&)>& call);
  // Success when the call may go ahead, else the status to return.
  KeychainStatus admit(KeychainOperation operation, const GenericPassword& item);
  // The store for the current directory, chosen at first use. Call with
  // mutex_ held.
  ItemStore& store();

  const std::filesystem::path fixedDirectory_;  // empty: the sandbox's directory
  std::optional<KeychainSettings> settings_;    // empty: from the environment, at first use
  mutable std::mutex mutex_;
  std::map<KeychainOperation, KeychainStatus> pendingFailures_;
  bool locked_ = false;
  std::filesystem::path storeDirectory_;  // the directory the store was chosen for
  std::unique_ptr<ItemStore> store_;
  KeychainStoreKind storeKind_ = KeychainStoreKind::Files;
};

}  // namespace platform::security
