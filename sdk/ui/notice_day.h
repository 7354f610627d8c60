// "Hide notices for today": the notice screen stores today's date under
// "needShowGameNotice" when the player ticks its box, and the coordinator
// shows no notice while the stored date is today. Both write and compare the
// date with noticeToday(): "yyyyMMdd" in the device's default locale,
// calendar and time zone, on the scheduler's clock.
#pragma once

#include <string>

namespace sdk {

inline constexpr const char* kNeedShowGameNoticeKey = "needShowGameNotice";

std::string noticeToday();
// The stored date is today.
bool noticeHiddenToday();
// Stores today's date (the player ticked "hide for today").
void hideNoticesForToday();

}  // namespace sdk
