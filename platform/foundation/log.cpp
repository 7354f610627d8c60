#include "platform/foundation/log.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

// Set once the thread's ThreadLog is gone (a line logged by a thread-local
// or static object's destructor at exit).
thread_local bool tThreadLogGone = false;

// What a thread keeps for its log lines: the text of the last second it
// stamped, the line being written, and the lines of an open LogBatch.
struct ThreadLog {
  std::time_t second = -1;
  long zoneOffset = 0;             // `timezone` then
  const char* zoneName = nullptr;  // `tzname[0]` then
  char secondText[32] = {};
  std::size_t secondLength = 0;
  std::string line;
  std::string pending;
  int batches = 0;
};

// Null once the thread's own has gone.
ThreadLog* threadLog() {
  struct Owned {
    ThreadLog log;
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() { tThreadLogGone = true; }
  };
  if (tThreadLogGone) return nullptr;
  thread_local Owned owned;
  return &owned.log;
}

// Past this a thread's buffers are let go once written.
constexpr std::size_t kKeptLogBytes = 16 * 1024;

void release(std::string& text) {
  text.clear();
  if (text.capacity() > kKeptLogBytes) text.shrink_to_fit();
}

// Appends "YYYY-MM-DD HH:MM:SS.mmm" in local time; the date and time of a
// second are worked out once (again after the time zone was set anew).
void appendTimestamp(std::string& out, ThreadLog& log, double since1970) {
  double whole = std::floor(since1970);
  int millis = static_cast<int>(std::lround((since1970 - whole) * 1000.0));
  if (millis >= 1000) {
    whole += 1;
    millis -= 1000;
  }
  const std::time_t seconds = static_cast<std::time_t>(whole);
  if (seconds != log.second || timezone != log.zoneOffset || tzname[0] != log.zoneName) {
    std::tm parts{};
    localtime_r(&seconds, &parts);
    log.secondLength =
        std::strftime(log.secondText, sizeof log.secondText, "%Y-%m-%d %H:%M:%S", &parts);
    log.second = seconds;
    log.zoneOffset = timezone;
    log.zoneName = tzname[0];
  }
  const char fraction[4] = {'.', static_cast<char>('0' + millis / 100),
                            static_cast<char>('0' + millis / 10 % 10),
                            static_cast<char>('0' + millis % 10)};
  out.append(log.secondText, log.secondLength);
  out.append(fraction, sizeof fraction);
}

// Writes to the console with the sinks' mutex held: straight to the file
// descriptor (stderr is unbuffered, so nothing of its own is pending).
void writeConsoleLocked(const std::string& text) {
  const char* at = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(STDERR_FILENO, at, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;  // nowhere to write to: the line is lost, as with fwrite
    at += written;
    left -= static_cast<std::size_t>(written);
  }
}

// A text of up to 255 bytes is formatted once, into the stack, longer ones
// again at their length.
std::string vformat(const char* format, va_list args) {
  char shortText[256];
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(shortText, sizeof shortText, format, copy);
  va_end(copy);
  if (length <= 0) return {};
  if (static_cast<std::size_t>(length) < sizeof shortText) {
    return std::string(shortText, static_cast<std::size_t>(length));
  }
  std::string result(static_cast<std::size_t>(length) + 1, '\0');
  std::vsnprintf(result.data(), result.size(), format, args);
  result.resize(static_cast<std::size_t>(length));
  return result;
}

}  // namespace

struct LogCapture::Impl : CaptureBuffer {};

void logLine(std::string_view line) {
  ThreadLog* own = threadLog();
  ThreadLog late;  // for a line logged after the thread's own has gone
  ThreadLog& log = own ? *own : late;
  const bool batched = log.batches > 0;
  std::string& text = batched ? log.pending : log.line;
  if (!batched) text.clear();
  appendTimestamp(text, log, Scheduler::shared().since1970());
  text += ' ';
  text += line;
  text += '\n';
  auto& all = sinks();
  {
    std::lock_guard lock(all.mutex);  // lines from several threads never interleave
    if (!batched) writeConsoleLocked(text);
    for (const auto& capture : all.captures) {
      std::lock_guard captureLock(capture->mutex);
      capture->lines.emplace_back(line);
    }
  }
  if (!batched && text.capacity() > kKeptLogBytes) release(text);
}

LogBatch::LogBatch() {
  if (ThreadLog* log = threadLog()) ++log->batches;
}

LogBatch::~LogBatch() {
  ThreadLog* log = threadLog();
  if (!log || --log->batches > 0 || log->pending.empty()) return;
  {
    std::lock_guard lock(sinks().mutex);
    writeConsoleLocked(log->pending);
  }
  release(log->pending);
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
