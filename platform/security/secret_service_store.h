// The keychain's Secret Service store: one sandbox's items in the default
// collection of the session's Secret Service.
//
// Each item carries the attributes "service", "account" and "sandbox" (the
// sandbox's id, kept in its store record), so two sandboxes never see each
// other's items. Service and account are bytes; they become attribute text
// (which must be UTF-8 without NUL) by escaping '%', NUL and every byte that
// is not part of valid UTF-8 as "%XX", so distinct keys stay distinct and
// readable keys stay readable. The accessibility is not stored: the service
// locks and unlocks the collection as a whole.
//
// add and update check for the item first: within the process the keychain
// runs one call at a time; two processes adding the same item at once may
// both succeed (the later value wins).
#pragma once

#include <memory>
#include <string>

#include "platform/security/item_store.h"
#include "platform/security/secret_service_connection.h"

namespace platform::security {

class SecretServiceStore final : public ItemStore {
 public:
  // `sandboxId` keys the items; `sandboxName` (the keychain directory) only
  // goes into the items' labels, for people looking at their keyring.
  SecretServiceStore(std::shared_ptr<SecretServiceConnection> connection, std::string sandboxId,
                     std::string sandboxName);

  KeychainStatus add(const GenericPassword& item, const Bytes& data) override;
  KeychainStatus update(const GenericPassword& item, const Bytes& data) override;
  KeychainStatus copyData(const GenericPassword& item, Bytes* out) override;
  KeychainStatus remove(const GenericPassword& item) override;

  // Stores the item whether or not it exists (moving items in).
  KeychainStatus put(const GenericPassword& item, const Bytes& data);
  // Deletes every item of this sandbox (undoing a move that failed half-way).
  KeychainStatus removeAll();

  // The attribute text for a service or account.
  static std::string attributeText(std::string_view bytes);

 private:
  SecretServiceConnection::Attributes attributesOf(const GenericPassword& item) const;
  std::string labelOf(const GenericPassword& item) const;

  std::shared_ptr<SecretServiceConnection> connection_;
  std::string sandboxId_;
  std::string sandboxName_;
};

}  // namespace platform::security
