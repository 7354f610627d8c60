#include "platform/foundation/file_manager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace platform {

namespace fs = std::filesystem;

namespace {

bool writeAll(int fd, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Makes a finished rename durable (best effort: some file systems refuse).
void syncDirectory(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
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
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  std::uint8_t buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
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
  return writeAtomically(path, bytes, 0644);
}

bool FileManager::writeAtomically(const fs::path& path, const Bytes& bytes, unsigned mode) {
  if (path.empty() || !path.has_filename()) return false;
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  std::string temp = (dir / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = ::fchmod(fd, static_cast<mode_t>(mode)) == 0 &&
            writeAll(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  syncDirectory(dir);
  return true;
}

std::vector<std::string> FileManager::subpathsAtPath(const fs::path& path) {
  std::vector<std::string> result;
  std::error_code ec;
  if (!fs::is_directory(path, ec)) return result;
  fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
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
  // Parents first, then this one; a concurrent creation counts as success.
  const fs::path parent = path.parent_path();
  if (!parent.empty() && parent != path && !createDirectory(parent, 0755)) return false;
  if (::mkdir(path.c_str(), static_cast<mode_t>(mode)) == 0) {
    ::chmod(path.c_str(), static_cast<mode_t>(mode));  // exact mode, whatever the umask
    return true;
  }
  return errno == EEXIST && isDirectory(path);
}

bool FileManager::removeItem(const fs::path& path) {
  std::error_code ec;
  return fs::remove_all(path, ec) != static_cast<std::uintmax_t>(-1) && !ec;
}

}  // namespace platform
