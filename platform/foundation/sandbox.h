// The application's sandbox: the directory that holds user defaults, the
// keychain and other state. Resolved once, from (in order) setDirectory(),
// the "--sandbox DIR" option given to configureFromArguments(), the
// environment variable SDK_SANDBOX_DIR, and $XDG_DATA_HOME/velmora-sdk
// (~/.local/share/velmora-sdk).
//
// The sandbox is private: the directories created here have mode 0700. The
// first time a sandbox directory is resolved in a process (the app's start),
// temporary files that a killed process left behind are removed: in the
// sandbox directory itself and anywhere below Library, Documents and
// Keychain. Only the SDK's own temporary names are touched (see
// FileManager::isTemporaryFileName), and only those whose writer is gone:
// other programs may use the same sandbox at the same time, and a temporary
// file another live process is writing stays (locked_temporary_file.h).
#pragma once

#include <filesystem>

namespace platform {

class Sandbox {
 public:
  static std::filesystem::path directory();
  // Waits for the writes queued on the I/O queue first (tests move between
  // sandboxes).
  static void setDirectory(const std::filesystem::path& dir);
  // Reads and removes "--sandbox DIR" from argv. Call it first, before
  // anything uses the sandbox (VirnelLoginKit::prepareForLaunch puts the web
  // engine's caches there): a sandbox already resolved changes all the same,
  // with a log line, but what was set up in the earlier one stays there.
  static void configureFromArguments(int& argc, char** argv);

  static std::filesystem::path preferencesDirectory();  // Library/Preferences
  static std::filesystem::path keychainDirectory();     // Keychain
  static std::filesystem::path documentsDirectory();    // Documents
};

}  // namespace platform
