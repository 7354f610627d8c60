#include "sdk/ui/orvel_image.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>

#include "platform/ui/scene/screen.h"
#include "platform/ui/text/utf16.h"
#include "sdk/core/config/sdk_resources.h"

namespace sdk {
namespace {

namespace fs = std::filesystem;
namespace ui = platform::ui;

// The bundle's images, decoded once: a screen asks for the same few icons
// each time it is built and laid out, and decoding a PNG costs far more than
// finding it. Entries are keyed by the file found, its size and its time of
// last change (a replaced file is decoded anew); the least recently used go
// first once the decoded pixels pass the budget.
class DecodedImages {
 public:
  std::shared_ptr<ui::Image> load(const fs::path& path) {
    const auto resolved = ui::Image::resolveImagePath(path, ui::Screen::mainScreen().scale());
    if (!resolved) return nullptr;
    struct stat file {};  // its time of last change and size, in one look
    if (::stat(resolved->c_str(), &file) != 0) return nullptr;
    std::string key = resolved->string();
    key += '\n';
    key += std::to_string(file.st_mtim.tv_sec);
    key += '.';
    key += std::to_string(file.st_mtim.tv_nsec);
    key += '\n';
    key += std::to_string(file.st_size);
    {
      std::lock_guard lock(mutex_);
      if (const auto it = index_.find(key); it != index_.end()) {
        entries_.splice(entries_.begin(), entries_, it->second);
        return it->second->image;
      }
    }
    auto image = ui::Image::imageWithContentsOfFile(*resolved);
    if (image) keep(std::move(key), image);
    return image;
  }

 private:
  // Decoded pixels kept at most: the icons and backgrounds of a few screens.
  static constexpr std::size_t kBudgetBytes = 8u << 20;

  struct Entry {
    std::string key;
    std::shared_ptr<ui::Image> image;
    std::size_t bytes;
  };

  static std::size_t pixelBytes(const ui::Image& image) {
    std::size_t total = 0;
    for (std::size_t frame = 0; frame < image.frameCount(); ++frame) {
      total += image.pixels(frame).size();
    }
    return total;
  }

  void keep(std::string key, const std::shared_ptr<ui::Image>& image) {
    const std::size_t bytes = pixelBytes(*image);
    if (bytes > kBudgetBytes) return;
    std::lock_guard lock(mutex_);
    if (index_.count(key)) return;  // another thread decoded it meanwhile
    while (!entries_.empty() && held_ + bytes > kBudgetBytes) {
      held_ -= entries_.back().bytes;
      index_.erase(entries_.back().key);
      entries_.pop_back();
    }
    entries_.push_front({std::move(key), image, bytes});
    index_.emplace(entries_.front().key, entries_.begin());
    held_ += bytes;
  }

  std::mutex mutex_;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
  std::size_t held_ = 0;
};

DecodedImages& decodedImages() {
  static DecodedImages* images = new DecodedImages();  // lives for the process
  return *images;
}

}  // namespace

std::shared_ptr<platform::ui::Image> orvelImgWithNamed(std::string_view name) {
  if (name.empty()) return nullptr;
  const auto folder = kqBundlePath();
  if (auto image = decodedImages().load(folder / std::string(name))) return image;
  const std::string doubled = platform::ui::replaceOccurrences(name, ".png", "@2x.png");
  if (auto image = decodedImages().load(folder / doubled)) return image;
  return platform::ui::Image::imageNamed(std::string(name));
}

}  // namespace sdk
