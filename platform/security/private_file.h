// Small POSIX helpers for the keychain's private files: reading and writing
// whole files with descriptors that close themselves, and writing a file so
// that it appears whole or not at all (temporary file of mode 0600, flushed,
// then linked or renamed into place).
#pragma once

#include <filesystem>
#include <optional>

#include "platform/foundation/locked_temporary_file.h"
#include "platform/foundation/value.h"

namespace platform::security {

// Closes a file descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (it can report a
  // delayed write error).
  bool close();

 private:
  int fd_;
};

enum class Presence { Absent, Present, Unknown };

// Whether something (of any type) is at `path`; Unknown when the look-up
// itself fails (for example a parent that is not a directory).
Presence presenceOf(const std::filesystem::path& path);

bool writeAll(int fd, const Bytes& bytes);
std::optional<Bytes> readAll(int fd);

// The directory exists, is a directory and has mode 0700.
bool preparePrivateDirectory(const std::filesystem::path& directory);

// Makes a rename, link or unlink in the directory durable; best effort.
void syncDirectory(const std::filesystem::path& directory);

// Writes `contents` to a new file of mode 0600 next to `path` (named
// "<path>.tmp-XXXXXX"), flushed to disk and locked until the returned object
// goes (which removes the file unless it was renamed into place). Nothing
// (and nothing left behind) on failure.
std::optional<LockedTemporaryFile> writeTemporaryFile(const std::filesystem::path& path,
                                                      const Bytes& contents);

// Replaces (or creates) the regular file at `path` in one step; on failure
// the old file is kept and no temporary file is left.
bool replaceFileAtomically(const std::filesystem::path& path, const Bytes& contents);

// Reads the regular file at `path` without following a symbolic link.
// Absent when nothing is there; nullopt contents with Present/Unknown when it
// exists but cannot be read as a regular file.
struct FileRead {
  Presence presence = Presence::Unknown;
  std::optional<Bytes> contents;
};
FileRead readPrivateFile(const std::filesystem::path& path);

}  // namespace platform::security
