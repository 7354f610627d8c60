// A temporary file of an atomic write, and the test that tells a temporary
// file left behind by a writer that is gone from one still being written.
//
// The writer creates the file next to its destination (exclusively, mode
// 0600, under a name FileManager::isTemporaryFileName accepts) and holds an
// advisory lock (flock) on it until the file has been renamed or linked into
// place, or removed. The lock goes with the writer: a process that is killed
// releases it. A sweep therefore removes a temporary file only when it can
// take the lock without waiting, and leaves alone any temporary file changed
// in the last minute, which covers the moment between creating a file and
// locking it (and writers of earlier builds, which did not lock).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class LockedTemporaryFile {
 public:
  // `pattern` is the file's path ending in "XXXXXX" (mkstemp's form).
  static std::optional<LockedTemporaryFile> create(std::string pattern);

  LockedTemporaryFile(LockedTemporaryFile&& other) noexcept;
  LockedTemporaryFile& operator=(LockedTemporaryFile&& other) noexcept;
  LockedTemporaryFile(const LockedTemporaryFile&) = delete;
  LockedTemporaryFile& operator=(const LockedTemporaryFile&) = delete;
  // Removes the file unless it was renamed into place, then releases the lock.
  ~LockedTemporaryFile();

  int descriptor() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

  // Writes all of `data` and flushes the file to disk.
  bool writeAndSync(const std::uint8_t* data, std::size_t size);
  // Renames the file over `destination`. The lock is held until this object
  // goes, so the file is never unlocked under its temporary name.
  bool renameTo(const std::filesystem::path& destination);

 private:
  LockedTemporaryFile(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  void release();

  int fd_ = -1;
  std::filesystem::path path_;
  bool renamed_ = false;
};

// Temporary files changed this recently are never swept.
inline constexpr int kTemporaryFileQuietSeconds = 60;

// Removes the regular file at `path` (a temporary file's name) when its
// writer is gone: it was not changed in the last kTemporaryFileQuietSeconds
// and its lock can be taken at once. True when it was removed.
bool removeAbandonedTemporaryFile(const std::filesystem::path& path);

}  // namespace platform
