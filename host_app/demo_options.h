// The demo's command line:
//
//   demo [--headless] [--sandbox DIR] [--service URL] [--time-limit SECONDS] [--stats]
//
// "--stats" times every main-queue task of the session and prints the
// longest at the end, beside the 2 ms a game frame can spare.
// "--service URL" plays the session against the account service at URL
// instead of starting the local one. The SDK sends cleartext only to its own
// machine, so URL must be https://, or http:// on a loopback host
// (localhost, 127.0.0.0/8, ::1); anything else is refused here, before the
// demo starts the SDK or sends anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// The whole session must end within this many seconds unless the command
// line sets another limit.
inline constexpr double kDefaultTimeLimit = 30.0;

struct DemoOptions {
  std::optional<std::filesystem::path> sandbox;
  // The account service to use; none: start the local one.
  std::optional<std::string> serviceUrl;
  double timeLimit = kDefaultTimeLimit;
  bool stats = false;
};

// Reads the command line into `options`. Returns what is wrong with it, or
// nothing. "--headless" and arguments the demo does not know are accepted
// and change nothing (the application object sees them too).
std::optional<std::string> parseDemoOptions(int argc, char** argv, DemoOptions& options);

// Why the SDK cannot use `url` as its account-service base URL, or nothing
// when it can.
std::optional<std::string> serviceUrlProblem(std::string_view url);

}  // namespace demo
