#include "platform/web/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>

#include "platform/foundation/log.h"

namespace platform::web {
namespace {

// Display numbers begin() tries, from one of the process id on: programs
// started together (a test run) rarely try the same one.
constexpr int kFirstDisplay = 100;
constexpr int kDisplayRange = 800;

// The size of one read of the server's output.
constexpr std::size_t kOutputChunk = 4096;

void logOutputLine(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (!line.empty()) logLine("Xvfb: " + std::string(line));
}

// How long the end waits for Xvfb to leave on SIGTERM. Xvfb still starting
// (compiling its keymap) only handles the signal once it is up, seconds
// later on a busy machine; a program that ends must not wait that long.
constexpr auto kTermGrace = std::chrono::milliseconds(300);
constexpr auto kTermPoll = std::chrono::milliseconds(5);

// Ends the server: SIGTERM, and SIGKILL when it has not left within the
// grace. Killed, it leaves its lock file and socket behind: removed here, so
// that the number looks free again.
void endServer(pid_t pid, const std::string& display) {
  ::kill(pid, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      if (display.size() > 1) {
        const std::string n = display.substr(1);
        std::error_code ignored;
        std::filesystem::remove("/tmp/.X" + n + "-lock", ignored);
        std::filesystem::remove("/tmp/.X11-unix/X" + n, ignored);
      }
      return;
    }
    std::this_thread::sleep_for(kTermPoll);
  }
}

bool looksFree(int number) {
  std::error_code error;
  const std::string n = std::to_string(number);
  return !std::filesystem::exists("/tmp/.X" + n + "-lock", error) &&
         !std::filesystem::exists("/tmp/.X11-unix/X" + n, error);
}

}  // namespace

// Xvfb on `display` (empty: a number it picks), writing its number to the
// pipe once it accepts connections; the pipe's read end, or -1.
int VirtualDisplay::fork(const std::string& display) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  // The server's output: it writes without waiting (O_NONBLOCK on its end).
  int output[2];
  if (::pipe2(output, O_CLOEXEC) != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  ::fcntl(output[1], F_SETFL, O_NONBLOCK);
  ::fcntl(output[0], F_SETFL, O_NONBLOCK);
  pid_ = ::fork();
  if (pid_ < 0) {
    for (int fd : {fds[0], fds[1], output[0], output[1]}) ::close(fd);
    return -1;
  }
  if (pid_ == 0) {
    ::close(fds[0]);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(output[1], STDERR_FILENO);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the program
    const std::string fd = std::to_string(fds[1]);
    if (display.empty()) {
      ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
               "-nolisten", "tcp", static_cast<char*>(nullptr));
    } else {
      ::execlp("Xvfb", "Xvfb", display.c_str(), "-displayfd", fd.c_str(), "-screen", "0",
               "1280x1024x24", "-nolisten", "tcp", static_cast<char*>(nullptr));
    }
    ::_exit(127);
  }
  ::close(fds[1]);
  ::close(output[1]);
  closeOutput();
  output_ = output[0];
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  return fds[0];
}

bool VirtualDisplay::relayOutput() {
  if (output_ < 0) return false;
  char chunk[kOutputChunk];
  for (;;) {
    const ssize_t got = ::read(output_, chunk, sizeof chunk);
    if (got > 0) {
      partialLine_.append(chunk, static_cast<std::size_t>(got));
      std::size_t start = 0;
      for (std::size_t end; (end = partialLine_.find('\n', start)) != std::string::npos;
           start = end + 1) {
        logOutputLine(std::string_view(partialLine_).substr(start, end - start));
      }
      partialLine_.erase(0, start);
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    break;  // the end of the output (or a broken pipe)
  }
  closeOutput();
  return false;
}

void VirtualDisplay::closeOutput() {
  if (output_ < 0) return;
  ::close(output_);
  output_ = -1;
  logOutputLine(partialLine_);
  partialLine_.clear();
}

bool VirtualDisplay::readReady(int fd) {
  std::string number;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') number += c;
  ::close(fd);
  return !number.empty();
}

bool VirtualDisplay::start() {
  if (pid_ > 0) return !display_.empty();
  const int fd = fork({});
  if (fd < 0) return false;
  // Xvfb writes the display number once it accepts connections; a missing
  // program closes the pipe without a word.
  std::string number;
  char c = 0;
  while (::read(fd, &c, 1) == 1 && c != '\n') number += c;
  ::close(fd);
  if (number.empty()) return false;
  display_ = ":" + number;
  return true;
}

int VirtualDisplay::begin() {
  if (pid_ > 0) return -1;
  int number = kFirstDisplay + static_cast<int>(::getpid() % kDisplayRange);
  for (int tried = 0; tried < kDisplayRange && !looksFree(number); ++tried) {
    number = kFirstDisplay + (number - kFirstDisplay + 1) % kDisplayRange;
  }
  display_ = ":" + std::to_string(number);
  const int fd = fork(display_);
  if (fd < 0) display_.clear();
  return fd;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ > 0) endServer(pid_, display_);
  // What the server wrote last (a helper it started may still hold the pipe:
  // what is there now).
  relayOutput();
  closeOutput();
}

}  // namespace platform::web
