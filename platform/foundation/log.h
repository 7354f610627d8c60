// Console logging: one line per call with a time stamp, always on.
// Tests capture lines with LogCapture.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes one line (NSLog).
void logLine(std::string_view line);
// printf-style; "%@" is not supported: format values with description().
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf into a std::string (stringWithFormat: for the texts the system builds).
std::string stringf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// While alive, the lines the calling thread logs reach the console together,
// in one write when the outermost batch on the thread ends (in the order
// logged, each with the time it was logged); captures get them at once. For
// a thread that logs a few lines in one short stretch of work.
class LogBatch {
 public:
  LogBatch();
  ~LogBatch();
  LogBatch(const LogBatch&) = delete;
  LogBatch& operator=(const LogBatch&) = delete;
};

// While alive, records every logged line (all threads). Nested captures each
// see every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool contains(std::string_view fragment) const;
  std::size_t count(std::string_view fragment) const;
  void clear();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform
