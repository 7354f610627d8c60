// The demo's command line:
//
//   demo [--headless] [--sandbox DIR] [--service URL [--gateway URL]] [--code CODE]
//        [--shots DIR] [--time-limit SECONDS] [--stats]
//
// "--headless" plays the scripted tour even when a display is set.
// "--code CODE" is the verification code the service sends (a test
// service's fixed code); the local service's codes are read from its outbox.
// "--shots DIR" is where the tour writes its PNGs; an empty DIR ("") takes
// none (no screen is drawn for a picture).
// "--stats" times every main-queue task of the session and prints the
// longest at the end, beside the 2 ms a game frame can spare.
// "--service URL" plays the session against the account service at URL
// instead of starting the local one; its gateway is the same address unless
// "--gateway URL" names another. The SDK sends cleartext only to its own
// machine, so URL must be https://, or http:// on a loopback host
// (localhost, 127.0.0.0/8, ::1); anything else is refused here, before the
// demo starts the SDK or sends anything.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace demo {

// The whole tour must end within this many seconds unless the command line
// sets another limit.
inline constexpr double kDefaultTimeLimit = 300.0;

struct DemoOptions {
  std::optional<std::filesystem::path> sandbox;
  // The account service to use; none: start the local one.
  std::optional<std::string> serviceUrl;
  // Its gateway; none: the service's own address.
  std::optional<std::string> gatewayUrl;
  // The verification code the service sends; none: read the local
  // service's outbox, or skip what needs a code.
  std::optional<std::string> code;
  // Where the tour's PNGs go; none: "demo-tour" in the working directory.
  std::optional<std::filesystem::path> shotDirectory;
  bool headless = false;
  double timeLimit = kDefaultTimeLimit;
  bool stats = false;
};

// Reads the command line into `options`. Returns what is wrong with it, or
// nothing. Arguments the demo does not know are accepted and change nothing
// (the application object sees them too).
std::optional<std::string> parseDemoOptions(int argc, char** argv, DemoOptions& options);

// Why the SDK cannot use `url` as its account-service base URL, or nothing
// when it can.
std::optional<std::string> serviceUrlProblem(std::string_view url);

}  // namespace demo
