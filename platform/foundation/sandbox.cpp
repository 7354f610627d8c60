#include "platform/foundation/sandbox.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string_view>

#include "platform/foundation/file_manager.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct SandboxState {
  std::mutex mutex;
  std::optional<fs::path> chosen;    // setDirectory()
  std::optional<fs::path> argument;  // --sandbox DIR
  std::optional<fs::path> resolved;
};

SandboxState& state() {
  static SandboxState s;
  return s;
}

fs::path defaultDirectory() {
  if (const char* env = std::getenv("SDK_SANDBOX_DIR"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
    return fs::path(xdg) / "velmora-sdk";
  if (const char* home = std::getenv("HOME"); home && *home) {
    return fs::path(home) / ".local" / "share" / "velmora-sdk";
  }
  std::error_code ec;
  return fs::temp_directory_path(ec) / "velmora-sdk";
}

fs::path ensure(const fs::path& dir, unsigned mode = 0755) {
  FileManager::createDirectory(dir, mode);
  return dir;
}

}  // namespace

fs::path Sandbox::directory() {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  if (!s.resolved) {
    if (s.chosen) {
      s.resolved = s.chosen;
    } else if (s.argument) {
      s.resolved = s.argument;
    } else {
      s.resolved = defaultDirectory();
    }
  }
  return ensure(*s.resolved);
}

void Sandbox::setDirectory(const fs::path& dir) {
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.chosen = dir;
  s.resolved = dir;
}

void Sandbox::configureFromArguments(int& argc, char** argv) {
  if (argc < 1 || !argv) return;
  std::optional<fs::path> found;
  int out = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--sandbox" && i + 1 < argc) {
      found = argv[++i];
    } else if (arg.starts_with("--sandbox=")) {
      found = std::string(arg.substr(std::strlen("--sandbox=")));
    } else {
      argv[out++] = argv[i];
    }
  }
  if (out < argc) argv[out] = nullptr;
  argc = out;
  if (!found) return;
  auto& s = state();
  std::lock_guard lock(s.mutex);
  s.argument = found;
  if (!s.chosen) s.resolved = found;
}

fs::path Sandbox::preferencesDirectory() {
  return ensure(directory() / "Library" / "Preferences");
}

fs::path Sandbox::keychainDirectory() {
  // 0700 when created here; an existing directory keeps the mode it has.
  return ensure(directory() / "Keychain", 0700);
}

fs::path Sandbox::documentsDirectory() {
  return ensure(directory() / "Documents");
}

}  // namespace platform
