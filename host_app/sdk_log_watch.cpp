/*
 * Answers each query by copying the captured log lines and scanning them afresh; nothing is
 * cached. Attempt lines are recognised by one of two markers and matched on how their URL ends,
 * and failure lines are recognised by a fixed prefix.
 */
#include "host_app/sdk_log_watch.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace demo {

namespace {

// These markers end in a full-width colon, not an ASCII one, and must match the bytes the SDK
// writes exactly.
constexpr std::string_view kOnceMarker = "posturlrequest：";
constexpr std::string_view kAttemptMarker = "timePost：";
constexpr std::string_view kFailurePrefix = "OrvelsNetManager errorCode=";

// The URL of an attempt line: after "posturlrequest：", or after
// "<digits>timePost：" at the start of the line.
std::optional<std::string_view> attemptUrl(std::string_view line) {
  if (line.starts_with(kOnceMarker)) return line.substr(kOnceMarker.size());
  // The leading digits are counted, and the marker must follow them directly. For
  // "12timePost：<url>" count is 2 and the text after the marker is returned. A line whose leading
  // characters are not digits is rejected.
  const auto digits = std::find_if_not(line.begin(), line.end(),
                                       [](unsigned char c) { return std::isdigit(c) != 0; });
  const auto count = static_cast<std::size_t>(digits - line.begin());
  if (count == 0 || !line.substr(count).starts_with(kAttemptMarker)) return std::nullopt;
  return line.substr(count + kAttemptMarker.size());
}

bool isFailure(std::string_view line) {
  return line.starts_with(kFailurePrefix);
}

}  // namespace

std::optional<std::size_t> SdkLogWatch::attemptLine(std::string_view path) const {
  // The leading slash makes the match start at a whole path segment: "v2/auth/x" matches a URL
  // ending in "/v2/auth/x" but not one ending in "/myv2/auth/x".
  const std::string suffix = "/" + std::string(path);
  const std::vector<std::string> lines = capture_.lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto url = attemptUrl(lines[i]);
    // Returns the first match, so repeated attempts of the same request keep the index of the
    // earliest attempt.
    if (url && url->ends_with(suffix)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> SdkLogWatch::transportFailureSince(std::size_t from) const {
  const std::vector<std::string> lines = capture_.lines();
  // A from at or past the end of the log skips the loop and yields nothing.
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (isFailure(lines[i])) return lines[i];
  }
  return std::nullopt;
}

std::optional<std::string> SdkLogWatch::lastTransportFailure() const {
  const std::vector<std::string> lines = capture_.lines();
  // Searches from the end, so the newest failure line is the one returned.
  const auto found = std::find_if(lines.rbegin(), lines.rend(),
                                  [](const std::string& line) { return isFailure(line); });
  if (found == lines.rend()) return std::nullopt;
  return *found;
}

}  // namespace demo
