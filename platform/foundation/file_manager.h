// Files and directories. Every call reports failure as a value; none throws.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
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
  // any) is left unchanged. The temporary file is created exclusively with
  // mode 0600 (".<name>.tmp-XXXXXX"), so the contents are never readable by
  // others, and the new file keeps mode 0600 unless another `mode` is given.
  // The temporary file is locked while it exists (locked_temporary_file.h).
  static bool writeAtomically(const std::filesystem::path& path, const Bytes& bytes);
  static bool writeAtomically(const std::filesystem::path& path, const Bytes& bytes, unsigned mode);

  // True for the names given to temporary files of atomic writes, here and in
  // the keychain's file store: "<name>.tmp-" followed by six letters or digits.
  static bool isTemporaryFileName(std::string_view name);
  // Removes the regular files with such names in `dir`, and when `recursive`
  // anywhere below it (not following symbolic links), whose writer is gone:
  // the leftovers of a process killed while writing. A temporary file that a
  // live writer (in any process) holds locked, or that changed in the last
  // minute, stays. Returns how many were removed.
  static std::size_t removeStaleTemporaryFiles(const std::filesystem::path& dir,
                                               bool recursive = true);

  // Every file and directory below `path`, relative to it ("a", "a/b.txt"),
  // recursively, in sorted order (plain byte order of the relative paths).
  // Empty when `path` is not a readable directory.
  static std::vector<std::string> subpathsAtPath(const std::filesystem::path& path);

  static bool fileExists(const std::filesystem::path& path);
  static bool isDirectory(const std::filesystem::path& path);
  // Creates the directory and its missing parents. True when it exists
  // afterwards. `mode` applies to the directories this call creates (parents
  // also get owner read, write and search).
  static bool createDirectory(const std::filesystem::path& path, unsigned mode = 0755);
  // Removes a file or a whole directory tree. True when nothing is left at
  // `path` afterwards (also when there was nothing).
  static bool removeItem(const std::filesystem::path& path);
};

}  // namespace platform
