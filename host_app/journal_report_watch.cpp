/*
 * Polls the local service's per-path request counts: a report counts as seen once its path has
 * received at least one request.
 */
#include "host_app/journal_report_watch.h"

#include "host_app/report_paths.h"

namespace demo {

ReportProgress JournalReportWatch::poll() {
  ReportProgress progress;
  progress.roleSent = service_.requestCount(kRoleReportPath) >= 1;
  progress.onlineDelivered = service_.requestCount(kOnlineReportPath) >= 1;
  return progress;
}

}  // namespace demo
