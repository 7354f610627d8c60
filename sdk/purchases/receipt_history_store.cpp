/*
 * Reads and writes the receipt history keychain item. decode unwraps the archive, decrypts its
 * DATA bytes with the settings' history key and parses a JSON array of string-valued dictionaries;
 * encode builds the same form in reverse. read() turns the keychain status and the decode result
 * into one of the four ReadResult outcomes. Damaged bytes are set aside either as a new keychain
 * item or, when the file store itself cannot decode the item, by renaming its file. write() probes
 * the item first and updates or adds only when the probe succeeded or found nothing, so an item
 * that could not be read is never overwritten.
 */
#include "sdk/purchases/receipt_history_store.h"

#include <filesystem>
#include <system_error>

#include "platform/foundation/json.h"
#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/security/keychain.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/session/data_cipher.h"

namespace sdk {

namespace {

namespace fs = std::filesystem;
using platform::security::GenericPassword;
using platform::security::Keychain;
using platform::security::KeychainStatus;

// The single key of the archived dictionary; decode and encode both rely on it, so they must
// agree.
constexpr const char* kDataKey = "DATA";
// How many set-aside names are tried before giving up.
constexpr int kMaxAsideNames = 1000;

// The name fills both identifying fields, so aside items made by keepBytesAside differ from the
// history item only by name.
GenericPassword itemNamed(const std::string& name) {
  return GenericPassword{name, name, platform::security::Accessible::AfterFirstUnlock};
}

GenericPassword historyItem() {
  return itemNamed(ReceiptHistoryStore::kItemKey);
}

// For example, asideSuffix(3) gives ".damaged-3", which is appended to kItemKey or to the item's
// file path.
std::string asideSuffix(int n) {
  return ".damaged-" + std::to_string(n);
}

std::string statusName(KeychainStatus status) {
  return platform::security::statusText(status);
}

// One entry of the JSON array as a record: a dictionary whose values are all
// texts.
std::optional<platform::Dictionary> recordOf(const platform::Value& entry) {
  // A non-dictionary entry, or a dictionary with any non-string value, rejects the whole entry; an
  // empty dictionary passes as an empty record.
  const platform::Dictionary* dic = entry.asDictionary();
  if (dic == nullptr) return std::nullopt;
  for (const auto& [key, value] : *dic) {
    if (!value.isString()) return std::nullopt;
  }
  return *dic;
}

// Keeps the raw bytes of a damaged item under the first free aside name.
std::optional<std::string> keepBytesAside(const platform::Bytes& raw) {
  Keychain& keychain = Keychain::shared();
  // Names are tried from .damaged-1 upward. DuplicateItem means the name is taken, so the next one
  // is tried; any other status stops the search at once. If all kMaxAsideNames names are taken, it
  // returns nullopt without logging.
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    const std::string name = ReceiptHistoryStore::kItemKey + asideSuffix(n);
    const KeychainStatus status = keychain.add(itemNamed(name), raw);
    if (status == KeychainStatus::Success) return name;
    if (status != KeychainStatus::DuplicateItem) {
      platform::logf("The damaged receipt history could not be kept as %s: %s", name.c_str(),
                     statusName(status).c_str());
      return std::nullopt;
    }
  }
  return std::nullopt;
}

// Renames the item's file when the file store cannot decode it (its bytes
// cannot be read through the keychain, so the file itself is kept).
std::optional<std::string> renameDamagedFile() {
  Keychain& keychain = Keychain::shared();
  // Only the file-backed store has a file to rename; with any other store a Decode status leaves
  // nothing to set aside, and read() reports Unreadable.
  if (keychain.storeKind() != platform::security::KeychainStoreKind::Files) return std::nullopt;
  const fs::path file = keychain.itemPath(historyItem());
  for (int n = 1; n <= kMaxAsideNames; ++n) {
    fs::path target = file;
    target += asideSuffix(n);
    std::error_code error;
    // A target that exists, or whose existence cannot be checked, is skipped, so an earlier aside
    // file is never replaced.
    if (fs::exists(target, error) || error) continue;
    // A rename failure ends the search rather than trying the next number; on success only the new
    // file name is returned.
    fs::rename(file, target, error);
    if (!error) return target.filename().string();
    platform::logf("The damaged receipt history file could not be renamed: %s",
                   error.message().c_str());
    return std::nullopt;
  }
  return std::nullopt;
}

// An Unreadable result carries no records and an empty asideName.
ReceiptHistoryStore::ReadResult unreadable() {
  ReceiptHistoryStore::ReadResult result;
  result.status = ReceiptHistoryStore::ReadResult::Status::Unreadable;
  return result;
}

}  // namespace

// Each stage stops at its first failure, leaving records empty and setting damage; only the entry
// loop can return both records and damage.
ReceiptHistoryStore::Decoded ReceiptHistoryStore::decode(const platform::Bytes& itemData) {
  Decoded decoded;
  const std::optional<platform::Value> archived = platform::archive::unarchive(itemData);
  // A failed unarchive and a missing DATA key both fall into this first damage case.
  const platform::Value* data = archived ? archived->get(kDataKey) : nullptr;
  if (data == nullptr) {
    decoded.damage = "the item is not an archive of {\"DATA\": value}";
    return decoded;
  }
  if (!data->isBytes()) {
    decoded.damage = "the item's data is not bytes";
    return decoded;
  }
  const std::optional<platform::Bytes> plain =
      DES128DecryptWithKey(*data->asBytes(), SdkSettings::shared().historyDesKey());
  if (!plain) {
    platform::logLine("Historical transaction decryption failure");
    decoded.damage = "the data does not decrypt";
    return decoded;
  }
  const platform::json::ParseResult parsed = platform::json::parse(*plain);
  const platform::Array* entries = parsed.value ? parsed.value->asArray() : nullptr;
  if (entries == nullptr) {
    decoded.damage = "the decrypted data is not a JSON array";
    return decoded;
  }
  // A bad entry is skipped, not fatal: an array of three entries whose second holds a number gives
  // two records with damage set. damage keeps only the last message.
  for (const platform::Value& entry : *entries) {
    if (auto record = recordOf(entry)) {
      decoded.records.push_back(std::move(*record));
    } else {
      decoded.damage = "an entry is not a dictionary of texts";
    }
  }
  return decoded;
}

// Each record becomes one array element. A failed JSON write or encryption returns nullopt, and
// write() then writes nothing.
std::optional<platform::Bytes> ReceiptHistoryStore::encode(const ReceiptRecords& records) {
  platform::Array entries(records.begin(), records.end());
  const std::optional<std::string> json =
      platform::json::write(platform::Value(std::move(entries)));
  if (!json) return std::nullopt;
  std::optional<platform::Bytes> cipher =
      DES128EncryptWithKey(platform::toBytes(*json), SdkSettings::shared().historyDesKey());
  if (!cipher) return std::nullopt;
  platform::Dictionary wrapper;
  wrapper.set(kDataKey, std::move(*cipher));
  return platform::archive::archivedData(platform::Value(std::move(wrapper)));
}

ReceiptHistoryStore::ReadResult ReceiptHistoryStore::read() const {
  Keychain& keychain = Keychain::shared();
  platform::Bytes raw;
  const KeychainStatus status = keychain.copyData(historyItem(), &raw);
  ReadResult result;

  // No item yields the default result: Absent with no records.
  if (status == KeychainStatus::ItemNotFound) return result;
  // Decode is the keychain's own failure to decode the stored item, which is separate from
  // decode() finding damage below. Here the item's file is renamed instead of its bytes being
  // copied, and no records are salvaged.
  if (status == KeychainStatus::Decode) {
    std::optional<std::string> aside = renameDamagedFile();
    if (!aside) return unreadable();
    platform::logf("The receipt history item is damaged (%s): kept as %s, the history starts empty",
                   statusName(status).c_str(), aside->c_str());
    result.status = ReadResult::Status::MovedAside;
    result.asideName = std::move(*aside);
    return result;
  }
  // Any other keychain failure leaves the item untouched and reports Unreadable, so the caller
  // does not write over it.
  if (status != KeychainStatus::Success) {
    platform::logf("The receipt history could not be read (%s): left as it is, read again later",
                   statusName(status).c_str());
    return unreadable();
  }

  Decoded decoded = decode(raw);
  result.records = std::move(decoded.records);
  if (decoded.damage.empty()) {
    result.status = ReadResult::Status::Loaded;
    return result;
  }
  // The bytes are copied aside before the original is removed. A failed copy keeps the original
  // and returns a fresh Unreadable result, so the salvaged records are not handed back.
  std::optional<std::string> aside = keepBytesAside(raw);
  if (!aside) return unreadable();
  const KeychainStatus removed = keychain.remove(historyItem());
  // A failed removal is only logged and the result stays MovedAside; the next write's probe then
  // decides whether the item is replaced.
  if (removed != KeychainStatus::Success && removed != KeychainStatus::ItemNotFound) {
    platform::logf("The damaged receipt history stays in place until the next write: %s",
                   statusName(removed).c_str());
  }
  platform::logf("The receipt history item is damaged (%s): kept as %s, %zu record(s) salvaged",
                 decoded.damage.c_str(), aside->c_str(), result.records.size());
  result.status = ReadResult::Status::MovedAside;
  result.asideName = std::move(*aside);
  return result;
}

bool ReceiptHistoryStore::write(const ReceiptRecords& records) const {
  const std::optional<platform::Bytes> data = encode(records);
  if (!data) {
    platform::logLine("The receipt history could not be encoded: not written");
    return false;
  }
  Keychain& keychain = Keychain::shared();
  const GenericPassword item = historyItem();
  // The item is probed with no output buffer; only the returned status is used to choose between
  // update and add.
  KeychainStatus status = keychain.copyData(item, nullptr);
  if (status == KeychainStatus::Success) {
    status = keychain.update(item, *data);
    // If the item vanished between the probe and the update, it is added instead.
    if (status == KeychainStatus::ItemNotFound) status = keychain.add(item, *data);
  } else if (status == KeychainStatus::ItemNotFound) {
    status = keychain.add(item, *data);
    // If the item appeared between the probe and the add, it is updated instead.
    if (status == KeychainStatus::DuplicateItem) status = keychain.update(item, *data);
  } else {
    // Unreadable or damaged since it was read: whatever it holds is kept.
    platform::logf("The receipt history item could not be read (%s): not overwritten",
                   statusName(status).c_str());
    return false;
  }
  if (status != KeychainStatus::Success) {
    platform::logf("The receipt history could not be written: %s", statusName(status).c_str());
    return false;
  }
  return true;
}

}  // namespace sdk
