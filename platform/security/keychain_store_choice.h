// Choosing, and when needed moving to, the store of a sandbox's keychain
// (private to platform/security; keychain.h describes the rules).
#pragma once

#include <filesystem>
#include <memory>

#include "platform/security/item_store.h"
#include "platform/security/keychain.h"

namespace platform::security {

struct ChosenStore {
  std::unique_ptr<ItemStore> store;
  KeychainStoreKind kind = KeychainStoreKind::Files;
};

// Reads the sandbox's record, looks for the Secret Service when the settings
// allow it, moves file items into the service the first time, and logs the
// outcome once. Blocks up to about the detection deadline plus the time to
// move the items.
ChosenStore chooseKeychainStore(const std::filesystem::path& directory,
                                const KeychainSettings& settings);

}  // namespace platform::security
