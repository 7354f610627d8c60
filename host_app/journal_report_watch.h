// Reports judged by the local account service's journal: a report counts
// once the service has received it.
#pragma once

#include "dev_service/dev_service.h"
#include "host_app/report_watch.h"

namespace demo {

class JournalReportWatch : public ReportWatch {
 public:
  explicit JournalReportWatch(const dev_service::DevService& service) : service_(service) {}
  ReportProgress poll() override;

 private:
  const dev_service::DevService& service_;
};

}  // namespace demo
