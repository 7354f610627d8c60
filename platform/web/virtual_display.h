// An X display for programs that need one where none is set: an Xvfb server
// on a display number it picks itself, stopped (by its process id) when the
// object goes or the process ends.
#pragma once

#include <sys/types.h>

#include <string>

namespace platform::web {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // Starts Xvfb from the PATH; false when it is missing or did not start.
  bool start();
  // ":N" once started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace platform::web
