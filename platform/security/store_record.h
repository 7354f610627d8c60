// The record of which store a sandbox's keychain uses: the file "store" in
// the keychain directory (mode 0600), written once the sandbox's items have
// moved to the Secret Service:
//
//   store=secret-service
//   sandbox=<32 hex digits: the id that keys this sandbox's items>
//
// No record means the items are private files. A record that exists but
// cannot be read or understood leaves the store unknown, and the keychain
// reports its items as unreadable rather than starting empty.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace platform::security {

struct StoreRecord {
  enum class State { None, SecretService, Unreadable };
  State state = State::None;
  std::string sandboxId;  // with SecretService

  static constexpr const char* kFileName = "store";

  static StoreRecord read(const std::filesystem::path& directory);
  // Writes the record in one step; false (and the old record kept) when
  // that fails.
  static bool writeSecretService(const std::filesystem::path& directory,
                                 const std::string& sandboxId);
  // A new random sandbox id; empty when the system gives no randomness.
  static std::string newSandboxId();
};

}  // namespace platform::security
