// Small helpers for the store's files in the sandbox.
#pragma once

#include <filesystem>

namespace platform::storekit {

// Creates the directory (mode 0700) when missing; false when it cannot.
bool ensurePrivateDirectory(const std::filesystem::path& directory);

// Copies a file that could not be read completely next to it
// ("<name>.damaged", then "<name>.damaged-1", ...), so that writing a fresh
// file over it loses nothing. Logs where the copy went.
void keepDamagedCopy(const std::filesystem::path& path);

}  // namespace platform::storekit
