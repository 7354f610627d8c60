// Reports judged by the SDK's own log, for a service whose journal the demo
// cannot read.
//
// The role report counts once the SDK has logged its attempt. The
// online-time report is sent once, and the SDK logs nothing when it gets its
// reply, only when it fails: the report counts as delivered once its attempt
// is logged and `replyWindow` seconds pass without the SDK logging that a
// request ended without a reply. A failure logged in that window (or
// before the demo ends) is taken as the report's: while the report is out,
// a request that cannot reach the same service says the service is gone.
#pragma once

#include <optional>

#include "host_app/report_watch.h"
#include "host_app/sdk_log_watch.h"

namespace demo {

class LogReportWatch : public ReportWatch {
 public:
  LogReportWatch(const SdkLogWatch& log, double replyWindow) : log_(log), window_(replyWindow) {}
  ReportProgress poll() override;

 private:
  const SdkLogWatch& log_;
  const double window_;
  // Scheduler uptime when the online-time report's attempt was first seen.
  std::optional<double> onlineSeenAt_;
};

}  // namespace demo
