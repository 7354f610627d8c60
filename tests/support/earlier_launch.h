// Runs a piece of a test as an earlier launch of the app: a child process
// that shares this process's sandbox, so the keychain, user defaults and files
// it leaves are what this process finds afterwards.
//
// Fork before this process has started any thread (the SDK, a local service):
// the child keeps only the calling thread, and locks held by other threads
// would stay locked in it.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/foundation/io_queue.h"

namespace test_support {

// Returns what `body` returned in the child, or "failed" when an expectation
// failed there.
inline std::string runEarlierLaunch(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string out = body();
    platform::IoQueue::shared().flush();  // its queued writes land before it ends
    const std::string reply = ::testing::Test::HasFailure() ? "failed" : out;
    (void)!write(fds[1], reply.data(), reply.size());
    close(fds[1]);
    _exit(0);
  }
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return out;
}

}  // namespace test_support
