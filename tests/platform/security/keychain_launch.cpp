// A launch of an app that uses the keychain, for tests that need a session
// other than their own (no session bus, for example):
//
//   keychain_launch DIRECTORY auto|files STEP...
//
// opens the keychain kept in DIRECTORY, allowed (auto) or not (files) to use
// the Secret Service, and prints one line per step:
//   kind              the store kind ("files", "secret-service", "unavailable")
//   add:KEY=VALUE     the status code of add (KEY is service and account)
//   update:KEY=VALUE  the status code of update
//   copy:KEY          the status code, then " VALUE" on success
//   remove:KEY        the status code of remove
#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/security/keychain.h"

namespace {

using platform::security::GenericPassword;
using platform::security::Keychain;
using platform::security::KeychainStatus;

GenericPassword itemFor(std::string_view key) {
  return GenericPassword{std::string(key), std::string(key)};
}

std::string runStep(Keychain& keychain, std::string_view step) {
  const auto colon = step.find(':');
  const std::string_view verb = step.substr(0, colon);
  if (verb == "kind") return platform::security::storeKindName(keychain.storeKind());
  if (colon == std::string_view::npos) return "bad step";
  const std::string_view argument = step.substr(colon + 1);
  const auto equals = argument.find('=');
  const std::string_view key = argument.substr(0, equals);
  const std::string_view value =
      equals == std::string_view::npos ? std::string_view() : argument.substr(equals + 1);
  KeychainStatus status = KeychainStatus::Param;
  platform::Bytes out;
  if (verb == "add") {
    status = keychain.add(itemFor(key), platform::toBytes(std::string(value)));
  } else if (verb == "update") {
    status = keychain.update(itemFor(key), platform::toBytes(std::string(value)));
  } else if (verb == "copy") {
    status = keychain.copyData(itemFor(key), &out);
  } else if (verb == "remove") {
    status = keychain.remove(itemFor(key));
  } else {
    return "bad step";
  }
  std::string line = std::to_string(static_cast<int>(status));
  if (verb == "copy" && status == KeychainStatus::Success) {
    line += " " + std::string(out.begin(), out.end());
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIRECTORY auto|files STEP...\n", argv[0]);
    return 2;
  }
  platform::security::KeychainSettings settings;
  if (std::string_view(argv[2]) == "files") {
    settings.preference = platform::security::KeychainStorePreference::FilesOnly;
  }
  // Generous deadlines: tests run this on loaded machines and under
  // sanitizers, and a missing bus fails at once anyway.
  settings.secretService.detectionDeadline = std::chrono::seconds(20);
  settings.secretService.callDeadline = std::chrono::seconds(20);
  Keychain keychain(argv[1], settings);
  for (int i = 3; i < argc; ++i) std::printf("%s\n", runStep(keychain, argv[i]).c_str());
  return 0;
}
