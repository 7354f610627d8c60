/*
 * Maps each key to one generic-password item and converts between a value and the archived
 * {"DATA": value} bytes that the item holds. Reads go through the write-behind queue's copyData
 * and turn the keychain status and the archive's shape into a KeyChainReadResult. Writes archive
 * the wrapper, then either run storeItem on the calling thread or hand the bytes to the
 * write-behind queue with a closure that runs storeItem later. storeItem probes the existing item
 * first and chooses add or update from that probe.
 */
#include "sdk/core/session/orvels_key_chain_manager.h"

#include <string>

#include "platform/foundation/keyed_archive.h"
#include "platform/foundation/log.h"
#include "platform/security/keychain.h"
#include "platform/security/keychain_write_behind.h"

namespace sdk {

namespace {

using platform::security::GenericPassword;
using platform::security::Keychain;
using platform::security::KeychainStatus;

constexpr const char* kDataKey = "DATA";

GenericPassword itemFor(std::string_view key) {
  return GenericPassword{std::string(key), std::string(key),
                         platform::security::Accessible::AfterFirstUnlock};
}

// Statuses after which the item's data is lost anyway: writing over it is safe.
bool mayOverwrite(KeychainStatus status) {
  // Any other status, for instance a locked device, makes storeItem refuse the write.
  return status == KeychainStatus::Success || status == KeychainStatus::ItemNotFound ||
         status == KeychainStatus::Decode;
}

}  // namespace

OrvelsKeyChainManager& OrvelsKeyChainManager::sharedInstance() {
  // Lives for the whole process, as the keychain does.
  static OrvelsKeyChainManager* const instance = new OrvelsKeyChainManager();
  return *instance;
}

std::optional<platform::Value> OrvelsKeyChainManager::getKeyChainDataWithKey(
    std::string_view key) const {
  KeyChainReadResult result = readKeyChainDataWithKey(key);
  // Moves the value out of the full result and drops the status.
  return std::move(result.value);
}

KeyChainReadResult OrvelsKeyChainManager::readKeyChainDataWithKey(std::string_view key) const {
  KeyChainReadResult result;
  platform::Bytes data;
  const KeychainStatus status =
      platform::security::KeychainWriteBehind::shared().copyData(itemFor(key), &data);
  // keychainStatus keeps the raw code, even though status collapses it into one of four values.
  result.keychainStatus = static_cast<int>(status);
  const std::string name(key);

  // Only Success goes on to decoding; every failing status returns at once with value left empty.
  switch (status) {
    case KeychainStatus::Success:
      break;
    case KeychainStatus::ItemNotFound:
      result.status = KeyChainReadResult::Status::NotFound;
      return result;
    case KeychainStatus::Decode:
      platform::logf("Unarchive of %s failed: %s", name.c_str(),
                     platform::security::statusText(status).c_str());
      result.status = KeyChainReadResult::Status::Damaged;
      return result;
    default:
      platform::logf("Keychain item %s could not be read: %s", name.c_str(),
                     platform::security::statusText(status).c_str());
      result.status = KeyChainReadResult::Status::Error;
      return result;
  }

  // An item with no bytes is reported as absent rather than damaged.
  if (data.empty()) {
    platform::logf("%s在keychain中,没有获取到数据", name.c_str());
    result.status = KeyChainReadResult::Status::NotFound;
    return result;
  }

  // Three shape checks follow, each ending in Damaged: the bytes must unarchive, the result must
  // be a dictionary, and the dictionary must hold a "DATA" entry, of any type.
  std::optional<platform::Value> archived = platform::archive::unarchive(data);
  if (!archived) {
    platform::logf("Unarchive of %s failed: %s", name.c_str(), "the data is not an archive");
    result.status = KeyChainReadResult::Status::Damaged;
    return result;
  }
  const platform::Value* stored = archived->get(kDataKey);
  if (!archived->isDictionary() || stored == nullptr) {
    platform::logf("Unarchive of %s failed: %s", name.c_str(),
                   "the archive holds no \"DATA\" dictionary");
    result.status = KeyChainReadResult::Status::Damaged;
    return result;
  }
  result.status = KeyChainReadResult::Status::Found;
  result.value = *stored;
  return result;
}

namespace {

// Stores `data` as the item, as writeToKeychainWithData describes; logs and
// answers the keychain's status.
KeychainStatus storeItem(Keychain& keychain, const GenericPassword& item,
                         const platform::Bytes& data) {
  // The service name serves as the key in log lines, since itemFor sets service and account to the
  // same key.
  const std::string& name = item.service;
  // An item that exists but cannot be read may hold data nobody has seen:
  // keep it rather than replace it blindly.
  KeychainStatus status = keychain.copyData(item, nullptr);
  // On a refused write the caller receives the probe's status, so a Now write reports false.
  if (!mayOverwrite(status)) {
    platform::logf("Keychain item %s could not be read (%s): not overwritten", name.c_str(),
                   platform::security::statusText(status).c_str());
  } else if (status == KeychainStatus::ItemNotFound) {
    // DuplicateItem means another writer created the item between the probe and the add. Falling
    // back to update still stores this value.
    status = keychain.add(item, data);
    if (status == KeychainStatus::DuplicateItem) status = keychain.update(item, data);
  } else {
    // Replaced in one step: a failed update keeps the old item.
    status = keychain.update(item, data);
    // Covers the item disappearing between the probe and the update.
    if (status == KeychainStatus::ItemNotFound) status = keychain.add(item, data);
  }

  const int code = static_cast<int>(status);
  // A failure is logged twice; the second line records the code of every outcome.
  if (status != KeychainStatus::Success) platform::logf("写入失败???,%d", code);
  platform::logf("写kechain结果：%d", code);
  return status;
}

}  // namespace

bool OrvelsKeyChainManager::writeToKeychainWithData(const platform::Value& value,
                                                    std::string_view identifier,
                                                    KeychainWriteTiming timing) const {
  const GenericPassword item = itemFor(identifier);
  platform::Dictionary wrapper;
  wrapper.set(kDataKey, value);
  platform::Bytes data = platform::archive::archivedData(platform::Value(std::move(wrapper)));

  if (timing == KeychainWriteTiming::Now) {
    return storeItem(Keychain::shared(), item, data) == KeychainStatus::Success;
  }
  // data is moved into the queue call, so the closure captures its own copy. A Behind write
  // answers true whether or not storeItem later succeeds.
  platform::Bytes queued = data;
  platform::security::KeychainWriteBehind::shared().write(
      item, std::move(data), [item, queued = std::move(queued)](Keychain& keychain) {
        return storeItem(keychain, item, queued);
      });
  return true;
}

}  // namespace sdk
