// The store's file writes, behind the caller: each write (or removal) of a
// file of the store's directory is handed to the process's serial I/O queue
// (io_queue.h), which replaces the file atomically (temporary file, fsync,
// rename, mode 0600, the directory made private first) in the order the
// changes were made, after any keychain or user-defaults write queued before.
// The caller goes on at once.
//
// Until a change has run, contents() of its file answers the queued bytes
// (or nothing, for a removal): the store and the app read what the store
// wrote. When a write fails it is logged and the file keeps what it held
// before; reads answer that again.
//
// afterQueuedChanges() runs work on the I/O queue behind every change
// queued so far: by then they are on disk. The payment queue reports a
// change of its list only then, so that what an observer hears survives the
// process. The application flushes the I/O queue when it goes to the
// background or terminates, and the process once more while it exits.
//
// Thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/value.h"

namespace platform {
class IoQueue;
}

namespace platform::storekit {

class StoreFileWriter {
 public:
  // On the shared I/O queue; lives for the process.
  static StoreFileWriter& shared();

  explicit StoreFileWriter(IoQueue& queue);
  // Waits for the changes queued here.
  ~StoreFileWriter();
  StoreFileWriter(const StoreFileWriter&) = delete;
  StoreFileWriter& operator=(const StoreFileWriter&) = delete;

  // Queues replacing `path` with `bytes`.
  void write(const std::filesystem::path& path, Bytes bytes);
  // Queues removing `path` (a missing file is not an error).
  void remove(const std::filesystem::path& path);

  // The bytes of the file's latest queued change, else the file's (null
  // when it is missing, removed or cannot be read).
  std::optional<Bytes> contents(const std::filesystem::path& path) const;
  bool exists(const std::filesystem::path& path) const;

  // Runs `work` on the I/O queue after every change queued so far.
  void afterQueuedChanges(std::function<void()> work);
  // Waits until every change queued so far is done.
  void flush();
  // Changes queued and not yet done.
  std::size_t pendingChanges() const;

 private:
  struct Pending {
    std::shared_ptr<const Bytes> bytes;  // null: a removal
    std::uint64_t sequence = 0;
  };
  void queue(const std::filesystem::path& path, std::shared_ptr<const Bytes> bytes);
  void done(const std::string& key, std::uint64_t sequence);

  IoQueue& queue_;
  mutable std::mutex mutex_;
  std::map<std::string, Pending> pending_;  // the latest queued change of each file
  std::uint64_t nextSequence_ = 0;
  std::size_t inFlight_ = 0;
};

}  // namespace platform::storekit
