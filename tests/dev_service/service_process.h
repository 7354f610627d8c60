// The `dev_service` program as a separate process: for tests that need the
// real program (its options, its limits, its database shared with another
// process). Raw connections to it are in raw_client.h.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"

namespace dev_service::testing {

// A `dev_service` program on a free port of 127.0.0.1, stopped (SIGTERM) on
// destruction.
class ServiceProcess {
 public:
  // `launcher` comes before the program (such as "/usr/bin/taskset -c 0,1").
  bool start(const std::vector<std::string>& arguments,
             const std::vector<std::string>& launcher = {}) {
    std::vector<std::string> argv = launcher;
    argv.push_back(DEV_SERVICE_PROGRAM);
    argv.push_back("--quiet");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!program_.start(argv)) return false;
    const auto url = program_.readLine(std::chrono::seconds(20));
    if (!url) return false;
    const auto colon = url->rfind(':');
    if (colon == std::string::npos) return false;
    port_ = std::stoi(url->substr(colon + 1));
    return port_ > 0;
  }
  void stop() { program_.stop(); }
  int port() const { return port_; }

 private:
  host_app_test::BackgroundProgram program_;
  int port_ = 0;
};

}  // namespace dev_service::testing
