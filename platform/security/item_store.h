// Where the keychain keeps its items (private to platform/security).
//
// A store answers the keychain's four operations with the keychain's status
// codes; the keychain has already checked the parameters and its test
// controls. Stores need not be thread-safe: the keychain calls one at a time.
#pragma once

#include "platform/foundation/value.h"
#include "platform/security/keychain.h"

namespace platform::security {

class ItemStore {
 public:
  virtual ~ItemStore() = default;

  // DuplicateItem when the item exists.
  virtual KeychainStatus add(const GenericPassword& item, const Bytes& data) = 0;
  // ItemNotFound when there is none; on failure the old item is kept.
  virtual KeychainStatus update(const GenericPassword& item, const Bytes& data) = 0;
  // *out is left untouched on failure; out may be null.
  virtual KeychainStatus copyData(const GenericPassword& item, Bytes* out) = 0;
  virtual KeychainStatus remove(const GenericPassword& item) = 0;
};

// The store of a sandbox whose items cannot be reached at all: every
// operation is IOError, and nothing is written anywhere, so that the items
// are found again once their store is back.
class UnavailableItemStore final : public ItemStore {
 public:
  KeychainStatus add(const GenericPassword&, const Bytes&) override {
    return KeychainStatus::IOError;
  }
  KeychainStatus update(const GenericPassword&, const Bytes&) override {
    return KeychainStatus::IOError;
  }
  KeychainStatus copyData(const GenericPassword&, Bytes*) override {
    return KeychainStatus::IOError;
  }
  KeychainStatus remove(const GenericPassword&) override { return KeychainStatus::IOError; }
};

}  // namespace platform::security
