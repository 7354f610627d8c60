/*
 * Keeps a property-list dictionary in memory behind one mutex and mirrors it to a file through the
 * shared I/O queue. The first access of any kind loads the file, narrowing its permissions and
 * setting a damaged file aside; reads then come from values_. A change updates values_ and posts
 * at most one queued write at a time. That write takes a snapshot under the lock and writes
 * outside it, so later changes join it. failed_ keeps the outcome of the last write and makes the
 * next setter, synchronize() or flush() write again even when nothing changed.
 */
#include "platform/foundation/user_defaults.h"

#include <sys/stat.h>

#include "platform/foundation/bundle.h"
#include "platform/foundation/file_manager.h"
#include "platform/foundation/io_queue.h"
#include "platform/foundation/log.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The standard defaults and their lock live for the whole process: work
// still running while the process exits may read or change them, and the
// I/O queue's exit flush writes what they queued.
std::mutex& standardMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

std::unique_ptr<UserDefaults>& standardSlot() {
  static auto* const slot = new std::unique_ptr<UserDefaults>();
  return *slot;
}

// Slashes become underscores, so the name stays one path component: "a/b" gives "a_b.plist".
fs::path standardFile() {
  std::string name = Bundle::main().bundleIdentifier().value_or("app");
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  return Sandbox::preferencesDirectory() / (name + ".plist");
}

// Earlier versions wrote the file readable by everyone; it holds private
// state (tokens among them), so an existing file is narrowed to its owner.
void makePrivate(const fs::path& file) {
  struct stat info {};
  // lstat rather than stat: a symbolic link is left alone instead of changing whatever it points
  // to; only a regular file is narrowed.
  if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
  // Keeps only the owner bits: mode 0644 becomes 0600. chmod's result is not checked.
  if ((info.st_mode & 077) != 0) ::chmod(file.c_str(), info.st_mode & 0700);
}

}  // namespace

UserDefaults& UserDefaults::standard() {
  // The lock makes concurrent first callers build a single instance.
  std::lock_guard lock(standardMutex());
  auto& slot = standardSlot();
  if (!slot) slot = std::make_unique<UserDefaults>(standardFile());
  return *slot;
}

void UserDefaults::resetStandardForTesting() {
  std::lock_guard lock(standardMutex());
  standardSlot().reset();  // waits for its queued writes
}

UserDefaults::UserDefaults(fs::path file) : file_(std::move(file)) {
  IoQueue::shared();  // created first, so that it outlives a static instance
}

UserDefaults::~UserDefaults() {
  // Flushes the whole shared queue, so a queued writeQueued() that captured `this` has run before
  // the members go away.
  IoQueue::shared().flush();
}

void UserDefaults::loadLocked() const {
  // Every caller holds mutex_. loaded_ is set before reading, so a failed or damaged load is not
  // retried; the mutable members let const readers load.
  if (loaded_) return;
  loaded_ = true;
  std::error_code ec;
  // A missing file, or one whose existence cannot be checked, leaves values_ empty; no file is
  // written until the first change.
  if (!fs::exists(file_, ec)) return;
  makePrivate(file_);
  const auto bytes = FileManager::contentsAtPath(file_);
  if (!bytes) {
    // Unreadable (permissions, a directory): start empty; the next change replaces it.
    logLine("UserDefaults: could not read " + file_.string() + ", starting with empty defaults");
    return;
  }
  auto value = plist::read(*bytes);
  // A top-level value other than a dictionary counts as damaged, just like bytes that do not
  // parse.
  if (value && value->isDictionary()) {
    values_ = std::move(*value->asDictionary());
    return;
  }
  // Damaged: keep the old bytes beside it for inspection, start empty.
  const fs::path aside = file_.string() + ".damaged";
  fs::rename(file_, aside, ec);
  // Written at once under the lock, with empty values, so the damaged file is replaced before any
  // queued write exists.
  writeLocked();
  logLine("UserDefaults: damaged defaults file " + file_.string() +
          " replaced with empty defaults (old file: " + aside.string() + ")");
}

bool UserDefaults::writeLocked() const {
  const bool ok = plist::writeFileAtomically(file_, Value(values_), /*binary=*/true);
  if (!ok) logLine("UserDefaults: could not write " + file_.string());
  // A failure here also makes the next change, synchronize() or flush() write again.
  failed_ = !ok;
  return ok;
}

void UserDefaults::queueWriteLocked() {
  // writeQueued_ stays true until the queued write takes its snapshot; a change made before then
  // needs no second post, because that snapshot includes it.
  if (writeQueued_) return;
  writeQueued_ = true;
  IoQueue::shared().post([this] { writeQueued(); });
}

void UserDefaults::writeQueued() {
  Value snapshot;
  {
    // Clearing writeQueued_ together with the copy means a change made after the copy posts a
    // fresh write. The disk write then runs without the lock, so readers and setters do not wait
    // for it.
    std::lock_guard lock(mutex_);
    writeQueued_ = false;
    snapshot = Value(values_);
  }
  // Only this queue writes the file after loading, so writes land in order.
  const bool ok = plist::writeFileAtomically(file_, snapshot, /*binary=*/true);
  if (!ok) logLine("UserDefaults: could not write " + file_.string());
  std::lock_guard lock(mutex_);
  // The queue is serial, so failed_ holds the outcome of the write that finished last.
  failed_ = !ok;
}

std::optional<Value> UserDefaults::objectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const Value* value = values_.get(key);
  if (!value) return std::nullopt;
  // A copy, so nothing refers into values_ after the lock is released.
  return *value;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const Value* value = values_.get(key);
  if (!value) return std::nullopt;
  return value->stringValue();
}

bool UserDefaults::boolForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const Value* value = values_.get(key);
  // Only numbers and strings convert; an array, dictionary or bytes under the key reads as false.
  return value && (value->isNumber() || value->isString()) && value->boolValue();
}

long long UserDefaults::integerForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const Value* value = values_.get(key);
  // The same type filter as boolForKey: any other kind gives 0.
  if (!value || !(value->isNumber() || value->isString())) return 0;
  return value->integerValue();
}

std::optional<Bytes> UserDefaults::dataForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const Value* value = values_.get(key);
  if (!value || !value->asBytes()) return std::nullopt;
  return *value->asBytes();
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const Value* value = values_.get(key);
  if (!value || !value->asArray()) return std::nullopt;
  return *value->asArray();
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  loadLocked();
  const Value* value = values_.get(key);
  if (!value || !value->asDictionary()) return std::nullopt;
  return *value->asDictionary();
}

void UserDefaults::setObject(std::string_view key, Value value) {
  // Checked before locking, because removeObject takes mutex_ itself and std::mutex is not
  // recursive.
  if (value.isNull()) {
    removeObject(key);
    return;
  }
  std::lock_guard lock(mutex_);
  loadLocked();
  // An equal value skips the write only while the last write succeeded; after a failure even an
  // unchanged set queues the values again.
  if (const Value* old = values_.get(key); old && *old == value && !failed_) return;
  values_.set(key, std::move(value));
  queueWriteLocked();
}

void UserDefaults::setBool(std::string_view key, bool value) {
  setObject(key, Value(value));
}

void UserDefaults::setInteger(std::string_view key, long long value) {
  setObject(key, Value(value));
}

void UserDefaults::removeObject(std::string_view key) {
  std::lock_guard lock(mutex_);
  loadLocked();
  // Erasing a key that is not there writes nothing unless the last write failed.
  if (!values_.erase(key) && !failed_) return;
  queueWriteLocked();
}

bool UserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  loadLocked();
  if (failed_) queueWriteLocked();
  // Reports failed_ as it is now: a retry queued just above has not run yet, so only a later call
  // shows its outcome.
  return !failed_;
}

bool UserDefaults::flush() {
  {
    // The lock is released before waiting, because the queued writeQueued() needs mutex_ and would
    // otherwise deadlock against this thread.
    std::lock_guard lock(mutex_);
    loadLocked();
    if (failed_) queueWriteLocked();
  }
  IoQueue::shared().flush();
  std::lock_guard lock(mutex_);
  // Now holds the outcome of the last write the queue ran, including one queued above.
  return !failed_;
}

Dictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  // Loads first, so a caller that only asks for the whole dictionary still sees the file's values.
  loadLocked();
  return values_;
}

}  // namespace platform
