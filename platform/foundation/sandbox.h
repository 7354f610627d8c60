// The application's sandbox: the directory that holds user defaults, the
// keychain and other state. Resolved once, from (in order) setDirectory(),
// the "--sandbox DIR" option given to configureFromArguments(), the
// environment variable SDK_SANDBOX_DIR, and $XDG_DATA_HOME/velmora-sdk
// (~/.local/share/velmora-sdk).
#pragma once

#include <filesystem>

namespace platform {

class Sandbox {
 public:
  static std::filesystem::path directory();
  static void setDirectory(const std::filesystem::path& dir);
  // Reads and removes "--sandbox DIR" from argv.
  static void configureFromArguments(int& argc, char** argv);

  static std::filesystem::path preferencesDirectory();  // Library/Preferences
  static std::filesystem::path keychainDirectory();     // Keychain (0700)
  static std::filesystem::path documentsDirectory();    // Documents
};

}  // namespace platform
