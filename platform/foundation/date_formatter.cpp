/*
 * Wraps one ICU SimpleDateFormat, built once from a pattern, a locale identifier and a time-zone
 * identifier, and turns Dates into UTF-8 text with it. The shared Impl lets copies use one
 * formatter, and its mutex lets only one call format at a time. The accessors return the strings
 * as stored, not ICU's canonical forms.
 */
#include "platform/foundation/date_formatter.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <mutex>

#include "platform/foundation/locale.h"
#include "platform/foundation/time_zone.h"

namespace platform {

struct DateFormatter::Impl {
  std::string pattern;
  std::string localeIdentifier;
  std::string timeZone;
  std::mutex mutex;  // ICU formatters are not safe to share between threads
  std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(std::string pattern)
    : DateFormatter(std::move(pattern), std::string(), std::string()) {}

DateFormatter::DateFormatter(std::string pattern, std::string localeIdentifier,
                             std::string timeZone)
    : impl_(std::make_shared<Impl>()) {
  impl_->pattern = std::move(pattern);
  // An empty identifier is resolved once, here, so later changes to the current locale do not
  // reach this formatter.
  impl_->localeIdentifier =
      localeIdentifier.empty() ? Locale::current().identifier() : std::move(localeIdentifier);
  impl_->timeZone = timeZone.empty() ? TimeZone::defaultIdentifier() : std::move(timeZone);

  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::createCanonical(impl_->localeIdentifier.c_str());
  auto format = std::make_unique<icu::SimpleDateFormat>(
      icu::UnicodeString::fromUTF8(impl_->pattern), locale, status);
  // The strings are already stored, so the accessors still answer when ICU rejects the pattern.
  if (U_FAILURE(status)) return;  // stringFromDate() then answers ""
  format->adoptTimeZone(
      icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(impl_->timeZone)));
  impl_->format = std::move(format);
}

std::string DateFormatter::stringFromDate(Date date) const {
  std::lock_guard lock(impl_->mutex);
  if (!impl_->format) return {};
  icu::UnicodeString text;
  // Date counts seconds and UDate counts milliseconds: 1.5 becomes 1500.
  impl_->format->format(static_cast<UDate>(date.since1970 * 1000.0), text);
  std::string out;
  text.toUTF8String(out);
  return out;
}

const std::string& DateFormatter::dateFormat() const {
  return impl_->pattern;
}

const std::string& DateFormatter::localeIdentifier() const {
  return impl_->localeIdentifier;
}

const std::string& DateFormatter::timeZone() const {
  return impl_->timeZone;
}

}  // namespace platform
