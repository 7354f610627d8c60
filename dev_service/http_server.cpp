#include "dev_service/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>

#include "dev_service/connection_watch.h"
#include "dev_service/handler_thread.h"
#include "dev_service/lingering_close.h"
#include "dev_service/request_line_gate.h"

namespace dev_service {

namespace {

// Room in the HTTP library beyond the limit for connections that it has
// closed but not yet cleaned up.
constexpr unsigned kSheddingHeadroom = 64;

// Connections whose refused request may still be arriving, at most.
constexpr std::size_t kLingeringLimit = 64;

// Descriptors the server needs besides its connections' (the listening
// socket, the gate's epoll and event descriptors, the library's), with a
// margin for the rest of the process (the database and its journal, logs).
constexpr unsigned kOwnDescriptors = 32;

// Descriptors open in the process now.
std::size_t openDescriptors() {
  std::error_code error;
  std::size_t count = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", error), end; !error && it != end;
       it.increment(error)) {
    ++count;
  }
  return count;
}

// The connection limit the descriptors allow: `configured`, or fewer when the
// process may not open that many more (with the library's headroom and the
// newcomer a full server takes in before making room, and the refused
// connections still being read).
unsigned connectionLimitFor(unsigned configured) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return configured;
  }
  const rlim_t needed =
      openDescriptors() + kOwnDescriptors + kLingeringLimit + kSheddingHeadroom + 1;
  const rlim_t spare = limit.rlim_cur > needed ? limit.rlim_cur - needed : 0;
  return static_cast<unsigned>(std::clamp<rlim_t>(spare, 1, std::max(configured, 1u)));
}

// A non-blocking socket listening on 127.0.0.1:port, or -1.
int listenOn(int port, unsigned backlog) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fd, static_cast<int>(backlog)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

int boundPortOf(int fd) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
  return ntohs(address.sin_port);
}

// The answer to a request handed to the handler thread: written there, read
// on the polling thread once the connection is resumed.
struct PendingReply {
  std::mutex mutex;
  std::optional<HttpResponse> answer;  // none: dropped at stop
};

// What one HTTP request collects between the server's calls.
struct RequestState {
  std::string body;
  bool tooLarge = false;
  bool overBudget = false;   // refused 503 at its end
  std::size_t reserved = 0;  // of the bodies-in-flight bound
  std::shared_ptr<PendingReply> pending;
};

// The values of every Content-Length header.
MHD_Result collectContentLength(void* cls, MHD_ValueKind, const char* key, const char* value) {
  if (key && strcasecmp(key, MHD_HTTP_HEADER_CONTENT_LENGTH) == 0) {
    static_cast<std::vector<std::string_view>*>(cls)->emplace_back(value ? value : "");
  }
  return MHD_YES;
}

std::optional<std::uint64_t> lengthOf(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
    return std::nullopt;
  }
  return value;
}

std::string remoteAddressOf(MHD_Connection* connection) {
  const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
  if (!info || !info->client_addr) return {};
  char text[INET6_ADDRSTRLEN] = {};
  const sockaddr* address = info->client_addr;
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text,
              sizeof text);
  }
  return text;
}

MHD_Result collectHeader(void* cls, MHD_ValueKind, const char* key, const char* value) {
  auto* headers = static_cast<std::vector<std::pair<std::string, std::string>>*>(cls);
  headers->emplace_back(key ? key : "", value ? value : "");
  return MHD_YES;
}

// A reply whose body never comes: the connection closes after the headers.
ssize_t failingReader(void*, uint64_t, char*, size_t) {
  return MHD_CONTENT_READER_END_WITH_ERROR;
}

// A reply whose body breaks off: the text in `cls`, then the connection
// closes.
ssize_t truncatedReader(void* cls, uint64_t position, char* buffer, size_t max) {
  const auto* body = static_cast<const std::string*>(cls);
  if (position >= body->size()) return MHD_CONTENT_READER_END_WITH_ERROR;
  const std::size_t count = std::min<std::size_t>(max, body->size() - position);
  std::memcpy(buffer, body->data() + position, count);
  return static_cast<ssize_t>(count);
}

MHD_Response* responseFor(const HttpResponse& reply) {
  MHD_Response* response = nullptr;
  if (reply.dropAfterBody) {
    response = MHD_create_response_from_callback(
        reply.body.size() + 4096, 4096, &truncatedReader, new std::string(reply.body),
        [](void* cls) { delete static_cast<std::string*>(cls); });
  } else if (reply.dropAfterHeaders) {
    response = MHD_create_response_from_callback(64, 64, &failingReader, nullptr, nullptr);
  } else {
    response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char*>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
  }
  if (response && !reply.contentType.empty()) {
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
  }
  return response;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) {
      return value;
    }
  }
  return {};
}

struct HttpServer::Impl {
  Impl(HttpServerSettings s, HttpHandler h)
      : settings(std::move(s)),
        handler(std::move(h)),
        watch(settings.requestDeadline),
        gate(settings.requestDeadline, watch,
             [this](int socket, const sockaddr_in& peer) {
               // The library closes the socket if it cannot take it.
               return MHD_add_connection(daemon, socket, reinterpret_cast<const sockaddr*>(&peer),
                                         sizeof peer) == MHD_YES;
             }),
        lingering(settings.requestDeadline, kLingeringLimit) {}

  HttpServerSettings settings;
  HttpHandler handler;
  ConnectionWatch watch;
  RequestLineGate gate;
  HandlerThread handlers;
  LingeringClose lingering;
  MHD_Daemon* daemon = nullptr;
  int boundPort = 0;
  // Polling thread only: body bytes reserved, and the connections whose
  // socket lingers when the library closes it.
  std::size_t bodiesHeld = 0;
  std::set<const MHD_Connection*> lingerOnClose;

  MHD_Result access(MHD_Connection* connection, const char* url, const char* method,
                    const char* uploadData, size_t* uploadSize, void** requestContext);
  int judgeFraming(MHD_Connection* connection, RequestState& state);
  void collect(RequestState& state, const char* data, std::size_t size);
  void dropBody(RequestState& state);
  MHD_Result handOff(MHD_Connection* connection, const char* url, const char* method,
                     RequestState& state);
  MHD_Result answer(MHD_Connection* connection, RequestState& state);
  MHD_Result refuse(MHD_Connection* connection, int status, bool close);
  MHD_Result queue(MHD_Connection* connection, const HttpResponse& reply, bool close);

  static MHD_Result onAccess(void* cls, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char* uploadData,
                             size_t* uploadSize, void** requestContext) {
    return static_cast<Impl*>(cls)->access(connection, url, method, uploadData, uploadSize,
                                           requestContext);
  }

  static void onCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                          MHD_RequestTerminationCode) {
    auto* self = static_cast<Impl*>(cls);
    if (auto* state = static_cast<RequestState*>(*requestContext)) {
      self->bodiesHeld -= state->reserved;
      delete state;
    }
    *requestContext = nullptr;
    self->watch.markWaiting(connection);
  }

  static void onConnection(void* cls, MHD_Connection* connection, void**,
                           MHD_ConnectionNotificationCode code) {
    auto* self = static_cast<Impl*>(cls);
    const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    const int socket = info ? info->connect_fd : -1;
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      if (info) self->watch.add(connection, socket);
      self->gate.taken(socket);
    } else {
      // Called before the server closes the socket. The gate counts the
      // connection until after the watch has let it go: for a moment it may
      // count one connection too many, never one too few.
      if (self->lingerOnClose.erase(connection) > 0 && info) {
        const int copy = ::fcntl(socket, F_DUPFD_CLOEXEC, 0);
        if (copy >= 0) self->lingering.take(copy);
      }
      self->watch.remove(connection);
      self->gate.released(socket);
    }
  }
};

MHD_Result HttpServer::Impl::access(MHD_Connection* connection, const char* url, const char* method,
                                    const char* uploadData, size_t* uploadSize,
                                    void** requestContext) {
  auto* state = static_cast<RequestState*>(*requestContext);
  if (!state) {
    // The headers are in; the body (if any) follows in later calls.
    *requestContext = state = new RequestState;
    if (const int refusal = judgeFraming(connection, *state)) {
      return refuse(connection, refusal, /*close=*/true);
    }
    return MHD_YES;
  }
  if (*uploadSize > 0) {
    collect(*state, uploadData, *uploadSize);
    *uploadSize = 0;
    return MHD_YES;
  }
  if (state->pending) return answer(connection, *state);
  return handOff(connection, url, method, *state);
}

// 0 when the request may go on; else the status to refuse it with. Reserves
// the body's announced length.
int HttpServer::Impl::judgeFraming(MHD_Connection* connection, RequestState& state) {
  std::vector<std::string_view> texts;
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectContentLength, &texts);
  // A chunked body's length is not known yet: it is counted as it comes.
  if (texts.empty() ||
      MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_TRANSFER_ENCODING)) {
    return 0;
  }
  const auto length = lengthOf(texts.front());
  for (std::string_view text : texts) {
    if (!length || lengthOf(text) != length) return MHD_HTTP_BAD_REQUEST;
  }
  if (*length > settings.maxBodyBytes) return MHD_HTTP_CONTENT_TOO_LARGE;
  if (*length > settings.smallBodyBytes && bodiesHeld + *length > settings.bodiesInFlightBytes) {
    return MHD_HTTP_SERVICE_UNAVAILABLE;
  }
  state.reserved = *length;
  bodiesHeld += *length;
  return 0;
}

void HttpServer::Impl::collect(RequestState& state, const char* data, std::size_t size) {
  if (state.tooLarge || state.overBudget) return;  // read to the end and dropped
  const std::size_t grown = state.body.size() + size;
  if (grown > settings.maxBodyBytes) {
    // The client still gets its refusal at the end.
    dropBody(state);
    state.tooLarge = true;
    return;
  }
  if (grown > state.reserved) {
    const std::size_t more = grown - state.reserved;
    if (grown > settings.smallBodyBytes && bodiesHeld + more > settings.bodiesInFlightBytes) {
      dropBody(state);
      state.overBudget = true;
      return;
    }
    state.reserved += more;
    bodiesHeld += more;
  }
  state.body.append(data, size);
}

void HttpServer::Impl::dropBody(RequestState& state) {
  bodiesHeld -= state.reserved;
  state.reserved = 0;
  state.body.clear();
  state.body.shrink_to_fit();
}

// The request has arrived whole: to the handler thread, unless its deadline
// has cut it (then it is not carried out).
MHD_Result HttpServer::Impl::handOff(MHD_Connection* connection, const char* url,
                                     const char* method, RequestState& state) {
  if (!watch.markReplying(connection)) return MHD_NO;
  if (state.overBudget) return refuse(connection, MHD_HTTP_SERVICE_UNAVAILABLE, /*close=*/false);
  HttpRequest request;
  request.method = method ? method : "";
  request.path = url ? url : "";
  request.body = std::move(state.body);
  request.bodyTooLarge = state.tooLarge;
  request.remoteAddr = remoteAddressOf(connection);
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &request.headers);
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectHeader, &request.query);

  auto pending = std::make_shared<PendingReply>();
  state.pending = pending;
  // Resumed, the connection comes back to access() for its answer.
  MHD_suspend_connection(connection);
  handlers.post([this, connection, pending, request = std::move(request)](bool run) {
    if (run) {
      HttpResponse reply;
      try {
        reply = handler(request);
      } catch (...) {
        reply.status = 500;
        reply.body.clear();
      }
      std::lock_guard lock(pending->mutex);
      pending->answer = std::move(reply);
    }
    MHD_resume_connection(connection);
  });
  return MHD_YES;
}

MHD_Result HttpServer::Impl::answer(MHD_Connection* connection, RequestState& state) {
  std::optional<HttpResponse> reply;
  {
    std::lock_guard lock(state.pending->mutex);
    reply = std::move(state.pending->answer);
  }
  if (!reply) return MHD_NO;  // the server is stopping
  return queue(connection, *reply, /*close=*/!settings.keepAlive);
}

// A refusal of this layer's own. When the body has not been read, the
// connection closes after the reply and lingers (see LingeringClose).
MHD_Result HttpServer::Impl::refuse(MHD_Connection* connection, int status, bool close) {
  if (close) {
    if (!watch.markReplying(connection)) return MHD_NO;
    lingerOnClose.insert(connection);
  }
  HttpResponse reply = settings.refusal ? settings.refusal(status) : HttpResponse{status, "", ""};
  reply.status = status;
  return queue(connection, reply, close || !settings.keepAlive);
}

MHD_Result HttpServer::Impl::queue(MHD_Connection* connection, const HttpResponse& reply,
                                   bool close) {
  MHD_Response* response = responseFor(reply);
  if (!response) return MHD_NO;
  if (close) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(reply.status), response);
  MHD_destroy_response(response);
  return queued;
}

HttpServer::HttpServer(HttpServerSettings settings, HttpHandler handler)
    : impl_(std::make_unique<Impl>(std::move(settings), std::move(handler))) {}

HttpServer::~HttpServer() {
  stop();
}

bool HttpServer::start(std::string& error) {
  if (impl_->daemon) return true;
  const int listening = listenOn(impl_->settings.port, impl_->settings.listenBacklog);
  if (listening < 0) {
    error = "cannot listen on 127.0.0.1:" + std::to_string(impl_->settings.port);
    return false;
  }
  // The inactivity time-out (whole seconds) backs the deadline up.
  const auto deadline = impl_->settings.requestDeadline;
  const unsigned idleSeconds = static_cast<unsigned>(
      std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(deadline).count()));

  const unsigned connectionLimit = connectionLimitFor(impl_->settings.connectionLimit);

  impl_->watch.startWatchdog();
  impl_->handlers.start();
  if (!impl_->lingering.start()) {
    ::close(listening);
    impl_->handlers.stop();
    impl_->watch.stopWatchdog();
    error = "cannot start the HTTP server on 127.0.0.1:" + std::to_string(impl_->settings.port);
    return false;
  }
  // The library listens on nothing itself: connections come from the gate
  // once their request line has arrived, never more than the limit at once.
  impl_->daemon =
      MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC |
                           MHD_USE_NO_LISTEN_SOCKET | MHD_ALLOW_SUSPEND_RESUME,
                       0, nullptr, nullptr, &Impl::onAccess, impl_.get(),                 //
                       MHD_OPTION_CONNECTION_LIMIT, connectionLimit + kSheddingHeadroom,  //
                       MHD_OPTION_PER_IP_CONNECTION_LIMIT, 0u,      // every client is local
                       MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,  //
                       MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, impl_.get(),    //
                       MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, impl_.get(),  //
                       MHD_OPTION_END);
  if (!impl_->daemon) {
    ::close(listening);
    impl_->lingering.stop();
    impl_->handlers.stop();
    impl_->watch.stopWatchdog();
    error = "cannot start the HTTP server on 127.0.0.1:" + std::to_string(impl_->settings.port);
    return false;
  }
  impl_->boundPort = boundPortOf(listening);
  if (!impl_->gate.start(listening, connectionLimit)) {
    stop();
    error = "cannot serve 127.0.0.1:" + std::to_string(impl_->settings.port);
    return false;
  }
  return true;
}

void HttpServer::stop() {
  if (!impl_->daemon) return;
  impl_->gate.stop();  // nothing more is handed on
  // Every suspended connection is resumed (answered, or dropped unanswered)
  // before the library stops.
  impl_->handlers.stop();
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
  impl_->lingering.stop();
  impl_->watch.stopWatchdog();
}

int HttpServer::port() const {
  return impl_->boundPort;
}

}  // namespace dev_service
