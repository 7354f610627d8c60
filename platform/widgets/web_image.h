// The image download and cache extension for image views and buttons.
//
// setImageWithURL(view, url, placeholder) shows the placeholder at once; the
// downloaded image replaces it later on the main queue (at once when it is
// already in the memory cache); on failure the placeholder stays. A new
// request for the same image view (or the same button and state) cancels
// the older one, so a late answer never overwrites a newer image.
//
// Downloads go through a fetcher: by default a GET through the process's URL
// session (2xx bodies only), which ends a fetch still running after
// kFetchResourceTimeout (scheduler clock) as failed; tests replace it. One fetch per address runs
// at a time; every request waiting for it gets the result. GIF data decodes into an animated image,
// other data through the image decoder at the scale the address's file name gives ("@2x"). Main
// thread only, except that a fetcher may call its `done` from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/value.h"
#include "platform/ui/graphics/image.h"

namespace platform::ui {
class Button;
class ImageView;
}  // namespace platform::ui

namespace platform::widgets {

class WebImageManager {
 public:
  // `done` gets the body, or nothing on failure; it may run on any thread.
  using Fetcher =
      std::function<void(const std::string& url, std::function<void(std::optional<Bytes>)> done)>;
  using Completion = std::function<void(std::shared_ptr<ui::Image>)>;

  static WebImageManager& shared();

  // The longest the URL-session fetcher lets one download take.
  static constexpr double kFetchResourceTimeout = 60;  // seconds

  // Null puts back the URL-session fetcher. Requests waiting for the old
  // fetcher are dropped.
  void setFetcher(Fetcher fetcher);
  // The fetcher in use (to wrap it).
  const Fetcher& fetcher() const { return fetcher_; }
  void clearCache();
  std::shared_ptr<ui::Image> cachedImage(const std::string& url) const;
  std::size_t cachedImageCount() const { return cache_.size(); }
  // Fetches started so far (cache hits and joined fetches do not count).
  std::size_t fetchCount() const { return fetches_; }

  // The image at `url`, from the cache or a fetch. The completion runs on
  // the main queue (null image on failure); never for a cancelled request.
  // Returns the request's id (0 when the cache answered at once, with the
  // completion already run).
  std::uint64_t loadImage(const std::string& url, Completion completion);
  void cancel(std::uint64_t request);

  // Decodes downloaded data (GIF: animated).
  static std::shared_ptr<ui::Image> decode(const Bytes& data, const std::string& url);

  WebImageManager(const WebImageManager&) = delete;
  WebImageManager& operator=(const WebImageManager&) = delete;

 private:
  WebImageManager();
  void fetched(const std::string& url, std::shared_ptr<ui::Image> image);

  struct Waiter {
    std::uint64_t id;
    Completion completion;
  };
  Fetcher fetcher_;
  std::map<std::string, std::shared_ptr<ui::Image>> cache_;
  std::map<std::string, std::vector<Waiter>> waiting_;
  std::uint64_t nextId_ = 0;
  std::size_t fetches_ = 0;
  std::uint64_t fetcherGeneration_ = 0;
};

// sd_setImageWithURL:placeholderImage:
void setImageWithURL(ui::ImageView& imageView, const std::string& url,
                     std::shared_ptr<ui::Image> placeholder = {});
// sd_setImageWithURL:forState:placeholderImage:
void setImageWithURL(ui::Button& button, const std::string& url, unsigned forState,
                     std::shared_ptr<ui::Image> placeholder = {});
// Cancels the running request of an image view (or a button's state).
void cancelImageLoad(const ui::ImageView& imageView);
void cancelImageLoad(const ui::Button& button, unsigned forState);

}  // namespace platform::widgets
