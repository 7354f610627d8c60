// Files and directories. Every call reports failure as a value; none throws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"

namespace platform {

class FileManager {
 public:
  // The whole file, or empty when it cannot be read (missing, a directory,
  // no permission).
  static std::optional<Bytes> contentsAtPath(const std::filesystem::path& path);
  // The file as text (bytes as they are), or empty when it cannot be read.
  static std::optional<std::string> stringWithContentsOfFile(const std::filesystem::path& path);

  // Writes to a temporary file in the same directory, flushes it to disk and
  // renames it over `path`. On failure returns false and the old file (if
  // any) is left unchanged. The new file has mode 0644 unless `mode` is given.
  static bool writeAtomically(const std::filesystem::path& path, const Bytes& bytes);
  static bool writeAtomically(const std::filesystem::path& path, const Bytes& bytes, unsigned mode);

  // Every file and directory below `path`, relative to it ("a", "a/b.txt"),
  // recursively, in sorted order (plain byte order of the relative paths).
  // Empty when `path` is not a readable directory.
  static std::vector<std::string> subpathsAtPath(const std::filesystem::path& path);

  static bool fileExists(const std::filesystem::path& path);
  static bool isDirectory(const std::filesystem::path& path);
  // Creates the directory and its missing parents. True when it exists
  // afterwards. `mode` applies to the directories this call creates.
  static bool createDirectory(const std::filesystem::path& path, unsigned mode = 0755);
  // Removes a file or a whole directory tree. True when nothing is left at
  // `path` afterwards (also when there was nothing).
  static bool removeItem(const std::filesystem::path& path);
};

}  // namespace platform
