// Another program on the same sandbox, for the two-process sandbox tests:
//
//   sandbox_writer hold DIR     creates a temporary file of each writer (an
//                               atomic file write in Library/Preferences, a
//                               keychain file in Keychain), dates both two
//                               minutes back, prints their paths and "ready",
//                               and holds them until its input ends
//   sandbox_writer start DIR    starts on the sandbox (its start-up sweep), then ends
//   sandbox_writer write DIR N  N rounds of a user-defaults-style file write and
//                               a keychain update; prints "failures F"
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/locked_temporary_file.h"
#include "platform/foundation/sandbox.h"
#include "platform/security/file_item_store.h"
#include "platform/security/private_file.h"

namespace {

namespace fs = std::filesystem;
using platform::Bytes;

constexpr int kAgeSeconds = 120;

bool dateBack(int fd) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const timespec times[2] = {{now.tv_sec - kAgeSeconds, 0}, {now.tv_sec - kAgeSeconds, 0}};
  return ::futimens(fd, times) == 0;
}

int hold(const fs::path& sandbox) {
  const fs::path preferences = sandbox / "Library" / "Preferences";
  const fs::path keychain = sandbox / "Keychain";
  if (!platform::FileManager::createDirectory(preferences, 0700) ||
      !platform::FileManager::createDirectory(keychain, 0700)) {
    return 1;
  }
  std::vector<platform::LockedTemporaryFile> held;
  if (auto file = platform::LockedTemporaryFile::create(
          (preferences / ".com.example.host.plist.tmp-XXXXXX").string())) {
    held.push_back(std::move(*file));
  }
  const Bytes item = platform::toBytes("keychain item");
  if (auto file = platform::security::writeTemporaryFile(keychain / "item", item)) {
    held.push_back(std::move(*file));
  }
  if (held.size() != 2) return 1;
  for (const auto& file : held) {
    if (!dateBack(file.descriptor())) return 1;
    std::printf("%s\n", file.path().c_str());
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char buffer[64];
  while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
  }
  return 0;
}

int start(const fs::path& sandbox) {
  platform::Sandbox::setDirectory(sandbox);
  return platform::Sandbox::directory() == sandbox ? 0 : 1;
}

int write(const fs::path& sandbox, int rounds) {
  const fs::path preferences = sandbox / "Library" / "Preferences";
  if (!platform::FileManager::createDirectory(preferences, 0700)) return 1;
  platform::security::FileItemStore keychain(sandbox / "Keychain");
  const platform::security::GenericPassword item{"com.example.svc", "player"};
  int failures = 0;
  if (keychain.add(item, platform::toBytes("0")) != platform::security::KeychainStatus::Success) {
    ++failures;
  }
  for (int round = 1; round <= rounds; ++round) {
    const Bytes value = platform::toBytes(std::to_string(round));
    if (!platform::FileManager::writeAtomically(preferences / "com.example.host.plist", value)) {
      ++failures;
    }
    if (keychain.update(item, value) != platform::security::KeychainStatus::Success) ++failures;
  }
  std::printf("failures %d\n", failures);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string_view mode = argv[1];
  const fs::path sandbox = argv[2];
  if (mode == "hold") return hold(sandbox);
  if (mode == "start") return start(sandbox);
  if (mode == "write" && argc == 4) return write(sandbox, std::atoi(argv[3]));
  return 2;
}
