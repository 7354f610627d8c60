// How the demo learns that the reports it cannot hear of through a callback
// have done their work: the role report and the online-time report.
#pragma once

#include <optional>
#include <string>

namespace demo {

struct ReportProgress {
  bool roleSent = false;
  bool onlineDelivered = false;
  // Why the online-time report cannot have arrived, when that is known.
  std::optional<std::string> failure;
};

class ReportWatch {
 public:
  virtual ~ReportWatch() = default;
  // Called on the main thread, repeatedly, while the demo waits.
  virtual ReportProgress poll() = 0;
};

}  // namespace demo
