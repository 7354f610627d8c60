#include "platform/storekit/store_file_writer.h"

#include <utility>

#include "platform/foundation/file_manager.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "platform/storekit/store_files.h"

namespace platform::storekit {

namespace {

bool replaceFile(const std::filesystem::path& path, const Bytes& bytes) {
  if (!ensurePrivateDirectory(path.parent_path())) return false;
  if (FileManager::writeAtomically(path, bytes)) return true;
  logLine("StoreKit: could not write " + path.string() + "; the previous file is kept");
  return false;
}

void removeFile(const std::filesystem::path& path) {
  if (FileManager::fileExists(path) && !FileManager::removeItem(path)) {
    logLine("StoreKit: could not remove " + path.string());
  }
}

}  // namespace

StoreFileWriter& StoreFileWriter::shared() {
  // Lives for the whole process, as the queue does: the store may still
  // change a file while the process exits, and the queue's exit flush runs
  // the last changes.
  static StoreFileWriter* const writer = new StoreFileWriter(IoQueue::shared());
  return *writer;
}

StoreFileWriter::StoreFileWriter(IoQueue& queue) : queue_(queue) {}

StoreFileWriter::~StoreFileWriter() {
  flush();
}

void StoreFileWriter::write(const std::filesystem::path& path, Bytes bytes) {
  queue(path, std::make_shared<const Bytes>(std::move(bytes)));
}

void StoreFileWriter::remove(const std::filesystem::path& path) {
  queue(path, nullptr);
}

void StoreFileWriter::queue(const std::filesystem::path& path, std::shared_ptr<const Bytes> bytes) {
  std::string key = path.string();
  std::uint64_t sequence = 0;
  {
    std::lock_guard lock(mutex_);
    sequence = ++nextSequence_;
    pending_[key] = Pending{bytes, sequence};
    ++inFlight_;
  }
  queue_.post([this, path, key = std::move(key), bytes = std::move(bytes), sequence] {
    if (bytes) {
      replaceFile(path, *bytes);
    } else {
      removeFile(path);
    }
    done(key, sequence);
  });
}

void StoreFileWriter::done(const std::string& key, std::uint64_t sequence) {
  std::lock_guard lock(mutex_);
  --inFlight_;
  // A later change of the same file is still queued: it stays the answer.
  if (auto it = pending_.find(key); it != pending_.end() && it->second.sequence == sequence) {
    pending_.erase(it);
  }
}

std::optional<Bytes> StoreFileWriter::contents(const std::filesystem::path& path) const {
  {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(path.string()); it != pending_.end()) {
      if (!it->second.bytes) return std::nullopt;
      return *it->second.bytes;
    }
  }
  if (!FileManager::fileExists(path)) return std::nullopt;
  return FileManager::contentsAtPath(path);
}

bool StoreFileWriter::exists(const std::filesystem::path& path) const {
  {
    std::lock_guard lock(mutex_);
    if (auto it = pending_.find(path.string()); it != pending_.end()) {
      return it->second.bytes != nullptr;
    }
  }
  return FileManager::fileExists(path);
}

void StoreFileWriter::afterQueuedChanges(std::function<void()> work) {
  queue_.post(std::move(work));
}

void StoreFileWriter::flush() {
  queue_.flush();
}

std::size_t StoreFileWriter::pendingChanges() const {
  std::lock_guard lock(mutex_);
  return inFlight_;
}

}  // namespace platform::storekit
