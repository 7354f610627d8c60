/*
 * Starts build programs with their standard output and error joined on one pipe. runProgram drains
 * that pipe until the child ends or a deadline passes, then reaps the child. BackgroundProgram
 * keeps the child running and hands out its output line by line. Both share spawnWithPipe, and
 * each read is bounded by the time left. stop, which the destructor also calls, sends SIGTERM,
 * reaps the child and closes the pipe; a repeated call does nothing.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace host_app_test {

namespace {

using Clock = std::chrono::steady_clock;

// Starts `argv` with its standard output and error on a pipe; the pid and
// the pipe's read end, or nothing.
std::optional<std::pair<pid_t, int>> spawnWithPipe(const std::vector<std::string>& argv) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // dup2 gives the child copies of the write end without close-on-exec, so only its stdout and
  // stderr survive exec.
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  std::vector<char*> args;
  for (const auto& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  // args[0] is taken as a path; posix_spawn does not search PATH.
  const int error = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // Once the parent closes its write end, read returns 0 after every process holding the pipe has
  // closed it; otherwise end of output would never be seen.
  close(fds[1]);
  if (error != 0) {
    close(fds[0]);
    return std::nullopt;
  }
  return std::make_pair(pid, fds[0]);
}

// Reads what is available within `wait`; false at end of output or error.
bool readSome(int fd, std::string& into, std::chrono::milliseconds wait) {
  pollfd entry{fd, POLLIN, 0};
  const int ready = poll(&entry, 1, static_cast<int>(wait.count()));
  // An interrupted poll or read means keep reading, not failure.
  if (ready < 0) return errno == EINTR;
  if (ready == 0) return true;
  char chunk[4096];
  const ssize_t got = read(fd, chunk, sizeof chunk);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) return false;
  into.append(chunk, static_cast<std::size_t>(got));
  return true;
}

std::chrono::milliseconds left(Clock::time_point deadline) {
  const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return std::max(rest, std::chrono::milliseconds(0));
}

int exitCodeOf(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return -1;
}

}  // namespace

ProgramRun runProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
  ProgramRun run;
  const auto started = Clock::now();
  const auto deadline = started + limit;
  const auto child = spawnWithPipe(argv);
  if (!child) return run;
  const auto [pid, output] = *child;
  // Stops when the deadline passes or readSome reports end of output or an error.
  while (left(deadline).count() > 0 && readSome(output, run.output, left(deadline))) {
  }
  close(output);
  int status = 0;
  // If the deadline is spent and WNOHANG finds the child still running, it is killed and reaped,
  // and finished stays false; otherwise waitpid blocks with no bound.
  if (left(deadline).count() == 0 && waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);  // over its limit: the test fails on `finished`
    waitpid(pid, &status, 0);
  } else {
    waitpid(pid, &status, 0);
    run.finished = true;
    run.exitCode = exitCodeOf(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  }
  run.took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
  return run;
}

BackgroundProgram::~BackgroundProgram() {
  stop();
}

bool BackgroundProgram::start(const std::vector<std::string>& argv) {
  const auto child = spawnWithPipe(argv);
  if (!child) return false;
  pid_ = child->first;
  output_ = child->second;
  return true;
}

std::optional<std::string> BackgroundProgram::readLine(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  // For example, with "a\nb" buffered, "a" is returned and "b" stays for the next call.
  while (buffered_.find('\n') == std::string::npos) {
    if (output_ < 0 || left(deadline).count() == 0) return std::nullopt;
    if (!readSome(output_, buffered_, left(deadline))) return std::nullopt;
  }
  const auto end = buffered_.find('\n');
  std::string line = buffered_.substr(0, end);
  buffered_.erase(0, end + 1);
  return line;
}

void BackgroundProgram::stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    // Reset so a second stop or the destructor does nothing.
    pid_ = -1;
  }
  if (output_ >= 0) {
    close(output_);
    output_ = -1;
  }
}

}  // namespace host_app_test
