/*
 * Reads whole files, writes files atomically through a locked temporary file that is synced and
 * renamed into place, recognises and sweeps the temporary files such writes leave behind, lists
 * directory trees, and creates and removes directories. Every function reports failure as a return
 * value: the std::filesystem calls all take an error_code, and the POSIX calls are checked by
 * their results.
 */
#include "platform/foundation/file_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/foundation/locked_temporary_file.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// Makes a finished rename durable (best effort: some file systems refuse).
void syncDirectory(const fs::path& dir) {
  // O_DIRECTORY makes the open fail on anything but a directory, and a failed open just skips the
  // sync.
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

constexpr unsigned kPrivateMode = 0600;
constexpr std::string_view kTemporaryMarker = ".tmp-";
// With the five-character ".tmp-" marker, a temporary name ends in an 11-character tail.
constexpr std::size_t kTemporarySuffixLength = 6;  // mkstemp's XXXXXX

bool isAsciiAlphanumeric(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<Bytes> FileManager::contentsAtPath(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  Bytes bytes;
  // st_size is only a capacity hint: the loop reads until read() returns 0, so a file that grows
  // or shrinks meanwhile is still read to its end.
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      // A read interrupted by a signal is retried rather than reported as failure.
      if (errno == EINTR) continue;
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
  }
  ::close(fd);
  return bytes;
}

std::optional<std::string> FileManager::stringWithContentsOfFile(const fs::path& path) {
  auto bytes = contentsAtPath(path);
  if (!bytes) return std::nullopt;
  return toString(*bytes);
}

bool FileManager::writeAtomically(const fs::path& path, const Bytes& bytes) {
  return writeAtomically(path, bytes, kPrivateMode);
}

bool FileManager::writeAtomically(const fs::path& path, const Bytes& bytes, unsigned mode) {
  // A path such as "dir/" has no filename and is refused.
  if (path.empty() || !path.has_filename()) return false;
  // A bare name such as "a.txt" gets its temporary file in ".".
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  // Locked until renamed into place: another process's start-up sweep leaves
  // it alone (locked_temporary_file.h).
  auto temp = LockedTemporaryFile::create(
      (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string());
  if (!temp) return false;
  // Only an explicitly wider mode is applied, before the contents go in.
  const bool ok =
      (mode == kPrivateMode || ::fchmod(temp->descriptor(), static_cast<mode_t>(mode)) == 0) &&
      temp->writeAndSync(bytes.data(), bytes.size()) && temp->renameTo(path);
  if (!ok) return false;  // the temporary file is removed as `temp` goes
  // Runs only after a successful rename; its own failure does not change the result.
  syncDirectory(dir);
  return true;
}

bool FileManager::isTemporaryFileName(std::string_view name) {
  const std::size_t tail = kTemporaryMarker.size() + kTemporarySuffixLength;
  // For "a.tmp-Ab12Cd" (12 characters) the tail is "Ab12Cd" and it matches; ".tmp-Ab12Cd" (11
  // characters) is rejected.
  if (name.size() <= tail) return false;  // something must come before ".tmp-"
  const std::string_view end = name.substr(name.size() - tail);
  return end.starts_with(kTemporaryMarker) &&
         std::all_of(end.begin() + static_cast<std::ptrdiff_t>(kTemporaryMarker.size()), end.end(),
                     isAsciiAlphanumeric);
}

namespace {

// Unlinks the entry when it is a regular file (not a link) with a temporary
// name whose writer is gone.
bool removeIfStale(const fs::directory_entry& entry) {
  std::error_code ec;
  // is_regular_file follows links, so the separate symlink test is what keeps a link to a regular
  // file from being unlinked.
  if (!entry.is_regular_file(ec) || entry.is_symlink(ec)) return false;
  if (!FileManager::isTemporaryFileName(entry.path().filename().string())) return false;
  return removeAbandonedTemporaryFile(entry.path());
}

template <typename Iterator>
std::size_t removeStaleIn(const fs::path& dir) {
  std::size_t removed = 0;
  std::error_code ec;
  Iterator it(dir, fs::directory_options::skip_permission_denied, ec);
  // The first iteration error ends the walk, and the count removed so far is returned.
  for (; !ec && it != Iterator(); it.increment(ec)) {
    if (removeIfStale(*it)) ++removed;
  }
  return removed;
}

}  // namespace

std::size_t FileManager::removeStaleTemporaryFiles(const fs::path& dir, bool recursive) {
  std::error_code ec;
  // A missing path, a plain file or a stat error all give 0.
  if (!fs::is_directory(dir, ec)) return 0;
  return recursive ? removeStaleIn<fs::recursive_directory_iterator>(dir)
                   : removeStaleIn<fs::directory_iterator>(dir);
}

std::vector<std::string> FileManager::subpathsAtPath(const fs::path& path) {
  std::vector<std::string> result;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return result;
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // generic_string uses '/' separators, so the sort below gives the same order on any platform.
    result.push_back(it->path().lexically_relative(path).generic_string());
  }
  std::sort(result.begin(), result.end());
  return result;
}

bool FileManager::fileExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool FileManager::isDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool FileManager::createDirectory(const fs::path& path, unsigned mode) {
  if (path.empty()) return false;
  if (isDirectory(path)) return true;
  // Parents first (with the same mode, but always usable by the owner), then
  // this one; a concurrent creation counts as success.
  const fs::path parent = path.parent_path();
  // The parent != path test stops the recursion at a root such as "/", whose parent is itself;
  // with mode 0555, the parents get 0755.
  if (!parent.empty() && parent != path && !createDirectory(parent, mode | 0700)) return false;
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) {
    ::chmod(path.c_str(), static_cast<mode_t>(mode));  // exact mode, whatever the umask
    return true;
  }
  // EEXIST counts as success only if what exists is a directory, not a file.
  return errno == EEXIST && isDirectory(path);
}

bool FileManager::removeItem(const fs::path& path) {
  std::error_code ec;
  // remove_all returns 0 for a missing path (true) and -1 on error (false).
  return fs::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}

}  // namespace platform
