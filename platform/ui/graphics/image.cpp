/*
 * Loads images from files or bytes into RGBA frames at a pixel scale, and answers size, animation
 * timing, pixel access and transformed drawing. imageNamed joins a name to the bundle's resource
 * path; imageWithContentsOfFile resolves that path to a real file for the main screen's scale,
 * reads it and decodes it through imageWithData with the scale taken from the file name.
 * Resolution tries exact names before case-insensitive ones and caches each answer while its
 * directory stays unchanged. Width and height are kept in pixels; sizes in points divide them by
 * the scale.
 */
#include "platform/ui/graphics/image.h"

#include <stb/stb_image.h>
#include <sys/stat.h>
#include <time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <tuple>
#include <unordered_map>

#include "platform/foundation/bundle.h"
#include "platform/ui/scene/screen.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;

bool isFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::optional<fs::path> caseInsensitiveMatch(const fs::path& path) {
  const fs::path dir = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string wanted = lower(path.filename().string());
  std::error_code ec;
  // Read errors end the scan, so an unreadable directory counts as no match.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec) && lower(it->path().filename().string()) == wanted) {
      return it->path();
    }
  }
  return std::nullopt;
}

// Only one digit between "@" and "x" counts: "icon@2x" matches, "icon@10x" does not.
bool hasScaleSuffix(const std::string& stem) {
  return stem.size() >= 3 && stem[stem.size() - 3] == '@' &&
         std::isdigit(static_cast<unsigned char>(stem[stem.size() - 2])) && stem.back() == 'x';
}

std::optional<Bytes> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool isGif(const Bytes& data) {
  return data.size() >= 6 && data[0] == 'G' && data[1] == 'I' && data[2] == 'F' && data[3] == '8';
}

}  // namespace

Image::Image(int width, int height, double scale, std::vector<Frame> frames, std::string fileName)
    : width_(width),
      height_(height),
      scale_(scale > 0 ? scale : 1),
      frames_(std::move(frames)),
      fileName_(std::move(fileName)) {}

// Cuts any "~" suffix, then reads the digit of an "@Nx" ending: "icon@2x~ipad.png" gives 2,
// "icon~ipad.png" gives 1.
double Image::scaleForFileName(const std::string& fileName) {
  std::string stem = fs::path(fileName).stem().string();
  if (auto tilde = stem.find('~'); tilde != std::string::npos) stem = stem.substr(0, tilde);
  if (hasScaleSuffix(stem)) return stem[stem.size() - 2] - '0';
  return 1;
}

namespace {

// What a directory's entries are as of now: its identity and its last
// change (adding, removing or renaming an entry sets it to the time of the
// change); none when it cannot be read, or when that change is so recent
// that another one in the same tick of the file system's clock could leave
// it as it is.
using DirectoryStamp = std::tuple<dev_t, ino_t, time_t, long>;
constexpr time_t kSettledSeconds = 2;

std::optional<DirectoryStamp> settledDirectoryStamp(const fs::path& directory) {
  struct stat info {};
  if (::stat(directory.empty() ? "." : directory.c_str(), &info) != 0) return std::nullopt;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // A directory changed under two seconds ago gives no stamp, so its paths are resolved afresh and
  // not cached: changed at second 100 and asked at 101, nothing is kept.
  if (now.tv_sec - info.st_mtim.tv_sec < kSettledSeconds) return std::nullopt;
  return DirectoryStamp{info.st_dev, info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// The image paths resolved so far, each with the stamp of the directory its
// candidates are in: while that directory is unchanged, the same candidates
// exist and the answer stands, found with one look at the directory instead
// of one per candidate (a screen asks for the same icons each time it is
// built). Any thread.
class ResolvedPaths {
 public:
  // The outer optional is empty when the key is unknown or its directory changed; an empty inner
  // value is a remembered miss.
  std::optional<std::optional<fs::path>> find(const std::string& key, const DirectoryStamp& stamp) {
    std::lock_guard lock(mutex_);
    const auto it = known_.find(key);
    if (it == known_.end() || it->second.stamp != stamp) return std::nullopt;
    return it->second.resolved;
  }
  void keep(std::string key, const DirectoryStamp& stamp, const std::optional<fs::path>& resolved) {
    std::lock_guard lock(mutex_);
    // At 1024 entries the whole map is dropped at once, keeping it bounded.
    if (known_.size() >= kMostKept) known_.clear();
    known_[std::move(key)] = {stamp, resolved};
  }

 private:
  static constexpr std::size_t kMostKept = 1024;
  struct Known {
    DirectoryStamp stamp;
    std::optional<fs::path> resolved;
  };
  std::mutex mutex_;
  std::unordered_map<std::string, Known> known_;
};

ResolvedPaths& resolvedPaths() {
  static auto* paths = new ResolvedPaths();  // lives for the process
  return *paths;
}

std::optional<fs::path> resolveAmongCandidates(const fs::path& path, int scale) {
  std::vector<fs::path> candidates{path};
  const std::string ext = path.has_extension() ? path.extension().string() : ".png";
  if (!path.has_extension()) candidates.push_back(fs::path(path.string() + ".png"));
  const std::string stem = path.has_extension() ? path.stem().string() : path.filename().string();
  if (!hasScaleSuffix(stem)) {
    const fs::path dir = path.parent_path();
    std::vector<int> scales{scale, 2, 3};
    std::vector<int> tried;
    for (int s : scales) {
      if (s < 2 || std::find(tried.begin(), tried.end(), s) != tried.end()) continue;
      tried.push_back(s);
      candidates.push_back(dir / (stem + "@" + std::to_string(s) + "x" + ext));
    }
  }
  for (const auto& candidate : candidates) {
    if (isFile(candidate)) return candidate;
  }
  // Case-insensitive matches are tried only after every candidate missed exactly, so an exact @2x
  // file beats a differently cased plain name.
  for (const auto& candidate : candidates) {
    if (auto match = caseInsensitiveMatch(candidate)) return match;
  }
  return std::nullopt;
}

}  // namespace

std::optional<fs::path> Image::resolveImagePath(const fs::path& path, double screenScale) {
  if (path.empty()) return std::nullopt;
  // The screen scale is rounded to a whole number: 2.6 becomes 3.
  const int scale = static_cast<int>(std::lround(screenScale));
  std::string key = path.string();
  key += '\n';
  key += std::to_string(scale);
  const auto stamp = settledDirectoryStamp(path.parent_path());
  // Without a settled stamp nothing is cached and the answer is worked out each time.
  if (!stamp) return resolveAmongCandidates(path, scale);
  if (auto known = resolvedPaths().find(key, *stamp)) return *known;
  auto resolved = resolveAmongCandidates(path, scale);
  resolvedPaths().keep(std::move(key), *stamp, resolved);
  return resolved;
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const fs::path& path) {
  const auto resolved = resolveImagePath(path, Screen::mainScreen().scale());
  if (!resolved) return nullptr;
  const auto data = readFile(*resolved);
  if (!data) return nullptr;
  const std::string name = resolved->filename().string();
  // The scale comes from the resolved file's name, not the screen: falling back to "star.png" on a
  // 3x screen still gives scale 1.
  auto decoded = imageWithData(*data, scaleForFileName(name));
  if (!decoded) return nullptr;
  return std::make_shared<Image>(decoded->width_, decoded->height_, decoded->scale_,
                                 std::move(decoded->frames_), name);
}

std::shared_ptr<Image> Image::imageNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  return imageWithContentsOfFile(Bundle::main().resourcePath() / name);
}

// Asks stb_image for four channels, so every frame is RGBA whatever the file holds. Empty or
// undecodable data gives null.
std::shared_ptr<Image> Image::imageWithData(const Bytes& data, double scale) {
  if (data.empty()) return nullptr;
  const auto* bytes = data.data();
  const int length = static_cast<int>(data.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  std::vector<Frame> frames;
  if (isGif(data)) {
    int* delays = nullptr;
    int count = 0;
    stbi_uc* pixels =
        stbi_load_gif_from_memory(bytes, length, &delays, &width, &height, &count, &channels, 4);
    if (!pixels) return nullptr;
    // The GIF decoder returns all frames back to back in one buffer, each width × height × 4
    // bytes.
    const std::size_t frameSize = static_cast<std::size_t>(width) * height * 4;
    for (int f = 0; f < count; ++f) {
      Frame frame;
      frame.rgba.assign(pixels + frameSize * f, pixels + frameSize * (f + 1));
      // Delays arrive in milliseconds: 100 becomes 0.1 seconds; with no delay array each frame
      // gets 0.
      frame.delay = delays ? delays[f] / 1000.0 : 0;
      frames.push_back(std::move(frame));
    }
    stbi_image_free(pixels);
    stbi_image_free(delays);
  } else {
    stbi_uc* pixels = stbi_load_from_memory(bytes, length, &width, &height, &channels, 4);
    if (!pixels) return nullptr;
    Frame frame;
    frame.rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    frames.push_back(std::move(frame));
    stbi_image_free(pixels);
  }
  if (frames.empty()) return nullptr;
  return std::make_shared<Image>(width, height, scale, std::move(frames));
}

std::shared_ptr<Image> Image::solidColor(Size points, Color color, double scale) {
  // Pixel size is the point size times the scale, rounded, at least 1: 10.2 points at scale 2
  // gives 20 pixels, 0 points gives 1.
  const int width = std::max(1, static_cast<int>(std::lround(points.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(points.height * scale)));
  Frame frame;
  frame.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  const auto channel = [](double v) {
    // Channels are clamped to 0...1 first, so out-of-range colours saturate instead of wrapping.
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
  };
  for (std::size_t i = 0; i < frame.rgba.size(); i += 4) {
    frame.rgba[i] = channel(color.r);
    frame.rgba[i + 1] = channel(color.g);
    frame.rgba[i + 2] = channel(color.b);
    frame.rgba[i + 3] = channel(color.a);
  }
  std::vector<Frame> frames;
  frames.push_back(std::move(frame));
  return std::make_shared<Image>(width, height, scale, std::move(frames));
}

Size Image::size() const {
  // 60 × 40 pixels at scale 2 is 30 × 20 points.
  return {width_ / scale_, height_ / scale_};
}

double Image::duration() const {
  if (!isAnimated()) return 0;
  double total = 0;
  for (const auto& f : frames_) total += f.delay;
  return total;
}

double Image::frameDelay(std::size_t frame) const {
  return frame < frames_.size() ? frames_[frame].delay : 0;
}

std::size_t Image::frameIndexAt(double seconds) const {
  const double total = duration();
  if (total <= 0) return 0;
  // Negative times clamp to 0 and time wraps over the total: with delays 0.1, 0.2, 0.1, time 0.55
  // becomes 0.15 and lands in frame 1.
  double t = std::fmod(std::max(0.0, seconds), total);
  for (std::size_t f = 0; f < frames_.size(); ++f) {
    if (t < frames_[f].delay) return f;
    t -= frames_[f].delay;
  }
  return frames_.size() - 1;
}

const std::vector<std::uint8_t>& Image::pixels(std::size_t frame) const {
  // An index past the end reads the last frame.
  return frames_[std::min(frame, frames_.size() - 1)].rgba;
}

}  // namespace platform::ui

namespace platform::ui {

// Composites `image`, mapped through transform from its points into this image's points, over a
// copy of pixels() and returns a new single-frame image of this image's size and scale; this image
// itself is unchanged.
std::shared_ptr<Image> Image::drawingImage(const Image& image, const Transform& transform) const {
  std::vector<std::uint8_t> rgba = pixels();
  const Transform& t = transform;
  const double det = t.a * t.d - t.b * t.c;
  // A near-zero or non-finite determinant has no usable inverse, so the copy comes back undrawn.
  if (std::abs(det) > 1e-12 && std::isfinite(det)) {
    // The inverse maps a point of this image back into `image`.
    const Transform inverse{t.d / det,
                            -t.b / det,
                            -t.c / det,
                            t.a / det,
                            (t.c * t.ty - t.d * t.tx) / det,
                            (t.b * t.tx - t.a * t.ty) / det};
    const std::vector<std::uint8_t>& source = image.pixels();
    for (int y = 0; y < height_; ++y) {
      for (int x = 0; x < width_; ++x) {
        // Samples at each pixel's centre in points, then takes the source pixel containing that
        // point at the source's own scale, so images of differing scales line up.
        const Point at = inverse.apply({(x + 0.5) / scale_, (y + 0.5) / scale_});
        const double sx = std::floor(at.x * image.scale_);
        const double sy = std::floor(at.y * image.scale_);
        // Points mapping outside the source leave the destination pixel as it was.
        if (sx < 0 || sy < 0 || sx >= image.width_ || sy >= image.height_) continue;
        const std::uint8_t* src =
            &source[(static_cast<std::size_t>(sy) * image.width_ + static_cast<std::size_t>(sx)) *
                    4];
        std::uint8_t* dst = &rgba[(static_cast<std::size_t>(y) * width_ + x) * 4];
        // Straight alpha: out = src + dst x (1 - src alpha).
        const double sa = src[3] / 255.0;
        const double da = dst[3] / 255.0;
        // A half-transparent source over an opaque pixel gives oa = 1, each channel close to the
        // average of the two.
        const double oa = sa + da * (1 - sa);
        for (int c = 0; c < 3; ++c) {
          // Channels are weighted by their alphas and divided by the result alpha; a fully
          // transparent result gets 0.
          const double value = oa > 0 ? (src[c] * sa + dst[c] * da * (1 - sa)) / oa : 0;
          dst[c] = static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0)));
        }
        dst[3] = static_cast<std::uint8_t>(std::lround(oa * 255));
      }
    }
  }
  std::vector<Frame> frames;
  frames.push_back({std::move(rgba), 0});
  return std::make_shared<Image>(width_, height_, scale_, std::move(frames));
}

}  // namespace platform::ui
