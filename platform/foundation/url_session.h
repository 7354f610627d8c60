// HTTP data tasks over libcurl.
//
// Threads: each session owns one I/O thread ("urlsession") that runs every
// transfer of the session. Completions run ON THAT SESSION THREAD, never on
// the caller's thread and never on the global queue; hop to the main queue
// (DispatchQueue::main().async) before touching main-thread state. A
// completion must not block waiting for another task of the same session.
// The session thread also serves as a serial queue (delegateQueue()): work
// that ends in a transfer, such as building the request, can run there, and
// the transfer then starts on that thread without another hand-over.
// Every resumed task completes exactly once: with a response, with an error,
// with -999 when cancelled, or with -999 when the session shuts down.
//
// Behaviour, as the phone platform's sessions:
// - timeoutInterval is an idle time-out: the connection must be made within
//   it, and the transfer fails (-1001) when no byte moves in either direction
//   for that long (timed to the millisecond, so limits under a second hold;
//   a slow transfer that is never that long without a byte is no time-out).
//   A value <= 0 means the session configuration's timeoutIntervalForRequest
//   (60 s unless set); values above a week count as a week.
// - timeoutIntervalForResource (configuration) limits the whole transfer,
//   redirects included: past it the transfer fails (-1001) even while bytes
//   still trickle in. The platform's default is 7 days (604800 s), so only
//   sessions that set it shorter notice it.
// - A response body is at most maximumBodySize bytes (configuration, 16 MiB
//   unless set), counted after gzip/deflate decoding: past it the transfer
//   stops and fails with -1103; nothing more is read or inflated.
// - Any HTTP status is a response (a 500 is not an error).
// - The session follows redirects itself (301, 302, 303, 307, 308 with a
//   Location; at most 16, then -1007): 301/302 turn a POST into a GET, 303
//   turns every method but GET and HEAD into a GET (body and Content-Type
//   dropped), 307/308 keep method and body. Credentials the caller set
//   (Authorization, Proxy-Authorization, Cookie) do not go to another origin.
//   A redirect's response body is discarded.
// - Every address, the request's own and each redirect's (resolved against
//   the address that answered), is checked before any name look-up or
//   connection (url_session_policy.h): cleartext http:// is refused (-1022)
//   unless the host is a loopback host (localhost, 127.0.0.0/8, ::1); a
//   redirect address the session cannot read is refused too (-1022, or -1000
//   when it names https://). Nothing is sent in those cases. As a second
//   line, curl itself may only speak https (http too for a checked loopback
//   address) and never follows redirects, and cleartext goes out only on a
//   connection to a loopback IP address.
// - gzip/deflate bodies are decoded, cookies are kept in memory per session,
//   TLS certificates are verified.
// - No Content-Type is added unless the request sets one (a body then goes
//   out as application/x-www-form-urlencoded). A Content-Length header given
//   by the caller is ignored: the body's real length is always sent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/value.h"

namespace platform {

using Seconds = double;

// Header fields in the order given. Lookups ignore case.
using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;
const std::string* headerValue(const HTTPHeaders& headers, std::string_view name);

struct URLRequest {
  std::string url;
  std::string method = "GET";
  HTTPHeaders headers;
  Bytes body;  // sent for every method but GET and HEAD
  // The idle time-out; <= 0: the session's timeoutIntervalForRequest.
  Seconds timeoutInterval = 60;
};

struct HTTPURLResponse {
  int statusCode = 0;
  HTTPHeaders headers;  // of the final response (after redirects)
  std::string url;      // the final URL
  const std::string* value(std::string_view name) const { return headerValue(headers, name); }
};

// The phone platform's URL error numbers.
enum URLErrorCode : long {
  kURLErrorUnknown = -1,
  kURLErrorCancelled = -999,
  kURLErrorBadURL = -1000,
  kURLErrorTimedOut = -1001,
  kURLErrorUnsupportedURL = -1002,
  kURLErrorCannotFindHost = -1003,
  kURLErrorCannotConnectToHost = -1004,
  kURLErrorNetworkConnectionLost = -1005,
  kURLErrorHTTPTooManyRedirects = -1007,
  kURLErrorNotConnectedToInternet = -1009,
  kURLErrorBadServerResponse = -1011,
  kURLErrorCannotDecodeRawData = -1015,
  kURLErrorAppTransportSecurityRequiresSecureConnection = -1022,
  kURLErrorDataLengthExceedsMaximum = -1103,
  kURLErrorSecureConnectionFailed = -1200,
};

struct URLError {
  long code = kURLErrorUnknown;
  std::string localizedDescription;
  // The error with the platform's English description for `code`.
  static URLError withCode(long code);
};

// Settings a session is created with; a session keeps its own copy.
struct URLSessionConfiguration {
  // The idle time-out of a request whose timeoutInterval is <= 0. A value
  // <= 0 means 60 s.
  Seconds timeoutIntervalForRequest = 60;
  // The longest a whole transfer may take, redirects included. The
  // platform's default: 7 days (604800 s), also the longest accepted. A
  // value <= 0 means the default.
  Seconds timeoutIntervalForResource = 604800;
  // The most bytes a response body may hold once decoded. 16 MiB: enough for
  // banners and animated images. 0 means the default.
  std::size_t maximumBodySize = 16u * 1024 * 1024;
  // FOR TESTS ONLY: curl name overrides, "HOST:PORT:ADDRESS" (for example
  // "nonlocal.invalid:8080:127.0.0.2"), so that test host names are never
  // looked up and never leave the machine.
  std::vector<std::string> resolveOverridesForTesting;

  static URLSessionConfiguration defaultSessionConfiguration() { return {}; }
};

class DispatchQueue;
class URLSession;
struct URLSessionTaskState;  // shared by a task and its session (url_session.cpp)

// A transfer. Created suspended by URLSession::dataTask; resume() starts it.
// Methods are thread-safe.
class URLSessionDataTask {
 public:
  enum class State { Suspended, Running, Completed };

  // Starts the transfer; later calls do nothing.
  void resume();
  // Ends the task with -999 "cancelled" (also a task that was never resumed),
  // unless it has already completed.
  void cancel();
  State state() const;
  std::uint64_t taskIdentifier() const;
  const URLRequest& originalRequest() const;

  URLSessionDataTask(const URLSessionDataTask&) = delete;
  URLSessionDataTask& operator=(const URLSessionDataTask&) = delete;
  ~URLSessionDataTask();

 private:
  friend class URLSession;
  explicit URLSessionDataTask(std::shared_ptr<URLSessionTaskState> state);

  std::shared_ptr<URLSessionTaskState> state_;
};

class URLSession {
 public:
  // data: the body (possibly empty) when a response came; response: status
  // and headers; error: set when no response came (then data and response are
  // empty). Runs on the session thread.
  using Completion =
      std::function<void(std::optional<Bytes> data, std::optional<HTTPURLResponse> response,
                         std::optional<URLError> error)>;

  // The process's session, with the default configuration. It shuts down at
  // process exit (tasks still running complete with -999 first).
  static URLSession& shared();

  URLSession();
  explicit URLSession(URLSessionConfiguration configuration);
  // Shuts down: cancels what is in flight (each completes with -999 on the
  // session thread) and joins the thread.
  ~URLSession();
  URLSession(const URLSession&) = delete;
  URLSession& operator=(const URLSession&) = delete;

  std::shared_ptr<URLSessionDataTask> dataTask(URLRequest request, Completion completion);

  // The session thread as a serial queue: blocks run there one at a time, in
  // the order given, between the session's own work on its transfers; a task
  // a block resumes starts as soon as the block returns. A block must not
  // wait for a transfer of this session. The scheduler counts a queued block
  // as work in flight (Scheduler::settle() waits for it). Blocks still
  // queued when the session shuts down run on the session thread before the
  // shutdown returns (on the global queue when the session thread itself
  // shut the session down); the tasks they resume end at once with -999.
  // Once the session has shut down, blocks run on the global queue instead.
  // The lines a block logs reach the console together, in one write, when
  // it returns (LogBatch, log.h). The queue lives as long as the session.
  DispatchQueue& delegateQueue();

  // The configuration the session was created with (a value <= 0 or 0
  // replaced by its default).
  const URLSessionConfiguration& configuration() const;

  // Resumed tasks whose completion has not yet returned.
  std::size_t tasksInFlight() const;

  // Cancels every task in flight and stops the session thread. Tasks resumed
  // afterwards complete at once with -999 on the calling thread.
  void invalidateAndCancel();

 private:
  friend class URLSessionDataTask;
  friend struct URLSessionTaskState;
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace platform
