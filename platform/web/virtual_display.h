// An X display for programs that need one where none is set: an Xvfb server,
// stopped (by its process id) when the object goes or the process ends.
//
// start() waits until the server accepts connections, on a display number
// the server picks itself. begin() does not wait: it picks a number that
// looks free (so that DISPLAY can be set before the program starts any
// thread), forks the server on it and hands back the pipe on which the
// server writes that number once it accepts connections; the pipe closes
// without a word when the server fails (a missing program, a number taken
// meanwhile). Fork from a thread that lives as long as the program: the
// server's end follows the forking thread's.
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
  // Starts Xvfb on the display display() names from now on; the read end of
  // its readiness pipe (the caller closes it), or -1 when it cannot fork.
  int begin();
  // Reads the readiness pipe of begin() to its end: true when the server
  // wrote its number (it accepts connections). Closes `fd`.
  static bool readReady(int fd);
  // ":N"; after start() once started, after begin() at once.
  const std::string& display() const { return display_; }

 private:
  int fork(const std::string& display);

  pid_t pid_ = -1;
  std::string display_;
};

}  // namespace platform::web
