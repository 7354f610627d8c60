#include "platform/storekit/store_files.h"

#include <string>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/log.h"

namespace platform::storekit {

bool ensurePrivateDirectory(const std::filesystem::path& directory) {
  if (FileManager::isDirectory(directory)) return true;
  if (FileManager::createDirectory(directory, 0700)) return true;
  logLine("StoreKit: cannot create " + directory.string());
  return false;
}

void keepDamagedCopy(const std::filesystem::path& path) {
  auto bytes = FileManager::contentsAtPath(path);
  if (!bytes) return;
  auto aside = path;
  aside += ".damaged";
  for (int n = 1; FileManager::fileExists(aside); ++n) {
    aside = path;
    aside += ".damaged-" + std::to_string(n);
  }
  if (FileManager::writeAtomically(aside, *bytes)) {
    logLine("StoreKit: kept a copy of the damaged " + path.filename().string() + " as " +
            aside.filename().string());
  } else {
    logLine("StoreKit: could not keep a copy of the damaged " + path.string());
  }
}

}  // namespace platform::storekit
