/*
 * Loads images from URLs, keeping one fetch per URL and a cache of decoded images, and puts the
 * results into image views and buttons. A request reaches WebImageManager::loadImage, which
 * answers at once from the cache or adds a waiter to the list for that URL. The first waiter
 * starts the fetcher, and its answer is decoded and handed to the main queue. There fetched caches
 * it and calls every waiter. A separate map from target to request id ensures that only the newest
 * request for a view, or for a button state, sets an image.
 */
#include "platform/widgets/web_image.h"

#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url_session.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/main_thread.h"
#include "platform/widgets/animated_image.h"

namespace platform::widgets {
namespace {

void fetchWithURLSession(const std::string& url, std::function<void(std::optional<Bytes>)> done) {
  URLRequest request;
  request.url = url;
  auto task = URLSession::shared().dataTask(request, [done](std::optional<Bytes> data,
                                                            std::optional<HTTPURLResponse> response,
                                                            std::optional<URLError> error) {
    // Any error, a missing response or data, or a status outside 200..299 is reported as a failure
    // with no data.
    if (error || !response || response->statusCode < 200 || response->statusCode >= 300 || !data) {
      done(std::nullopt);
      return;
    }
    done(std::move(data));
  });
  task->resume();
  // The shared session lets a transfer run for days; an image fetch gets its
  // own bound, past which it ends (cancelled, so failed: the placeholder stays).
  DispatchQueue::global().after(WebImageManager::kFetchResourceTimeout,
                                [task = std::move(task)] { task->cancel(); });
}

// The file name of an address: the last path segment, without query or fragment.
std::string fileNameOf(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Which request each image view (or button state) waits for.
struct TargetKey {
  // Image views use state 0, and buttons use their control state plus 1.
  const void* target;
  unsigned state;
  auto operator<=>(const TargetKey&) const = default;
};

std::map<TargetKey, std::uint64_t>& targetRequests() {
  static std::map<TargetKey, std::uint64_t> requests;
  return requests;
}

void cancelTarget(TargetKey key) {
  auto& requests = targetRequests();
  if (auto it = requests.find(key); it != requests.end()) {
    WebImageManager::shared().cancel(it->second);
    requests.erase(it);
  }
}

// Starts a request for a target; `apply` runs with the image on success
// while the target lives and this is still its newest request.
template <class T>
void requestForTarget(T& target, unsigned state, const std::string& url,
                      std::function<void(T&, std::shared_ptr<ui::Image>)> apply) {
  const TargetKey key{&target, state};
  // Cancels the earlier request for the same target and state first. An empty URL therefore only
  // cancels.
  cancelTarget(key);
  if (url.empty()) return;
  auto weak = ui::weakOf(&target);
  // The id and the answered flag are shared with the callback, because loadImage may call it
  // before it returns.
  auto id = std::make_shared<std::uint64_t>(0);
  auto answered = std::make_shared<bool>(false);
  const std::uint64_t request = WebImageManager::shared().loadImage(
      url, [weak, key, id, answered, apply](std::shared_ptr<ui::Image> image) {
        *answered = true;
        auto& requests = targetRequests();
        auto it = requests.find(key);
        // A synchronous cache answer comes before the id is known.
        if (*id != 0) {
          // An asynchronous answer is applied only while the map still names this request. If the
          // target has been cancelled or given a newer request, the answer is dropped.
          if (it == requests.end() || it->second != *id) return;
          requests.erase(it);
        }
        auto view = weak.lock();
        if (view && image) apply(*view, std::move(image));
      });
  *id = request;
  // A cache hit returns 0 and has already been answered, so nothing is recorded.
  if (request != 0 && !*answered) targetRequests()[key] = request;
}

}  // namespace

WebImageManager::WebImageManager() : fetcher_(fetchWithURLSession) {}

WebImageManager& WebImageManager::shared() {
  // Lives for the whole process: a fetch's answer may still come while the
  // process exits.
  static WebImageManager* const manager = new WebImageManager();
  return *manager;
}

void WebImageManager::setFetcher(Fetcher fetcher) {
  UI_ASSERT_MAIN_THREAD();
  // A null fetcher puts the URL-session fetcher back.
  fetcher_ = fetcher ? std::move(fetcher) : Fetcher(fetchWithURLSession);
  // Fetches of the old fetcher are forgotten: their requests are dropped
  // and their late answers ignored.
  ++fetcherGeneration_;
  waiting_.clear();
}

void WebImageManager::clearCache() {
  cache_.clear();
}

std::shared_ptr<ui::Image> WebImageManager::cachedImage(const std::string& url) const {
  auto it = cache_.find(url);
  return it == cache_.end() ? nullptr : it->second;
}

std::shared_ptr<ui::Image> WebImageManager::decode(const Bytes& data, const std::string& url) {
  const double scale = ui::Image::scaleForFileName(fileNameOf(url));
  if (isGIFData(data)) return animatedImageWithGIFData(data, scale);
  return ui::Image::imageWithData(data, scale);
}

std::uint64_t WebImageManager::loadImage(const std::string& url, Completion completion) {
  UI_ASSERT_MAIN_THREAD();
  // A cache hit calls the completion at once, on the caller's stack, and returns 0 instead of an
  // id.
  if (auto cached = cachedImage(url)) {
    if (completion) completion(cached);
    return 0;
  }
  const std::uint64_t id = ++nextId_;
  auto& waiters = waiting_[url];
  waiters.push_back({id, std::move(completion)});
  // Later requests for a URL that is already being fetched only add a waiter. A single fetch
  // serves them all.
  if (waiters.size() > 1) return id;  // joins the running fetch
  ++fetches_;
  const std::uint64_t generation = fetcherGeneration_;
  fetcher_(url, [url, generation](std::optional<Bytes> data) {
    // Decoding runs wherever the fetcher calls back. Only the hand-off to the waiters moves to the
    // main queue.
    std::shared_ptr<ui::Image> image = data ? decode(*data, url) : nullptr;
    if (data && !image) logLine("WebImageManager: cannot decode the image at " + url);
    DispatchQueue::main().async([url, image, generation] {
      auto& manager = shared();
      // Answers from a replaced fetcher are dropped, since their waiter lists were cleared.
      if (generation == manager.fetcherGeneration_) manager.fetched(url, image);
    });
  });
  return id;
}

void WebImageManager::cancel(std::uint64_t request) {
  UI_ASSERT_MAIN_THREAD();
  for (auto& [url, waiters] : waiting_) {
    // Only the waiter is removed. The fetch goes on, and a successful answer still fills the
    // cache.
    std::erase_if(waiters, [request](const Waiter& w) { return w.id == request; });
  }
}

void WebImageManager::fetched(const std::string& url, std::shared_ptr<ui::Image> image) {
  auto it = waiting_.find(url);
  std::vector<Waiter> waiters;
  if (it != waiting_.end()) {
    // The waiter list is taken out before any completion runs, so a completion that requests the
    // same URL gets a fresh list.
    waiters = std::move(it->second);
    waiting_.erase(it);
  }
  // Only successful images are cached. On failure the waiters get null, and a later request
  // fetches again.
  if (image) cache_[url] = image;
  for (auto& waiter : waiters) {
    if (waiter.completion) waiter.completion(image);
  }
}

void setImageWithURL(ui::ImageView& imageView, const std::string& url,
                     std::shared_ptr<ui::Image> placeholder) {
  UI_ASSERT_MAIN_THREAD();
  // The placeholder is shown straight away. A cache hit then replaces it inside this same call.
  imageView.setImage(std::move(placeholder));
  requestForTarget<ui::ImageView>(imageView, 0, url,
                                  [](ui::ImageView& view, std::shared_ptr<ui::Image> image) {
                                    view.setImage(std::move(image));
                                  });
}

void setImageWithURL(ui::Button& button, const std::string& url, unsigned forState,
                     std::shared_ptr<ui::Image> placeholder) {
  UI_ASSERT_MAIN_THREAD();
  button.setImage(std::move(placeholder), forState);
  // Each button state is its own target key, so loads for different states do not replace each
  // other.
  requestForTarget<ui::Button>(button, forState + 1, url,
                               [forState](ui::Button& b, std::shared_ptr<ui::Image> image) {
                                 b.setImage(std::move(image), forState);
                               });
}

void cancelImageLoad(const ui::ImageView& imageView) {
  cancelTarget({&imageView, 0});
}

void cancelImageLoad(const ui::Button& button, unsigned forState) {
  cancelTarget({&button, forState + 1});
}

}  // namespace platform::widgets
