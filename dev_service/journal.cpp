/*
 * Keeps the latest requests in a deque under one mutex, charged with an estimated byte size each,
 * and drops the oldest until both the count and the byte bounds hold. Texts are cut before the
 * size is taken, so the charge added in append and the charge removed on eviction are the same
 * number.
 */
#include "dev_service/journal.h"

#include <algorithm>

namespace dev_service {

namespace {

// Cuts by bytes, so a 70,000-byte body keeps its first 65,536. shrink_to_fit asks for the spare
// capacity back, so the memory held matches the cut length.
void cut(std::string& text) {
  if (text.size() <= Journal::kTextLimit) return;
  text.resize(Journal::kTextLimit);
  text.shrink_to_fit();
}

}  // namespace

Journal::Journal(std::size_t maxEntries, std::size_t maxBytes)
    : maxEntries_(std::max<std::size_t>(maxEntries, 1)), maxBytes_(maxBytes) {}

// An estimate rather than exact heap use: the struct's own size, the text lengths, and a flat 64
// bytes for each parameter and each header.
std::size_t Journal::sizeOf(const JournalEntry& entry) {
  std::size_t size = sizeof(JournalEntry) + entry.method.size() + entry.path.size() +
                     entry.paramsJson.size() + entry.bodyText.size() + entry.replyBody.size();
  for (const auto& [key, value] : entry.params) size += 64 + key.size() + value.text.size();
  for (const auto& [name, value] : entry.headers) size += 64 + name.size() + value.size();
  return size;
}

// Sizes and cuts outside the lock so that other threads wait only for the push and the eviction.
void Journal::append(JournalEntry entry) {
  cut(entry.bodyText);
  cut(entry.paramsJson);
  cut(entry.replyBody);
  const std::size_t size = sizeOf(entry);
  std::lock_guard lock(mutex_);
  entry.sequence = nextSequence_++;
  entries_.push_back(std::move(entry));
  bytes_ += size;
  // The size() > 1 test keeps the newest entry even when it alone exceeds maxBytes_. With
  // maxEntries_ 3, a fourth append evicts the first entry.
  while (entries_.size() > 1 && (entries_.size() > maxEntries_ || bytes_ > maxBytes_)) {
    bytes_ -= sizeOf(entries_.front());
    entries_.pop_front();
  }
}

std::vector<JournalEntry> Journal::all() const {
  std::lock_guard lock(mutex_);
  return {entries_.begin(), entries_.end()};
}

std::vector<JournalEntry> Journal::forPath(std::string_view path) const {
  std::lock_guard lock(mutex_);
  std::vector<JournalEntry> found;
  for (const auto& entry : entries_) {
    if (entry.path == path) found.push_back(entry);
  }
  return found;
}

std::size_t Journal::count(std::string_view path) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [&](const JournalEntry& e) { return e.path == path; }));
}

// nextSequence_ is left as it is, so entries appended after a clear keep counting up from the last
// number.
void Journal::clear() {
  std::lock_guard lock(mutex_);
  entries_.clear();
  bytes_ = 0;
}

// The lock is held while `visit` runs: `visit` must not call this journal, because std::mutex
// cannot be locked twice by the same thread.
void Journal::forEach(const std::function<void(const JournalEntry&)>& visit) const {
  std::lock_guard lock(mutex_);
  for (const auto& entry : entries_) visit(entry);
}

}  // namespace dev_service
