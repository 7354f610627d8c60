#include "platform/web/virtual_display.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

namespace platform::web {
namespace {

// Display numbers begin() tries, from one of the process id on: programs
// started together (a test run) rarely try the same one.
constexpr int kFirstDisplay = 100;
constexpr int kDisplayRange = 800;

// How long the end waits for Xvfb to leave on SIGTERM. Xvfb still starting
// (compiling its keymap) only handles the signal once it is up, seconds
// later on a busy machine; a program that ends must not wait that long.
constexpr auto kTermGrace = std::chrono::milliseconds(300);
constexpr auto kTermPoll = std::chrono::milliseconds(5);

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
  pid_ = ::fork();
  if (pid_ < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return -1;
  }
  if (pid_ == 0) {
    ::close(fds[0]);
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
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  return fds[0];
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
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + kTermGrace;
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Killed, it leaves its lock file and socket behind: removed here, so
      // that the number looks free again.
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      if (display_.size() > 1) {
        const std::string n = display_.substr(1);
        std::error_code ignored;
        std::filesystem::remove("/tmp/.X" + n + "-lock", ignored);
        std::filesystem::remove("/tmp/.X11-unix/X" + n, ignored);
      }
      return;
    }
    std::this_thread::sleep_for(kTermPoll);
  }
}

}  // namespace platform::web
