/*
 * Least-recently-used cache. A list, most recently used first, owns the entries, and a hash map
 * from key views to list iterators finds them. Splicing moves a hit to the front without
 * invalidating the iterators or the strings that the keys view.
 */
#include "platform/ui/text/text_measure_cache.h"

#include <algorithm>

namespace platform::ui {

TextMeasureCache::TextMeasureCache(std::size_t capacity)
    : capacity_(std::max<std::size_t>(capacity, 1)) {
  index_.reserve(capacity_);
}

std::optional<Size> TextMeasureCache::find(std::string_view key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return std::nullopt;
  entries_.splice(entries_.begin(), entries_, it->second);
  return it->second->second;
}

void TextMeasureCache::insert(std::string key, Size size) {
  if (const auto it = index_.find(key); it != index_.end()) {
    it->second->second = size;
    entries_.splice(entries_.begin(), entries_, it->second);
    return;
  }
  if (entries_.size() >= capacity_) {
    // Erases from the index before pop_back, because the index key views the string owned by that
    // node.
    index_.erase(entries_.back().first);
    entries_.pop_back();
  }
  entries_.emplace_front(std::move(key), size);
  // The map key views the string now inside the list node, not the moved-from parameter.
  index_.emplace(entries_.front().first, entries_.begin());
}

void TextMeasureCache::clear() {
  index_.clear();
  entries_.clear();
}

}  // namespace platform::ui
