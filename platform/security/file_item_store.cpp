/*
 * Keeps each keychain item as its own file in one directory, named by itemFileName and holding the
 * bytes from encodeItemFile. add and update both go through write, which first checks whether the
 * file is there and then puts the new contents in place: add links a fully written temporary file,
 * and update uses replaceFileAtomically. copyData and remove work on the item's path directly.
 * readAllItems walks the directory and decodes every ".item" file for whatever item it holds.
 */
#include "platform/security/file_item_store.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/security/keychain_item_file.h"
#include "platform/security/private_file.h"

namespace platform::security {

namespace fs = std::filesystem;

FileItemStore::FileItemStore(fs::path directory) : directory_(std::move(directory)) {}

fs::path FileItemStore::itemPath(const GenericPassword& item) const {
  return directory_ / itemFileName(item);
}

KeychainStatus FileItemStore::add(const GenericPassword& item, const Bytes& data) {
  return write(item, data, /*replace=*/false);
}

KeychainStatus FileItemStore::update(const GenericPassword& item, const Bytes& data) {
  return write(item, data, /*replace=*/true);
}

// The presence check gives the refusals before anything is written: Unknown is IOError, Present on
// add is DuplicateItem, and Absent on update is ItemNotFound. For example, update on a missing
// item returns ItemNotFound without preparing the directory.
KeychainStatus FileItemStore::write(const GenericPassword& item, const Bytes& data, bool replace) {
  const fs::path path = itemPath(item);
  switch (presenceOf(path)) {
    case Presence::Unknown:
      return KeychainStatus::IOError;
    case Presence::Present:
      if (!replace) return KeychainStatus::DuplicateItem;
      break;
    case Presence::Absent:
      if (replace) return KeychainStatus::ItemNotFound;
      break;
  }
  if (!preparePrivateDirectory(directory_)) return KeychainStatus::IOError;
  if (replace) {
    return replaceFileAtomically(path, encodeItemFile(item, data)) ? KeychainStatus::Success
                                                                   : KeychainStatus::IOError;
  }

  // The data goes to a temporary file first, so only a complete file ever appears under the item's
  // name.
  auto temporary = writeTemporaryFile(path, encodeItemFile(item, data));
  if (!temporary) return KeychainStatus::IOError;
  KeychainStatus status = KeychainStatus::Success;
  // link() refuses to replace an item another process added meanwhile. On a
  // file system without hard links, rename (the item was absent above).
  // The temporary name goes (unlinked while still locked) with `temporary`.
  if (::link(temporary->path().c_str(), path.c_str()) != 0) {
    // EEXIST means the name appeared between the presence check and link(). It gets the same
    // DuplicateItem that the check would have given.
    if (errno == EEXIST) {
      status = KeychainStatus::DuplicateItem;
    } else if ((errno != EPERM && errno != EOPNOTSUPP) || !temporary->renameTo(path)) {
      status = KeychainStatus::IOError;
    }
  }
  // The temporary is dropped before syncDirectory runs, so the sync also covers the removal of its
  // name.
  temporary.reset();
  // A failed add has put nothing new under the item's name, so only success needs the directory
  // synced.
  if (status == KeychainStatus::Success) syncDirectory(directory_);
  return status;
}

// A missing file is ItemNotFound. A file that is there but unreadable is IOError. A file that is
// damaged or holds another item is Decode. *out is assigned only on Success.
KeychainStatus FileItemStore::copyData(const GenericPassword& item, Bytes* out) {
  const FileRead file = readPrivateFile(itemPath(item));
  if (file.presence == Presence::Absent) return KeychainStatus::ItemNotFound;
  if (!file.contents) return KeychainStatus::IOError;
  auto data = decodeItemFile(*file.contents, item);
  if (!data) return KeychainStatus::Decode;
  if (out) *out = std::move(*data);
  return KeychainStatus::Success;
}

KeychainStatus FileItemStore::remove(const GenericPassword& item) {
  // No presence check comes first: ENOENT from unlink() alone makes ItemNotFound, and any other
  // errno makes IOError.
  if (::unlink(itemPath(item).c_str()) != 0) {
    return errno == ENOENT ? KeychainStatus::ItemNotFound : KeychainStatus::IOError;
  }
  syncDirectory(directory_);
  return KeychainStatus::Success;
}

// *damaged is reset to 0 even when the result is nullopt. One unreadable file or a failed step
// through the directory drops every item already read.
std::optional<std::vector<FileItemStore::StoredItem>> FileItemStore::readAllItems(
    std::size_t* damaged) const {
  std::vector<StoredItem> items;
  if (damaged) *damaged = 0;
  std::error_code error;
  if (!fs::exists(directory_, error)) {
    if (error) return std::nullopt;
    return items;
  }
  for (fs::directory_iterator it(directory_, error); !error && it != fs::directory_iterator();
       it.increment(error)) {
    const fs::directory_entry& entry = *it;
    // Other names in the directory are ignored and not counted as damaged.
    if (entry.path().extension() != ".item") continue;
    const FileRead file = readPrivateFile(entry.path());
    if (file.presence == Presence::Absent) continue;  // removed meanwhile
    if (!file.contents) return std::nullopt;
    auto decoded = decodeAnyItemFile(*file.contents);
    // A file whose decoded service and account hash to a different name counts as damaged, so a
    // file stored under the wrong name is never listed as an item.
    if (!decoded || itemFileName(decoded->item) != entry.path().filename()) {
      if (damaged) ++*damaged;
      continue;
    }
    items.push_back({std::move(decoded->item), std::move(decoded->data), entry.path()});
  }
  // increment(error) ends the loop on failure; that failure is reported here rather than returning
  // a partial list.
  if (error) return std::nullopt;
  return items;
}

}  // namespace platform::security
