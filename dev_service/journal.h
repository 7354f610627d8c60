// The service's request journal: the latest requests, bounded both by count
// and by bytes. The decoded parameters (what tests read back) are kept whole;
// the raw body, the decrypted text and the reply of a large request are cut
// to their first kTextLimit bytes, so a burst of large uploads cannot grow
// the process without bound.
//
// Threads: every member is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "dev_service/dev_service.h"

namespace dev_service {

class Journal {
 public:
  static constexpr std::size_t kTextLimit = 64 * 1024;

  Journal(std::size_t maxEntries, std::size_t maxBytes);

  // Cuts the entry's texts, numbers it and appends it; the oldest entries
  // go until both bounds hold again (the newest entry always stays).
  void append(JournalEntry entry);

  std::vector<JournalEntry> all() const;
  std::vector<JournalEntry> forPath(std::string_view path) const;
  std::size_t count(std::string_view path) const;
  void clear();
  // Calls `visit` for each entry, oldest first, under the journal's lock.
  void forEach(const std::function<void(const JournalEntry&)>& visit) const;

  // The bytes an entry is charged with.
  static std::size_t sizeOf(const JournalEntry& entry);

 private:
  const std::size_t maxEntries_;
  const std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::deque<JournalEntry> entries_;
  std::size_t bytes_ = 0;
  std::uint64_t nextSequence_ = 1;
};

}  // namespace dev_service
