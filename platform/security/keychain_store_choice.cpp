/*
 * Decides, when a keychain first needs a store, where a sandbox's items live. chooseKeychainStore
 * reads the StoreRecord, connects to the Secret Service only under the Automatic preference, and
 * then does one of three things: keeps a recorded Secret Service choice, moves the file items into
 * a newly found service, or falls back to FileItemStore. Every choice it returns comes with a log
 * line giving the store or the reason.
 */
#include "platform/security/keychain_store_choice.h"

#include <unistd.h>

#include <optional>
#include <string>

#include "platform/foundation/log.h"
#include "platform/security/file_item_store.h"
#include "platform/security/private_file.h"
#include "platform/security/secret_service_connection.h"
#include "platform/security/secret_service_store.h"
#include "platform/security/store_record.h"

namespace platform::security {

namespace {

namespace fs = std::filesystem;

// Its callers write the log line; this only builds the store that answers IOError.
ChosenStore unavailable() {
  return {std::make_unique<UnavailableItemStore>(), KeychainStoreKind::Unavailable};
}

ChosenStore inFiles(const fs::path& directory, const std::string& why) {
  logLine("Keychain: items are kept in private files in " + directory.string() + " (" + why + ")");
  return {std::make_unique<FileItemStore>(directory), KeychainStoreKind::Files};
}

ChosenStore inSecretService(std::unique_ptr<SecretServiceStore> store) {
  logLine("Keychain: items are kept in the Secret Service (default collection)");
  return {std::move(store), KeychainStoreKind::SecretService};
}

// Deletes the files of items that were copied into the service (what a move
// interrupted after its record was written leaves). Damaged files stay.
void removeMovedFiles(const std::vector<FileItemStore::StoredItem>& items,
                      const fs::path& directory) {
  // unlink() results are not checked. The directory is synced only when something was listed.
  for (const auto& stored : items) ::unlink(stored.path.c_str());
  if (!items.empty()) syncDirectory(directory);
}

// Copies every file item into the service under a new sandbox id, records
// the move, then deletes the files. Nothing changes when a step before the
// record fails: the copies are removed again and the files stay in use.
std::unique_ptr<SecretServiceStore> moveToSecretService(
    const fs::path& directory, const std::shared_ptr<SecretServiceConnection>& connection) {
  std::size_t damaged = 0;
  // Damaged files are counted but not copied. One file that cannot be read stops the move before
  // anything reaches the service.
  const auto items = FileItemStore(directory).readAllItems(&damaged);
  if (!items) {
    logLine("Keychain: the item files cannot all be read, so they stay where they are");
    return nullptr;
  }
  const std::string sandboxId = StoreRecord::newSandboxId();
  // An empty id stops the move before any item is put into the service.
  if (sandboxId.empty()) return nullptr;
  auto store = std::make_unique<SecretServiceStore>(connection, sandboxId, directory.string());
  for (const auto& stored : *items) {
    const KeychainStatus status = store->put(stored.item, stored.data);
    if (status != KeychainStatus::Success) {
      store->removeAll();
      logf("Keychain: moving items to the Secret Service failed: %s", statusText(status).c_str());
      return nullptr;
    }
  }
  // The record is written only after every copy has succeeded. Once it exists the sandbox stays on
  // the service even if deleting the files fails, which is why the recorded-choice path below
  // deletes leftovers.
  if (!StoreRecord::writeSecretService(directory, sandboxId)) {
    store->removeAll();
    logLine("Keychain: the keychain directory cannot record the move to the Secret Service");
    return nullptr;
  }
  removeMovedFiles(*items, directory);
  logf("Keychain: moved %zu items from private files to the Secret Service", items->size());
  if (damaged > 0) logf("Keychain: %zu damaged item files were left in place", damaged);
  return store;
}

}  // namespace

ChosenStore chooseKeychainStore(const fs::path& directory, const KeychainSettings& settings) {
  const StoreRecord record = StoreRecord::read(directory);
  // An unreadable record makes the keychain unavailable without ever connecting.
  if (record.state == StoreRecord::State::Unreadable) {
    logLine(
        "Keychain: the record of where this sandbox keeps its items cannot be read; "
        "the keychain is unreadable");
    return unavailable();
  }

  std::shared_ptr<SecretServiceConnection> connection;
  std::string whyNot = "the Secret Service is not looked for";
  // Under FilesOnly no connection is tried, and whyNot keeps its default text for the log line
  // about files.
  if (settings.preference == KeychainStorePreference::Automatic) {
    connection = SecretServiceConnection::connect(settings.secretService, &whyNot);
  }

  // A recorded Secret Service choice never falls back to files. Without a connection every call is
  // IOError, so items are reported unreadable rather than missing.
  if (record.state == StoreRecord::State::SecretService) {
    if (!connection) {
      logLine(
          "Keychain: this sandbox keeps its items in the Secret Service, which cannot be "
          "used now (" +
          whyNot + "); the keychain is unreadable");
      return unavailable();
    }
    // Removes files left by a move interrupted after its record was written. If the directory
    // cannot be listed, the files stay; damaged files stay either way.
    if (const auto leftovers = FileItemStore(directory).readAllItems()) {
      removeMovedFiles(*leftovers, directory);
    }
    return inSecretService(
        std::make_unique<SecretServiceStore>(connection, record.sandboxId, directory.string()));
  }

  // Any other record state with a connection tries the move. A failed move keeps the files in use.
  if (connection) {
    if (auto moved = moveToSecretService(directory, connection)) {
      return inSecretService(std::move(moved));
    }
    // Replaces the connection's reason, so the log line about files names the failed move.
    whyNot = "the items could not be moved to the Secret Service";
  }
  return inFiles(directory, whyNot);
}

}  // namespace platform::security
