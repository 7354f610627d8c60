// Reads the SDK's own log while the demo runs, for what the SDK tells the
// game no other way: which requests it has sent, and which failed.
//
// The SDK logs every attempt of a request with its URL ("<n>timePost：<url>",
// or "posturlrequest：<url>" for a request made only once) and, when a
// request ends without a reply, a line "OrvelsNetManager errorCode=<code>,
// errorDesc=<text>" (which does not name the request). A request that gets
// a reply logs nothing more.
//
// Thread-safe: the SDK logs from its worker threads.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/log.h"

namespace demo {

class SdkLogWatch {
 public:
  // Index of the first line that logs an attempt of a request whose URL ends
  // in "/<path>".
  std::optional<std::size_t> attemptLine(std::string_view path) const;
  // The first line at index `from` or later that reports a request ended
  // without a reply.
  std::optional<std::string> transportFailureSince(std::size_t from) const;
  // The latest such line.
  std::optional<std::string> lastTransportFailure() const;

 private:
  platform::LogCapture capture_;
};

}  // namespace demo
