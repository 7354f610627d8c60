/*
 * Stores today's yyyyMMdd string in user defaults to hide notices until the date changes.
 * hideNoticesForToday writes the string, and noticeHiddenToday is true only while the stored
 * string equals today's.
 */
#include "sdk/ui/notice_day.h"

#include "platform/foundation/date_formatter.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/user_defaults.h"

namespace sdk {

std::string noticeToday() {
  const platform::DateFormatter formatter("yyyyMMdd");
  return formatter.stringFromDate(platform::Scheduler::shared().now());
}

bool noticeHiddenToday() {
  const auto stored = platform::UserDefaults::standard().stringForKey(kNeedShowGameNoticeKey);
  return stored && *stored == noticeToday();
}

void hideNoticesForToday() {
  platform::UserDefaults::standard().setObject(kNeedShowGameNoticeKey,
                                               platform::Value(noticeToday()));
}

}  // namespace sdk
