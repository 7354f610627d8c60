// The app's standard user defaults: a property-list file in the sandbox's
// preferences directory, "<bundle identifier>.plist" ("app.plist" when the
// main bundle has no identifier).
//
// Reads come from memory. Every change is queued at once to the process's
// serial I/O queue (io_queue.h), which writes the file (atomic replace, with
// its fsyncs) in order with the keychain writes queued there; the caller does
// not wait for the disk. Changes that come while a write is queued join it.
// flush() waits for the file; the application flushes the I/O queue when it
// goes to the background or terminates, and the process once more at exit,
// so values survive a restart without synchronize().
//
// The file is private to its owner (mode 0600); a wider one found on first
// use is narrowed.
// Thread-safe: any thread may read and write.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"

namespace platform {

class UserDefaults {
 public:
  // The process-wide instance. Its file is read on first use; a missing file
  // gives empty defaults, a damaged one is replaced with empty defaults and
  // one log line.
  static UserDefaults& standard();
  // Drops the in-memory instance, so the next standard() reads the file
  // again, as a relaunched app would. Tests only; no other thread may be
  // using the instance.
  static void resetStandardForTesting();

  // A defaults store backed by the given file (standard() uses the sandbox).
  explicit UserDefaults(std::filesystem::path file);
  // Waits for the writes it queued.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  std::optional<Value> objectForKey(std::string_view key) const;
  // A string as it is; a number as its text (a bool as "1"/"0"); otherwise
  // empty.
  std::optional<std::string> stringForKey(std::string_view key) const;
  // False when absent; numbers are non-zero; strings follow Value::boolValue.
  bool boolForKey(std::string_view key) const;
  // 0 when absent; numbers truncated; strings take their leading digits.
  long long integerForKey(std::string_view key) const;
  // Bytes only; otherwise empty.
  std::optional<Bytes> dataForKey(std::string_view key) const;
  // An array or a dictionary only; otherwise empty.
  std::optional<Array> arrayForKey(std::string_view key) const;
  std::optional<Dictionary> dictionaryForKey(std::string_view key) const;

  // Null values cannot be stored in a property list: setObject with a null
  // value removes the key (as setting nil does).
  void setObject(std::string_view key, Value value);
  void setBool(std::string_view key, bool value);
  void setInteger(std::string_view key, long long value);
  void removeObject(std::string_view key);

  // Queues the current values again when the last write failed. False when
  // the last write that finished failed (the values are kept in memory and
  // written with the next change, synchronize() or flush()). Does not wait.
  bool synchronize();
  // Waits until the file holds the current values (writing them again when
  // the last write failed); false when the write failed.
  bool flush();

  // A copy of every stored value, in insertion order.
  Dictionary dictionaryRepresentation() const;

  const std::filesystem::path& filePath() const { return file_; }

 private:
  void loadLocked() const;
  // Writes the values now, on the caller's thread.
  bool writeLocked() const;
  // Has the I/O queue write the values, unless a queued write still will.
  void queueWriteLocked();
  // The queued write: the values as they are when it runs.
  void writeQueued();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  mutable bool loaded_ = false;
  mutable bool failed_ = false;  // the last write failed
  bool writeQueued_ = false;     // a queued write has not yet taken the values
  mutable Dictionary values_;
};

}  // namespace platform
