/*
 * Maps one sandbox's generic-password items onto Secret Service items through a shared
 * SecretServiceConnection. Every call builds the same three attributes from the item and the
 * sandbox id, so add, update, put, copyData and remove all address the same item. add and update
 * first ask find() and then store through put().
 */
#include "platform/security/secret_service_store.h"

#include <cstdint>

#include "platform/foundation/utf8.h"

namespace platform::security {

namespace {}  // namespace

// Walks the input one UTF-8 sequence at a time and copies each sequence whole. It writes '%' plus
// two uppercase hex digits instead for a '%', a NUL, or a byte where utf8SequenceLength answers 0.
// For example, the bytes 'a', '%', NUL become "a%25%00".
std::string SecretServiceStore::attributeText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = platform::utf8SequenceLength(bytes);
    if (length == 0 || bytes[0] == '%' || bytes[0] == '\0') {
      const auto b = static_cast<std::uint8_t>(bytes[0]);
      text += '%';
      text += kHex[b >> 4];
      text += kHex[b & 0x0f];
      bytes.remove_prefix(1);
    } else {
      text.append(bytes.substr(0, length));
      bytes.remove_prefix(length);
    }
  }
  return text;
}

SecretServiceStore::SecretServiceStore(std::shared_ptr<SecretServiceConnection> connection,
                                       std::string sandboxId, std::string sandboxName)
    : connection_(std::move(connection)),
      sandboxId_(std::move(sandboxId)),
      sandboxName_(std::move(sandboxName)) {}

SecretServiceConnection::Attributes SecretServiceStore::attributesOf(
    const GenericPassword& item) const {
  return {{"service", attributeText(item.service)},
          {"account", attributeText(item.account)},
          {"sandbox", sandboxId_}};
}

std::string SecretServiceStore::labelOf(const GenericPassword& item) const {
  return "Velmora SDK keychain: " + attributeText(item.service) + " (" +
         attributeText(sandboxName_) + ")";
}

KeychainStatus SecretServiceStore::add(const GenericPassword& item, const Bytes& data) {
  const KeychainStatus found = connection_->find(attributesOf(item));
  // An existing item yields DuplicateItem; any answer other than ItemNotFound, such as a locked
  // collection, passes through unchanged.
  if (found == KeychainStatus::Success) return KeychainStatus::DuplicateItem;
  if (found != KeychainStatus::ItemNotFound) return found;
  return put(item, data);
}

KeychainStatus SecretServiceStore::update(const GenericPassword& item, const Bytes& data) {
  const KeychainStatus found = connection_->find(attributesOf(item));
  if (found != KeychainStatus::Success) return found;
  return put(item, data);
}

KeychainStatus SecretServiceStore::put(const GenericPassword& item, const Bytes& data) {
  return connection_->store(attributesOf(item), labelOf(item), data);
}

KeychainStatus SecretServiceStore::copyData(const GenericPassword& item, Bytes* out) {
  return connection_->lookup(attributesOf(item), out);
}

KeychainStatus SecretServiceStore::remove(const GenericPassword& item) {
  return connection_->clear(attributesOf(item));
}

KeychainStatus SecretServiceStore::removeAll() {
  // Matching on the sandbox attribute alone selects all of this sandbox's items; finding none
  // already counts as Success.
  const KeychainStatus status = connection_->clear({{"sandbox", sandboxId_}});
  return status == KeychainStatus::ItemNotFound ? KeychainStatus::Success : status;
}

}  // namespace platform::security
