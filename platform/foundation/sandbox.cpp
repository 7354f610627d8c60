#include "platform/foundation/sandbox.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

struct SandboxState {
  std::mutex mutex;
  std::optional<fs::path> chosen;    // setDirectory()
  std::optional<fs::path> argument;  // --sandbox DIR
  std::optional<fs::path> resolved;
  std::optional<fs::path> swept;  // the sandbox already cleared of stale temporaries
};

// Directories in the sandbox hold private state: owner only.
constexpr unsigned kPrivateDirectoryMode = 0700;

// Lives for the whole process: work still running while the process exits
// may ask for the sandbox's folders.
SandboxState& state() {
  static SandboxState* const s = new SandboxState();
  return *s;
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

// Creates the directory (and missing parents) if needed. An existing
// directory keeps its mode: it may be one the user pointed us at.
fs::path ensure(const fs::path& dir) {
  FileManager::createDirectory(dir, kPrivateDirectoryMode);
  return dir;
}

// The sandbox's own subdirectories, swept with everything below them. The
// sandbox directory itself is swept without descending into anything else:
// it may be a directory the user pointed us at, holding other programs' files.
constexpr const char* kManagedSubdirectories[] = {"Library", "Documents", "Keychain"};

// Once per sandbox and process, with the state's mutex held, so that it
// happens before anything in this process writes there.
void sweepOnce(SandboxState& s) {
  if (s.swept == s.resolved) return;
  s.swept = s.resolved;
  const fs::path& root = *s.resolved;
  std::size_t removed = FileManager::removeStaleTemporaryFiles(root, /*recursive=*/false);
  for (const char* name : kManagedSubdirectories) {
    removed += FileManager::removeStaleTemporaryFiles(root / name);
  }
  if (removed > 0) {
    logLine("Sandbox: removed " + std::to_string(removed) + " stale temporary file" +
            (removed == 1 ? "" : "s") + " from " + root.string());
  }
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
  ensure(*s.resolved);
  sweepOnce(s);
  return *s.resolved;
}

void Sandbox::setDirectory(const fs::path& dir) {
  // Writes queued for the old sandbox land there, not in the new one (the
  // queue's tasks look the sandbox up, so this waits without the lock).
  IoQueue::shared().flush();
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
  if (s.chosen) return;
  // The option still decides where the SDK keeps its state; what was set up
  // in the earlier sandbox stays there (the web engine's caches, when
  // VirnelLoginKit::prepareForLaunch came first).
  if (s.resolved && *s.resolved != *found) {
    logLine("Sandbox: --sandbox " + found->string() + " comes after the sandbox " +
            s.resolved->string() +
            " was in use: the SDK's state goes to the new one, what was set up before (the web "
            "engine's caches) stays in the earlier one; choose the sandbox first");
  }
  s.resolved = found;
}

fs::path Sandbox::preferencesDirectory() {
  return ensure(directory() / "Library" / "Preferences");
}

fs::path Sandbox::keychainDirectory() {
  return ensure(directory() / "Keychain");
}

fs::path Sandbox::documentsDirectory() {
  return ensure(directory() / "Documents");
}

}  // namespace platform
