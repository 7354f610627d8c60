#include "host_app/demo_options.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "platform/foundation/url.h"
#include "platform/foundation/url_session.h"
#include "platform/foundation/url_session_policy.h"

namespace demo {

namespace {

// Limits beyond a day are certainly typing mistakes.
constexpr double kLongestTimeLimit = 24 * 60 * 60;

std::optional<double> readSeconds(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  if (!std::isfinite(value) || value <= 0 || value > kLongestTimeLimit) return std::nullopt;
  return value;
}

// The URL session's refusal, in words.
std::string refusalText(long code) {
  switch (code) {
    case platform::kURLErrorAppTransportSecurityRequiresSecureConnection:
      return "cleartext http:// goes only to this machine (localhost, 127.0.0.0/8, ::1); "
             "use https:// for any other host";
    case platform::kURLErrorUnsupportedURL:
      return "only http:// and https:// addresses are supported";
    default:
      return "it is not an absolute http:// or https:// address with a host";
  }
}

}  // namespace

std::optional<std::string> serviceUrlProblem(std::string_view url) {
  // The SDK appends each request's path to the base URL, so a query or a
  // fragment would end up inside the path; it also drops every "#_#".
  if (url.find_first_of("?#") != std::string_view::npos) {
    return "the service URL must not have a query or a fragment";
  }
  // The same rule the URL session applies to every request, checked here so
  // that a refused address never gets as far as the SDK.
  if (const auto refusal = platform::addressRefusal(url, platform::AddressUse::Request)) {
    return refusalText(*refusal);
  }
  return std::nullopt;
}

std::optional<std::string> parseDemoOptions(int argc, char** argv, DemoOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--stats") {
      options.stats = true;
      continue;
    }
    if (arg == "--headless") {
      options.headless = true;
      continue;
    }
    if (arg == "--sandbox" || arg == "--service" || arg == "--gateway" || arg == "--code" ||
        arg == "--shots" || arg == "--time-limit") {
      if (!hasValue) return std::string(arg) + " needs a value";
      const std::string_view value = argv[++i];
      if (arg == "--sandbox") {
        options.sandbox = std::filesystem::path(value);
      } else if (arg == "--shots") {
        options.shotDirectory = std::filesystem::path(value);
      } else if (arg == "--code") {
        if (value.empty()) return "--code needs a code";
        options.code = std::string(value);
      } else if (arg == "--service" || arg == "--gateway") {
        if (const auto problem = serviceUrlProblem(value)) {
          return "refusing the " + std::string(arg == "--service" ? "service" : "gateway") +
                 " URL \"" + std::string(value) + "\": " + *problem;
        }
        (arg == "--service" ? options.serviceUrl : options.gatewayUrl) = std::string(value);
      } else if (const auto seconds = readSeconds(value)) {
        options.timeLimit = *seconds;
      } else {
        return "--time-limit needs a number of seconds above 0 (at most a day), not \"" +
               std::string(value) + "\"";
      }
    }
  }
  return std::nullopt;
}

}  // namespace demo
