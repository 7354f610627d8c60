/*
 * Derives report progress from the SDK log on each poll. The reply window's clock starts at the
 * first poll that sees the online-time attempt.
 */
#include "host_app/log_report_watch.h"

#include "host_app/report_paths.h"
#include "platform/foundation/dispatch.h"

namespace demo {

ReportProgress LogReportWatch::poll() {
  ReportProgress progress;
  progress.roleSent = log_.attemptLine(kRoleReportPath).has_value();
  const auto online = log_.attemptLine(kOnlineReportPath);
  if (!online) return progress;

  // A failure line after the attempt is checked before the window on every poll, so a report
  // already counted as delivered can turn failed later.
  if (auto failure = log_.transportFailureSince(*online)) {
    progress.failure = "the online-time report was sent, then the SDK logged \"" + *failure + "\"";
    return progress;
  }
  const double now = platform::Scheduler::shared().uptime();
  if (!onlineSeenAt_) onlineSeenAt_ = now;
  progress.onlineDelivered = now - *onlineSeenAt_ >= window_;
  return progress;
}

}  // namespace demo
