/*
 * Front end of the keychain. Each public operation goes through run, which, on the shared I/O
 * queue and under mutex_, lets admit apply the test controls and the empty-service check, then
 * hands the call to the store returned by store(). store() chooses a store at first use and again
 * whenever directory() names a different directory. Settings are taken from the environment only
 * once. The file also turns statuses and store kinds into log text and parses SDK_KEYCHAIN_STORE.
 */
#include "platform/security/keychain.h"

#include <cstdlib>
#include <string_view>

#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/sandbox.h"
#include "platform/security/item_store.h"
#include "platform/security/keychain_item_file.h"
#include "platform/security/keychain_store_choice.h"

namespace platform::security {

// A value outside the enum, reached through a cast, falls past the switch, so that -1 gives
// "Unknown (-1)".
std::string statusText(KeychainStatus status) {
  const auto code = std::to_string(static_cast<std::int32_t>(status));
  switch (status) {
    case KeychainStatus::Success:
      return "Success (" + code + ")";
    case KeychainStatus::IOError:
      return "IOError (" + code + ")";
    case KeychainStatus::Param:
      return "Param (" + code + ")";
    case KeychainStatus::DuplicateItem:
      return "DuplicateItem (" + code + ")";
    case KeychainStatus::ItemNotFound:
      return "ItemNotFound (" + code + ")";
    case KeychainStatus::InteractionNotAllowed:
      return "InteractionNotAllowed (" + code + ")";
    case KeychainStatus::Decode:
      return "Decode (" + code + ")";
  }
  return "Unknown (" + code + ")";
}

const char* storeKindName(KeychainStoreKind kind) {
  switch (kind) {
    case KeychainStoreKind::Files:
      return "files";
    case KeychainStoreKind::SecretService:
      return "secret-service";
    case KeychainStoreKind::Unavailable:
      return "unavailable";
  }
  return "unknown";
}

// The comparison is case-sensitive: "Files" is logged as unknown but still gives FilesOnly. The
// Secret Service deadlines keep their defaults in every case.
KeychainSettings KeychainSettings::fromEnvironment() {
  KeychainSettings settings;
  const char* value = std::getenv("SDK_KEYCHAIN_STORE");
  const std::string_view choice = value ? value : "";
  if (choice.empty() || choice == "auto") return settings;
  if (choice != "files" && choice != "file") {
    logf("Keychain: SDK_KEYCHAIN_STORE=%s is not \"auto\" or \"files\"; using files",
         std::string(choice).c_str());
  }
  settings.preference = KeychainStorePreference::FilesOnly;
  return settings;
}

Keychain& Keychain::shared() {
  // Lives for the whole process: queued writes and work still running while
  // the process exits use it; the I/O queue's exit flush lands its writes.
  static Keychain* const keychain = new Keychain();
  return *keychain;
}

Keychain::Keychain() = default;

Keychain::Keychain(std::filesystem::path directory) : fixedDirectory_(std::move(directory)) {}

Keychain::Keychain(std::filesystem::path directory, KeychainSettings settings)
    : fixedDirectory_(std::move(directory)), settings_(std::move(settings)) {}

Keychain::~Keychain() {
  // Queued work may still use this keychain.
  IoQueue::shared().flush();
}

std::filesystem::path Keychain::directory() const {
  // An empty fixedDirectory_ marks the shared keychain, whose directory is asked of Sandbox on
  // every call.
  return fixedDirectory_.empty() ? Sandbox::keychainDirectory() : fixedDirectory_;
}

std::filesystem::path Keychain::itemPath(const GenericPassword& item) const {
  return directory() / itemFileName(item);
}

// Keeps the store while the directory stays the same. When a test points the sandbox elsewhere,
// the next call drops the old store and chooses again for the new directory. settings_ is filled
// only once, so later changes to the environment are not seen.
ItemStore& Keychain::store() {
  const std::filesystem::path dir = directory();
  if (!store_ || dir != storeDirectory_) {
    if (!settings_) settings_ = KeychainSettings::fromEnvironment();
    store_.reset();  // a Secret Service connection ends before the next begins
    ChosenStore chosen = chooseKeychainStore(dir, *settings_);
    store_ = std::move(chosen.store);
    storeKind_ = chosen.kind;
    storeDirectory_ = dir;
  }
  return *store_;
}

// Runs on the I/O queue like the operations, so asking the kind may itself choose the store,
// including moving file items. The Files default is replaced inside the lambda before runAndWait
// returns.
KeychainStoreKind Keychain::storeKind() {
  KeychainStoreKind kind = KeychainStoreKind::Files;
  IoQueue::shared().runAndWait([&] {
    std::lock_guard lock(mutex_);
    store();
    kind = storeKind_;
  });
  return kind;
}

// The map holds one status per operation, so a second call for the same operation replaces the
// first.
void Keychain::failNextForTesting(KeychainOperation operation, KeychainStatus status) {
  std::lock_guard lock(mutex_);
  pendingFailures_[operation] = status;
}

void Keychain::setLockedForTesting(bool locked) {
  std::lock_guard lock(mutex_);
  locked_ = locked;
}

void Keychain::resetForTesting() {
  std::lock_guard lock(mutex_);
  pendingFailures_.clear();
  locked_ = false;
}

// Order matters. A pending failure is consumed first, even while locked or with an empty service.
// After that, lock gives InteractionNotAllowed, and only then does an empty service give Param.
// For example, failNext(Add, IOError) while locked makes the next add IOError and the one after
// InteractionNotAllowed.
KeychainStatus Keychain::admit(KeychainOperation operation, const GenericPassword& item) {
  if (const auto pending = pendingFailures_.find(operation); pending != pendingFailures_.end()) {
    const KeychainStatus status = pending->second;
    pendingFailures_.erase(pending);
    return status;
  }
  if (locked_) return KeychainStatus::InteractionNotAllowed;
  if (item.service.empty()) return KeychainStatus::Param;
  return KeychainStatus::Success;
}

KeychainStatus Keychain::run(KeychainOperation operation, const GenericPassword& item,
                             const std::function<KeychainStatus(ItemStore&)>& call) {
  KeychainStatus status = KeychainStatus::IOError;
  // On the I/O queue, behind every write queued before: a caller reads what
  // was queued, and the Secret Service sees one call at a time.
  IoQueue::shared().runAndWait([&] {
    std::lock_guard lock(mutex_);
    status = admit(operation, item);
    // store() is reached only after admission, so a refused call never triggers choosing or moving
    // a store.
    if (status == KeychainStatus::Success) status = call(store());
  });
  return status;
}

KeychainStatus Keychain::add(const GenericPassword& item, const Bytes& data) {
  // The lambdas capture item, data and out by reference; that holds because run waits until the
  // queued work has finished.
  return run(KeychainOperation::Add, item, [&](ItemStore& s) { return s.add(item, data); });
}

KeychainStatus Keychain::update(const GenericPassword& item, const Bytes& data) {
  return run(KeychainOperation::Update, item, [&](ItemStore& s) { return s.update(item, data); });
}

KeychainStatus Keychain::copyData(const GenericPassword& item, Bytes* out) {
  return run(KeychainOperation::Copy, item, [&](ItemStore& s) { return s.copyData(item, out); });
}

KeychainStatus Keychain::remove(const GenericPassword& item) {
  return run(KeychainOperation::Remove, item, [&](ItemStore& s) { return s.remove(item); });
}

}  // namespace platform::security
