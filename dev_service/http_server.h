// The service's HTTP layer: libmicrohttpd on 127.0.0.1 with one internal
// epoll thread, so a slow or idle client costs a socket, never a thread.
//
// Every connection has a deadline: a request's headers and body must have
// arrived within `requestDeadline` of the connection's start (or of the end
// of its previous reply, under keep-alive); a watchdog shuts down connections
// that miss it. An inactivity time-out alone would let a client trickling a
// byte every second hold a connection for ever. A connection's request line
// is looked at before the library reads anything (RequestLineGate): a
// malformed one (a carriage return not followed by a line feed included) is
// answered 400 at once. On later requests of a kept-alive connection the
// library reads the line itself: a line led by a zero byte with nothing after
// it waits for the deadline, and a malformed line is closed without a reply.
//
// At most `connectionLimit` connections are open, fewer when the process's
// descriptor limit allows fewer after the server's own descriptors and the
// library's headroom. When a new client comes at the limit, the connection
// whose request has been incomplete longest (silent or not; idle after a
// reply counts) is closed for it; a connection whose request is whole or
// being answered is never closed for another, and when none can go the new
// client is answered 503 at once. Out of descriptors, the server stops
// taking clients until one is free, and does not spin.
//
// Framing is judged from the headers, before any body is read: two
// Content-Length headers that differ are answered 400, a Content-Length over
// `maxBodyBytes` 413, both with "Connection: close"; the rest of such a
// request is read and dropped for a while after the reply (LingeringClose),
// so a client still sending its body reads the refusal. A chunked body
// larger than `maxBodyBytes` is read to its end and dropped, and the handler
// sees `bodyTooLarge`.
//
// The bodies held at once are bounded by `bodiesInFlightBytes`: a body's
// Content-Length is reserved from the headers (a chunked body's bytes as
// they come) until its request is done. A body over `smallBodyBytes` that
// would pass the bound is refused with 503 (from the headers, or at the end
// of a chunked body); smaller bodies are always taken.
//
// Threads: the handler runs on a thread of its own (HandlerThread), one
// request at a time; the polling thread never waits for it. A request's
// deadline stops when it has arrived whole, so the time it waits behind
// other requests' handlers is not counted; a request its deadline has
// already cut is never handed to the handler. start() and stop() are called
// from one owner thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dev_service {

struct HttpRequest {
  std::string method;
  std::string path;  // percent-decoded, without the query
  // The query's pairs in their order, percent-decoded ("a" alone gives "").
  std::vector<std::pair<std::string, std::string>> query;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  bool bodyTooLarge = false;  // `body` is then empty
  std::string remoteAddr;

  // The first header of that name (compared without case), or "".
  std::string header(std::string_view name) const;
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  // Send the headers with a Content-Length, then close the connection
  // without the body.
  bool dropAfterHeaders = false;
  // Send the headers with a Content-Length longer than the body, then the
  // body, then close the connection: a page that arrives (a browser shows
  // it) and then breaks off.
  bool dropAfterBody = false;
};

using HttpHandler = std::function<HttpResponse(const HttpRequest&)>;

struct HttpServerSettings {
  int port = 0;  // 0 picks a free port
  std::size_t maxBodyBytes = 4 * 1024 * 1024;
  std::chrono::milliseconds requestDeadline{10000};
  unsigned connectionLimit = 1024;  // fewer when the descriptors allow fewer
  unsigned listenBacklog = 1024;
  // The bound of the request bodies held at once (see above).
  std::size_t bodiesInFlightBytes = 64 * 1024 * 1024;
  std::size_t smallBodyBytes = 64 * 1024;
  // Keep connections open between requests (each new request then has the
  // deadline again); off: every reply closes its connection.
  bool keepAlive = true;
  // The reply to a request this layer refuses itself (400, 413 or 503, see
  // above); called on the polling thread. Unset: the status, no body.
  std::function<HttpResponse(int status)> refusal;
};

class HttpServer {
 public:
  HttpServer(HttpServerSettings settings, HttpHandler handler);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds 127.0.0.1:<port> and starts serving. False with `error` set when
  // the port cannot be bound.
  bool start(std::string& error);
  // Closes every connection and joins the server's threads. Safe to call
  // twice; returns quickly whatever the clients do.
  void stop();
  int port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace dev_service
