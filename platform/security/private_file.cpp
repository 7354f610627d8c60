/*
 * Wraps the POSIX calls behind the keychain's private files: a descriptor owner that closes on
 * every exit, loops that write or read a whole descriptor, and checks that tell absent from
 * unreadable. Atomic replacement goes through writeTemporaryFile (a locked 0600 temporary flushed
 * to disk), then renameTo over the target, then syncDirectory on the parent so the rename itself
 * is durable. A failure before the rename leaves the old file, and the temporary is dropped.
 */
#include "platform/security/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <system_error>

namespace platform::security {

namespace fs = std::filesystem;

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

// Clears fd_ before closing, so the destructor never closes the number a second time, even when
// close fails.
bool FileDescriptor::close() {
  const int fd = fd_;
  fd_ = -1;
  return ::close(fd) == 0;
}

Presence presenceOf(const fs::path& path) {
  struct stat info {};
  // lstat does not follow a symbolic link, so a link counts as Present even when its target is
  // gone; any errno other than ENOENT gives Unknown.
  if (::lstat(path.c_str(), &info) == 0) return Presence::Present;
  return errno == ENOENT ? Presence::Absent : Presence::Unknown;
}

bool writeAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever without progress.
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

std::optional<Bytes> readAll(int fd) {
  Bytes bytes;
  std::uint8_t buffer[16384];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
}

bool preparePrivateDirectory(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (!fs::is_directory(directory, error)) return false;
  // chmod runs even for a directory that already existed, so a looser mode is narrowed to 0700.
  return ::chmod(directory.c_str(), 0700) == 0;
}

void syncDirectory(const fs::path& directory) {
  FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

std::optional<LockedTemporaryFile> writeTemporaryFile(const fs::path& path, const Bytes& contents) {
  // Created with mode 0600 and locked while it exists, so another process's
  // start-up sweep never takes it for a leftover.
  auto temporary = LockedTemporaryFile::create(path.string() + ".tmp-XXXXXX");
  if (!temporary || ::fchmod(temporary->descriptor(), 0600) != 0 ||
      !temporary->writeAndSync(contents.data(), contents.size())) {
    return std::nullopt;  // a temporary file is removed as it goes
  }
  return temporary;
}

bool replaceFileAtomically(const fs::path& path, const Bytes& contents) {
  auto temporary = writeTemporaryFile(path, contents);
  // rename() swaps the whole file in one step: readers see old or new.
  if (!temporary || !temporary->renameTo(path)) return false;
  syncDirectory(path.parent_path());
  return true;
}

FileRead readPrivateFile(const fs::path& path) {
  FileRead result;
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    result.presence = errno == ENOENT ? Presence::Absent : Presence::Unknown;
    return result;
  }
  result.presence = Presence::Present;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return result;
  result.contents = readAll(fd.get());
  return result;
}

}  // namespace platform::security
