#include "dev_service/http_server.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "dev_service/connection_watch.h"

namespace dev_service {

namespace {

// Connections the server accepts beyond its limit, each of which makes a
// silent one go (ConnectionWatch::shedSilent): a few at a time, so that
// clients waiting in the listen backlog keep being taken while the shed
// connections close.
constexpr unsigned kSheddingHeadroom = 16;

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
      : settings(std::move(s)), handler(std::move(h)), watch(settings.requestDeadline) {}

  HttpServerSettings settings;
  HttpHandler handler;
  ConnectionWatch watch;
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
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const auto* info = MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
      if (info) self->watch.add(connection, info->connect_fd);
      // Over the limit: a silent client makes room for this one.
      self->watch.shedSilent(self->settings.connectionLimit, connection);
    } else {
      // Called before the server closes the socket.
      self->watch.remove(connection);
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
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(impl_->settings.port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The inactivity time-out (whole seconds) backs the deadline up.
  const auto deadline = impl_->settings.requestDeadline;
  const unsigned idleSeconds = static_cast<unsigned>(
      std::max<long long>(1, std::chrono::ceil<std::chrono::seconds>(deadline).count()));

  impl_->watch.startWatchdog();
  impl_->daemon =
      MHD_start_daemon(MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC, 0, nullptr,
                       nullptr, &Impl::onAccess, impl_.get(),                          //
                       MHD_OPTION_SOCK_ADDR, reinterpret_cast<sockaddr*>(&address),    //
                       MHD_OPTION_LISTEN_BACKLOG_SIZE, impl_->settings.listenBacklog,  //
                       MHD_OPTION_CONNECTION_LIMIT,
                       impl_->settings.connectionLimit + kSheddingHeadroom,  //
                       MHD_OPTION_PER_IP_CONNECTION_LIMIT, 0u,      // every client is local
                       MHD_OPTION_CONNECTION_TIMEOUT, idleSeconds,  //
                       MHD_OPTION_NOTIFY_COMPLETED, &Impl::onCompleted, impl_.get(),    //
                       MHD_OPTION_NOTIFY_CONNECTION, &Impl::onConnection, impl_.get(),  //
                       MHD_OPTION_END);
  if (!impl_->daemon) {
    impl_->watch.stopWatchdog();
    error = "cannot listen on 127.0.0.1:" + std::to_string(impl_->settings.port);
    return false;
  }
  const auto* info = MHD_get_daemon_info(impl_->daemon, MHD_DAEMON_INFO_BIND_PORT);
  impl_->boundPort = info ? info->port : impl_->settings.port;
  return true;
}

void HttpServer::stop() {
  if (!impl_->daemon) return;
  MHD_stop_daemon(impl_->daemon);
  impl_->daemon = nullptr;
  impl_->watch.stopWatchdog();
}

int HttpServer::port() const {
  return impl_->boundPort;
}

}  // namespace dev_service
