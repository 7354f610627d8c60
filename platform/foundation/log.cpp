#include "platform/foundation/log.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/foundation/dispatch.h"

namespace platform {

namespace {

struct CaptureBuffer {
  mutable std::mutex mutex;
  std::vector<std::string> lines;
};

// Live captures and the console. Never destroyed: threads may still log
// while the process exits.
struct LogSinks {
  std::mutex mutex;
  std::vector<std::shared_ptr<CaptureBuffer>> captures;
};

LogSinks& sinks() {
  static LogSinks* const instance = new LogSinks();
  return *instance;
}

// "YYYY-MM-DD HH:MM:SS.mmm" in local time.
std::string timestamp(double since1970) {
  double whole = std::floor(since1970);
  int millis = static_cast<int>(std::lround((since1970 - whole) * 1000.0));
  if (millis >= 1000) {
    whole += 1;
    millis -= 1000;
  }
  const std::time_t seconds = static_cast<std::time_t>(whole);
  std::tm parts{};
  localtime_r(&seconds, &parts);
  char text[40];
  const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  std::snprintf(text + length, sizeof text - length, ".%03d", millis);
  return text;
}

std::string vformat(const char* format, va_list args) {
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  std::string result(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(result.data(), result.size(), format, args);
  result.resize(static_cast<std::size_t>(length));
  return result;
}

}  // namespace

struct LogCapture::Impl : CaptureBuffer {};

void logLine(std::string_view line) {
  std::string text = timestamp(Scheduler::shared().since1970());
  text += ' ';
  text += line;
  text += '\n';
  auto& all = sinks();
  std::lock_guard lock(all.mutex);  // lines from several threads never interleave
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
  for (const auto& capture : all.captures) {
    std::lock_guard captureLock(capture->mutex);
    capture->lines.emplace_back(line);
  }
}

void logf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string line = vformat(format, args);
  va_end(args);
  logLine(line);
}

std::string stringf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string result = vformat(format, args);
  va_end(args);
  return result;
}

LogCapture::LogCapture() : impl_(std::make_shared<Impl>()) {
  auto& all = sinks();
  std::lock_guard lock(all.mutex);
  all.captures.push_back(impl_);
}

LogCapture::~LogCapture() {
  auto& all = sinks();
  std::lock_guard lock(all.mutex);
  std::erase(all.captures, std::static_pointer_cast<CaptureBuffer>(impl_));
}

std::vector<std::string> LogCapture::lines() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lines;
}

bool LogCapture::contains(std::string_view fragment) const {
  return count(fragment) > 0;
}

std::size_t LogCapture::count(std::string_view fragment) const {
  std::lock_guard lock(impl_->mutex);
  return static_cast<std::size_t>(std::count_if(
      impl_->lines.begin(), impl_->lines.end(),
      [fragment](const std::string& line) { return line.find(fragment) != std::string::npos; }));
}

void LogCapture::clear() {
  std::lock_guard lock(impl_->mutex);
  impl_->lines.clear();
}

}  // namespace platform
