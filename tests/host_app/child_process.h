// Runs other programs of the build from a test: one to its end with a
// real-time bound, or one in the background (a server) until stopped.
// Output (standard output and error together) is collected through a pipe.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace host_app_test {

struct ProgramRun {
  bool finished = false;  // ended within the limit (else it was killed)
  int exitCode = -1;      // when finished normally
  int signal = 0;         // when finished by a signal, that signal
  std::string output;
  std::chrono::milliseconds took{0};
};

// Runs `argv` (argv[0] a path) and waits at most `limit` for it to end.
ProgramRun runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit);

// A program that runs until stop() or destruction (SIGTERM, then waited for).
class BackgroundProgram {
 public:
  BackgroundProgram() = default;
  ~BackgroundProgram();
  BackgroundProgram(const BackgroundProgram&) = delete;
  BackgroundProgram& operator=(const BackgroundProgram&) = delete;

  bool start(const std::vector<std::string>& argv);
  // The next line of its output, waiting at most `limit`.
  std::optional<std::string> readLine(std::chrono::milliseconds limit);
  void stop();

 private:
  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffered_;
};

}  // namespace host_app_test
