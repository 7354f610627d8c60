#include "platform/foundation/locked_temporary_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace platform {

namespace fs = std::filesystem;

std::optional<LockedTemporaryFile> LockedTemporaryFile::create(std::string pattern) {
  // mkostemp opens with O_CREAT | O_EXCL and mode 0600: the file is private
  // from its first moment, and an existing name (or link) is never reused.
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  LockedTemporaryFile file(fd, fs::path(pattern));
  // Nobody else has a reason to lock a file this new, so this never waits.
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return std::nullopt;  // the destructor removes the file
  }
  return file;
}

LockedTemporaryFile::LockedTemporaryFile(LockedTemporaryFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), renamed_(other.renamed_) {}

LockedTemporaryFile& LockedTemporaryFile::operator=(LockedTemporaryFile&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
    renamed_ = other.renamed_;
  }
  return *this;
}

LockedTemporaryFile::~LockedTemporaryFile() {
  release();
}

void LockedTemporaryFile::release() {
  if (fd_ < 0) return;
  // Unlinked while still locked: a sweep never sees this name unlocked.
  if (!renamed_) ::unlink(path_.c_str());
  ::close(fd_);  // releases the lock
  fd_ = -1;
}

bool LockedTemporaryFile::writeAndSync(const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd_, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return ::fsync(fd_) == 0;
}

bool LockedTemporaryFile::renameTo(const fs::path& destination) {
  if (::rename(path_.c_str(), destination.c_str()) != 0) return false;
  renamed_ = true;
  return true;
}

namespace {

bool changedRecently(const struct stat& info) {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A time in the future (a clock set back) counts as recent: kept.
  return now.tv_sec - info.st_mtim.tv_sec < kTemporaryFileQuietSeconds;
}

}  // namespace

bool removeAbandonedTemporaryFile(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool removed = false;
  struct stat opened {};
  struct stat named {};
  // The lock must be taken without waiting (a writer holds it), and the name
  // must still lead to the file that was locked (the writer may have renamed
  // it meanwhile).
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && !changedRecently(opened) &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
    removed = ::unlink(path.c_str()) == 0;
  }
  ::close(fd);
  return removed;
}

}  // namespace platform
