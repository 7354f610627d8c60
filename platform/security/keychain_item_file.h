// The on-disk form of one keychain item (private to platform/security).
//
// File name: hex SHA-256 of the length-prefixed service and account, plus
// ".item". Contents, integers little-endian:
//   "VKCI", version (1 byte, 1), accessibility (1 byte),
//   service length (4), account length (4), data length (8),
//   service, account, data,
//   FNV-1a 64 of everything before it (8).
// Service and account are stored so that a file is only ever read as the
// item it was written for.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/value.h"
#include "platform/security/keychain.h"

namespace platform::security {

std::string itemFileName(const GenericPassword& item);

Bytes encodeItemFile(const GenericPassword& item, const Bytes& data);

// The item's data; empty when the file is damaged (bad magic or version,
// lengths that do not add up, checksum mismatch) or holds another item.
std::optional<Bytes> decodeItemFile(const Bytes& file, const GenericPassword& item);

// The item (service, account, accessibility) and data a file holds, whatever
// item it was written for; empty when the file is damaged.
struct DecodedItemFile {
  GenericPassword item;
  Bytes data;
};
std::optional<DecodedItemFile> decodeAnyItemFile(const Bytes& file);

}  // namespace platform::security
