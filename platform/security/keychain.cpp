#include "platform/security/keychain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "platform/foundation/sandbox.h"
#include "platform/security/keychain_item_file.h"

namespace platform::security {

namespace {

namespace fs = std::filesystem;

// Closes a file descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Closes now and reports whether the close succeeded (it can report a
  // delayed write error).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

enum class Presence { Absent, Present, Unknown };

Presence presenceOf(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) return Presence::Present;
  return errno == ENOENT ? Presence::Absent : Presence::Unknown;
}

bool writeAll(int fd, const Bytes& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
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

// The directory exists, is a directory and has mode 0700.
bool prepareDirectory(const fs::path& directory) {
  std::error_code error;
  fs::create_directories(directory, error);
  if (!fs::is_directory(directory, error)) return false;
  return ::chmod(directory.c_str(), 0700) == 0;
}

// Makes a rename or link in the directory durable; best effort.
void syncDirectory(const fs::path& directory) {
  FileDescriptor fd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.valid()) ::fsync(fd.get());
}

// Writes `contents` to a new file of mode 0600 next to `path`, flushed to
// disk. Returns the file's path, or empty (and nothing left behind).
std::optional<fs::path> writeTemporaryFile(const fs::path& path, const Bytes& contents) {
  std::string name = path.string() + ".tmp-XXXXXX";
  FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));  // creates it with mode 0600
  if (!fd.valid()) return std::nullopt;
  const bool written = ::fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), contents) &&
                       ::fsync(fd.get()) == 0 && fd.close();
  if (!written) {
    ::unlink(name.c_str());
    return std::nullopt;
  }
  return fs::path(name);
}

}  // namespace

std::string statusText(KeychainStatus status) {
  const auto code = std::to_string(static_cast<std::int32_t>(status));
  switch (status) {
    case KeychainStatus::Success:
      return "Success (" + code + ")";
    case KeychainStatus::IOError:
      return "IOError (" + code + ")";
    case KeychainStatus::Param:
      return "Param (" + code + ")";
    case KeychainStatus::DuplicateItem:
      return "DuplicateItem (" + code + ")";
    case KeychainStatus::ItemNotFound:
      return "ItemNotFound (" + code + ")";
    case KeychainStatus::InteractionNotAllowed:
      return "InteractionNotAllowed (" + code + ")";
    case KeychainStatus::Decode:
      return "Decode (" + code + ")";
  }
  return "Unknown (" + code + ")";
}

Keychain& Keychain::shared() {
  static Keychain keychain;
  return keychain;
}

Keychain::Keychain(std::filesystem::path directory) : fixedDirectory_(std::move(directory)) {}

std::filesystem::path Keychain::directory() const {
  return fixedDirectory_.empty() ? Sandbox::keychainDirectory() : fixedDirectory_;
}

std::filesystem::path Keychain::itemPath(const GenericPassword& item) const {
  return directory() / itemFileName(item);
}

void Keychain::failNextForTesting(KeychainOperation operation, KeychainStatus status) {
  std::lock_guard lock(mutex_);
  pendingFailures_[operation] = status;
}

void Keychain::setLockedForTesting(bool locked) {
  std::lock_guard lock(mutex_);
  locked_ = locked;
}

void Keychain::resetForTesting() {
  std::lock_guard lock(mutex_);
  pendingFailures_.clear();
  locked_ = false;
}

KeychainStatus Keychain::admit(KeychainOperation operation, const GenericPassword& item) {
  if (const auto pending = pendingFailures_.find(operation); pending != pendingFailures_.end()) {
    const KeychainStatus status = pending->second;
    pendingFailures_.erase(pending);
    return status;
  }
  if (locked_) return KeychainStatus::InteractionNotAllowed;
  if (item.service.empty()) return KeychainStatus::Param;
  return KeychainStatus::Success;
}

KeychainStatus Keychain::add(const GenericPassword& item, const Bytes& data) {
  std::lock_guard lock(mutex_);
  if (const auto status = admit(KeychainOperation::Add, item); status != KeychainStatus::Success) {
    return status;
  }
  return write(item, data, /*replace=*/false);
}

KeychainStatus Keychain::update(const GenericPassword& item, const Bytes& data) {
  std::lock_guard lock(mutex_);
  if (const auto status = admit(KeychainOperation::Update, item);
      status != KeychainStatus::Success) {
    return status;
  }
  return write(item, data, /*replace=*/true);
}

KeychainStatus Keychain::write(const GenericPassword& item, const Bytes& data, bool replace) {
  const fs::path dir = directory();
  const fs::path path = dir / itemFileName(item);
  switch (presenceOf(path)) {
    case Presence::Unknown:
      return KeychainStatus::IOError;
    case Presence::Present:
      if (!replace) return KeychainStatus::DuplicateItem;
      break;
    case Presence::Absent:
      if (replace) return KeychainStatus::ItemNotFound;
      break;
  }
  if (!prepareDirectory(dir)) return KeychainStatus::IOError;

  const auto temporary = writeTemporaryFile(path, encodeItemFile(item, data));
  if (!temporary) return KeychainStatus::IOError;
  KeychainStatus status = KeychainStatus::Success;
  if (replace) {
    // rename() swaps the whole file in one step: readers see old or new.
    if (::rename(temporary->c_str(), path.c_str()) != 0) {
      status = KeychainStatus::IOError;
      ::unlink(temporary->c_str());
    }
  } else {
    // link() refuses to replace an item another process added meanwhile. On
    // a file system without hard links, rename (the item was absent above).
    if (::link(temporary->c_str(), path.c_str()) != 0) {
      if (errno == EEXIST) {
        status = KeychainStatus::DuplicateItem;
      } else if ((errno != EPERM && errno != EOPNOTSUPP) ||
                 ::rename(temporary->c_str(), path.c_str()) != 0) {
        status = KeychainStatus::IOError;
      }
    }
    ::unlink(temporary->c_str());
  }
  if (status == KeychainStatus::Success) syncDirectory(dir);
  return status;
}

KeychainStatus Keychain::copyData(const GenericPassword& item, Bytes* out) {
  std::lock_guard lock(mutex_);
  if (const auto status = admit(KeychainOperation::Copy, item); status != KeychainStatus::Success) {
    return status;
  }
  const fs::path path = itemPath(item);
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid()) {
    return errno == ENOENT ? KeychainStatus::ItemNotFound : KeychainStatus::IOError;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return KeychainStatus::IOError;
  const auto contents = readAll(fd.get());
  if (!contents) return KeychainStatus::IOError;
  auto data = decodeItemFile(*contents, item);
  if (!data) return KeychainStatus::Decode;
  if (out) *out = std::move(*data);
  return KeychainStatus::Success;
}

KeychainStatus Keychain::remove(const GenericPassword& item) {
  std::lock_guard lock(mutex_);
  if (const auto status = admit(KeychainOperation::Remove, item);
      status != KeychainStatus::Success) {
    return status;
  }
  const fs::path dir = directory();
  const fs::path path = dir / itemFileName(item);
  if (::unlink(path.c_str()) != 0) {
    return errno == ENOENT ? KeychainStatus::ItemNotFound : KeychainStatus::IOError;
  }
  syncDirectory(dir);
  return KeychainStatus::Success;
}

}  // namespace platform::security
