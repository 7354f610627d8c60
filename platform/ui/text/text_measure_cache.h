// A small bounded cache of text measurements, least recently used out first.
// Laying out a screen asks for the same sizes again and again (the layout
// solver measures a label in each of its passes, and every layout pass of a
// screen measures the same texts), and a real measurement shapes the text
// with its fonts each time. The key holds everything that decides the size
// (see PangoTextMeasurer::cacheKey). Not thread-safe: one per measurer,
// which is main thread only.
#pragma once

#include <cstddef>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "platform/ui/graphics/geometry.h"

namespace platform::ui {

class TextMeasureCache {
 public:
  explicit TextMeasureCache(std::size_t capacity = kDefaultCapacity);
  TextMeasureCache(const TextMeasureCache&) = delete;
  TextMeasureCache& operator=(const TextMeasureCache&) = delete;

  // The size kept under `key`, which becomes the most recently used.
  std::optional<Size> find(std::string_view key);
  // Keeps `size` under `key`; the least recently used entry goes when full.
  void insert(std::string key, Size size);
  void clear();

  std::size_t size() const { return entries_.size(); }
  std::size_t capacity() const { return capacity_; }

  // A few screens' worth of texts, in every language a player switches to.
  static constexpr std::size_t kDefaultCapacity = 512;

 private:
  using Entry = std::pair<std::string, Size>;
  std::size_t capacity_;
  std::list<Entry> entries_;  // most recently used first
  // Keys view the strings held by the list's nodes, which never move.
  std::unordered_map<std::string_view, std::list<Entry>::iterator> index_;
};

}  // namespace platform::ui
