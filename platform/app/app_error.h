// An error as the phone platform reports one to the application (push
// registration, notification authorisation): domain, code and description.
#pragma once

#include <string>

namespace platform {

struct AppError {
  std::string domain;
  long code = 0;
  std::string localizedDescription;
  bool operator==(const AppError&) const = default;
};

}  // namespace platform
