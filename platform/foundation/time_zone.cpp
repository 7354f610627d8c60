/*
 * Keeps a process-wide chosen zone identifier behind a mutex. defaultIdentifier returns it when
 * one is set; otherwise it asks ICU for the host's zone and falls back to "UTC" when that is empty
 * or unknown. setDefault stores only identifiers that isKnown accepts, and resetDefault clears the
 * choice.
 */
#include "platform/foundation/time_zone.h"

#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>
#include <optional>

namespace platform {

namespace {

struct Settings {
  std::mutex mutex;
  std::optional<std::string> identifier;

  // Lives for the whole process: texts may still be formatted on another
  // thread while the process exits.
  static Settings& shared() {
    static Settings* const settings = new Settings();
    return *settings;
  }
};

}  // namespace

bool TimeZone::isKnown(std::string_view identifier) {
  const auto id = icu::UnicodeString::fromUTF8(
      icu::StringPiece(identifier.data(), static_cast<int32_t>(identifier.size())));
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(id));
  // For an identifier it cannot match, createTimeZone gives the unknown zone rather than null, so
  // this comparison is what rejects it.
  return zone && *zone != icu::TimeZone::getUnknown();
}

std::string TimeZone::defaultIdentifier() {
  {
    auto& settings = Settings::shared();
    std::lock_guard lock(settings.mutex);
    // The lock ends before host detection, so setDefault and resetDefault on other threads never
    // wait on ICU.
    if (settings.identifier) return *settings.identifier;
  }
  std::unique_ptr<icu::TimeZone> host(icu::TimeZone::detectHostTimeZone());
  icu::UnicodeString id;
  if (host) host->getID(id);
  std::string out;
  id.toUTF8String(out);
  if (out.empty() || !isKnown(out)) return "UTC";
  return out;
}

bool TimeZone::setDefault(std::string_view identifier) {
  if (!isKnown(identifier)) return false;
  auto& settings = Settings::shared();
  std::lock_guard lock(settings.mutex);
  settings.identifier = std::string(identifier);
  return true;
}

void TimeZone::resetDefault() {
  auto& settings = Settings::shared();
  std::lock_guard lock(settings.mutex);
  settings.identifier.reset();
}

}  // namespace platform
