// Dates as text with a fixed pattern ("yyyyMMdd", "yyyy-MM-dd HH:mm:ss").
//
// A formatter takes the current locale (Locale::current(): its calendar and
// digits, so th_TH writes Buddhist years) and the default time zone
// (TimeZone::defaultIdentifier()) when it is made. "Now" is
// Scheduler::shared().now(), so tests move it with the manual clock.
// Thread-safe; copies share one formatter.
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/value.h"

namespace platform {

class DateFormatter {
 public:
  explicit DateFormatter(std::string pattern);
  // Explicit locale and zone (empty: the defaults).
  DateFormatter(std::string pattern, std::string localeIdentifier, std::string timeZone);

  std::string stringFromDate(Date date) const;

  const std::string& dateFormat() const;
  const std::string& localeIdentifier() const;
  const std::string& timeZone() const;

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform
