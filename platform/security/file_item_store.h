// The keychain's file store: items as private files in the keychain
// directory (mode 0700), one file of mode 0600 per item, named by a SHA-256
// of service and account so that no key ever becomes a path component (see
// keychain_item_file.h for the format). This is a private directory, not
// hardware-backed protection: anyone who can read the user's files can read
// the items.
//
// Every write goes to a temporary file that is then linked (add) or renamed
// (update) into place, so a failed write leaves the old item as it was.
// Missing item: ItemNotFound; an item that exists but cannot be read:
// IOError; a damaged one: Decode.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/security/item_store.h"

namespace platform::security {

class FileItemStore final : public ItemStore {
 public:
  explicit FileItemStore(std::filesystem::path directory);

  KeychainStatus add(const GenericPassword& item, const Bytes& data) override;
  KeychainStatus update(const GenericPassword& item, const Bytes& data) override;
  KeychainStatus copyData(const GenericPassword& item, Bytes* out) override;
  KeychainStatus remove(const GenericPassword& item) override;

  // Where the item's file is (or would be).
  std::filesystem::path itemPath(const GenericPassword& item) const;

  // One item as found on disk.
  struct StoredItem {
    GenericPassword item;
    Bytes data;
    std::filesystem::path path;
  };
  // Every readable item in the directory. Damaged item files are skipped
  // (and counted in *damaged); nullopt when the directory or an item file
  // cannot be read. A missing directory holds no items.
  std::optional<std::vector<StoredItem>> readAllItems(std::size_t* damaged = nullptr) const;

 private:
  KeychainStatus write(const GenericPassword& item, const Bytes& data, bool replace);

  const std::filesystem::path directory_;
};

}  // namespace platform::security
