#include "dev_service/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "dev_service/connection_watch.h"
#include "dev_service/request_line_gate.h"

namespace dev_service {

namespace {

// Room in the HTTP library beyond the limit for connections that it has
// closed but not yet cleaned up.
constexpr unsigned kSheddingHeadroom = 64;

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
// newcomer a full server takes in before making room).
unsigned connectionLimitFor(unsigned configured) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return configured;
  }
  const rlim_t needed = openDescriptors() + kOwnDescriptors + kSheddingHeadroom + 1;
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

// What one HTTP request collects between the server's calls.
struct RequestState {
  std::string body;
  bool tooLarge = false;
};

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
        gate(settings.requestDeadline, watch, [this](int socket, const sockaddr_in& peer) {
          // The library closes the socket if it cannot take it.
          return MHD_add_connection(daemon, socket, reinterpret_cast<const sockaddr*>(&peer),
                                    sizeof peer) == MHD_YES;
        }) {}

  HttpServerSettings settings;
  HttpHandler handler;
  ConnectionWatch watch;
  RequestLineGate gate;
  MHD_Daemon* daemon = nullptr;
  int boundPort = 0;

  MHD_Result access(MHD_Connection* connection, const char* url, const char* method,
                    const char* uploadData, size_t* uploadSize, void** requestContext);
  MHD_Result reply(MHD_Connection* connection, const char* url, const char* method,
                   RequestState& state);

  static MHD_Result onAccess(void* cls, MHD_Connection* connection, const char* url,
                             const char* method, const char*, const char* uploadData,
                             size_t* uploadSize, void** requestContext) {
    return static_cast<Impl*>(cls)->access(connection, url, method, uploadData, uploadSize,
                                           requestContext);
  }

  static void onCompleted(void* cls, MHD_Connection* connection, void** requestContext,
                          MHD_RequestTerminationCode) {
    delete static_cast<RequestState*>(*requestContext);
    *requestContext = nullptr;
    static_cast<Impl*>(cls)->watch.markWaiting(connection);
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
    return MHD_YES;
  }
  if (*uploadSize > 0) {
    if (!state->tooLarge && state->body.size() + *uploadSize <= settings.maxBodyBytes) {
      state->body.append(uploadData, *uploadSize);
    } else {
      // Read to the end and drop: the client still gets its refusal.
      state->tooLarge = true;
      state->body.clear();
      state->body.shrink_to_fit();
    }
    *uploadSize = 0;
    return MHD_YES;
  }
  return reply(connection, url, method, *state);
}

MHD_Result HttpServer::Impl::reply(MHD_Connection* connection, const char* url, const char* method,
                                   RequestState& state) {
  watch.markReplying(connection);
  HttpRequest request;
  request.method = method ? method : "";
  request.path = url ? url : "";
  request.body = std::move(state.body);
  request.bodyTooLarge = state.tooLarge;
  request.remoteAddr = remoteAddressOf(connection);
  MHD_get_connection_values(connection, MHD_HEADER_KIND, &collectHeader, &request.headers);
  MHD_get_connection_values(connection, MHD_GET_ARGUMENT_KIND, &collectHeader, &request.query);

  HttpResponse answer;
  try {
    answer = handler(request);
  } catch (...) {
    answer.status = 500;
    answer.body.clear();
  }
  MHD_Response* response = responseFor(answer);
  if (!response) return MHD_NO;
  if (!settings.keepAlive) MHD_add_response_header(response, MHD_HTTP_HEADER_CONNECTION, "close");
  const MHD_Result queued =
      MHD_queue_response(connection, static_cast<unsigned>(answer.status), response);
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
  // The library listens on nothing itself: connections come from the gate
  // once their request line has arrived, never more than the limit at once.
  impl_->daemon = MHD_start_daemon(
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_USE_NO_LISTEN_SOCKET, 0,
      nullptr, nullptr, &Impl::onAccess, impl_.get(),                    //
      MHD_OPTION_CONNECTION_LIMIT, connectionLimit + kSheddingHeadroom,  //
      MHD_OPTION_PER_IP_CONNECTION_LIMIT, 0u,                            // every client is local
      MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,                        //
      MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, impl_.get(),      //
      MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, impl_.get(),    //
      MHD_OPTION_END);
  if (!impl_->daemon) {
    ::close(listening);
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
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
  impl_->watch.stopWatchdog();
}

int HttpServer::port() const {
  return impl_->boundPort;
}

}  // namespace dev_service
