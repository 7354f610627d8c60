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
//
// What the server writes (its standard output and error) goes to the log,
// one line "Xvfb: ..." each, never to the program's own console: the owner
// that watches outputFd() calls relayOutput() when it is readable, and what
// is left is logged when the display stops. The server never waits for its
// output to be read (it drops what a full pipe does not take).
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

  // The read end of the server's output, or -1 (none started, or its
  // output has ended). Owned by this object.
  int outputFd() const { return output_; }
  // Logs each whole line the server wrote so far, without waiting; false
  // once its output has ended (then the pipe is closed and a last partial
  // line logged).
  bool relayOutput();

 private:
  int fork(const std::string& display);
  void closeOutput();

  pid_t pid_ = -1;
  std::string display_;
  int output_ = -1;
  std::string partialLine_;
};

}  // namespace platform::web
