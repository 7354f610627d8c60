#include "platform/security/secret_service_store.h"

#include <cstdint>

namespace platform::security {

namespace {

// Length of the valid UTF-8 sequence at the start of `text`, 0 when it does
// not start with one (overlong forms, surrogates and values past U+10FFFF
// are invalid).
std::size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xbf;  // allowed range of the second byte
  if (lead < 0x80) return 1;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
  }
  return length;
}

}  // namespace

std::string SecretServiceStore::attributeText(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t length = utf8SequenceLength(bytes);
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
  const KeychainStatus status = connection_->clear({{"sandbox", sandboxId_}});
  return status == KeychainStatus::ItemNotFound ? KeychainStatus::Success : status;
}

}  // namespace platform::security
