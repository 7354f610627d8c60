// The `dev_service` program at its connection and descriptor limits: clients
// that send a request line and no more, or trickle their headers, or say
// nothing at all, never wedge it; a new request is answered within a second;
// it does not spin when descriptors run short; and it ends promptly on
// SIGTERM with them all connected. Also the HTTP layer's refusal when no
// connection can make room, and request lines broken by a lone carriage
// return. Every wait is bounded in real time; clients connect to 127.0.0.1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dev_service/http_server.h"
#include "raw_client.h"
#include "service_client.h"

namespace dev_service::testing {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A `dev_service` program on a free port of 127.0.0.1, with a descriptor
// limit (soft and hard) of its own when one is given.
class ServiceProcess {
 public:
  ServiceProcess() = default;
  ~ServiceProcess() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (output_ >= 0) ::close(output_);
  }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  bool start(std::optional<rlim_t> descriptorLimit = std::nullopt) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    const char* program = DEV_SERVICE_PROGRAM;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      if (descriptorLimit) {
        const rlimit limit{*descriptorLimit, *descriptorLimit};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
      }
      ::execl(program, program, "--quiet", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    output_ = fds[0];
    if (pid_ < 0) return false;
    // The first line is the base URL: http://127.0.0.1:<port>/
    const std::string url = readLine(20s);
    const auto colon = url.rfind(':');
    if (colon == std::string::npos) return false;
    port_ = std::atoi(url.c_str() + colon + 1);
    return port_ > 0;
  }

  int port() const { return port_; }

  // User and system CPU time the program has used so far.
  std::chrono::milliseconds cpuTime() const {
    std::ifstream file("/proc/" + std::to_string(pid_) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // After the command's closing parenthesis: state, then 10 fields, then
    // utime and stime in clock ticks.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 0; i < 11; ++i) fields >> field;
    long long user = 0;
    long long system = 0;
    fields >> user >> system;
    return std::chrono::milliseconds((user + system) * 1000 / ::sysconf(_SC_CLK_TCK));
  }

  // Waits (at most `bound`) until the program has no more than `most`
  // descriptors open; how many it has.
  std::size_t descriptorsAfterSettling(std::size_t most, Clock::duration bound) const {
    const auto end = Clock::now() + bound;
    for (;;) {
      std::size_t count = 0;
      std::error_code error;
      for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid_) + "/fd", error),
           last;
           !error && it != last; it.increment(error)) {
        ++count;
      }
      if (count <= most || Clock::now() >= end) return count;
      std::this_thread::sleep_for(20ms);
    }
  }

  // Sends SIGTERM and waits for the program to end, at most `bound`; how
  // long it took, or nothing when it had to be killed.
  std::optional<Clock::duration> terminate(Clock::duration bound) {
    const auto start = Clock::now();
    ::kill(pid_, SIGTERM);
    while (Clock::now() - start < bound) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return Clock::now() - start;
      }
      std::this_thread::sleep_for(10ms);
    }
    return std::nullopt;
  }

 private:
  std::string readLine(Clock::duration bound) {
    std::string line;
    const auto end = Clock::now() + bound;
    char c = 0;
    while (Clock::now() < end) {
      pollfd entry{output_, POLLIN, 0};
      if (::poll(&entry, 1, 50) <= 0) continue;
      if (::read(output_, &c, 1) != 1 || c == '\n') break;
      line += c;
    }
    return line;
  }

  pid_t pid_ = -1;
  int output_ = -1;
  int port_ = 0;
};

// The time one signed request takes to be answered with success, or an hour
// when it fails.
Clock::duration timedCall(int port, const std::string& device) {
  const auto start = Clock::now();
  httplib::Client client("127.0.0.1", port);
  applyTimeouts(client);
  const auto body = encodeRequestBody(deviceParams(device).dump(), kDefaultSharedKey);
  const auto result =
      client.Post("/v2/system/init", body.value_or(""), "application/x-www-form-urlencoded");
  if (!result || result->status != 200) return 1h;
  const auto json = nlohmann::json::parse(result->body, nullptr, false);
  if (json.is_discarded() || json.value("result", false) != true) return 1h;
  return Clock::now() - start;
}

using Clients = std::vector<std::unique_ptr<RawClient>>;

// `count` clients that each send `opening` and keep the connection open.
::testing::AssertionResult connectAll(Clients& clients, int port, int count,
                                      const std::string& opening) {
  for (int i = 0; i < count; ++i) {
    clients.push_back(std::make_unique<RawClient>(port));
    if (!clients.back()->connected() || (!opening.empty() && !clients.back()->send(opening))) {
      return ::testing::AssertionFailure() << "client " << i << " of " << count;
    }
  }
  return ::testing::AssertionSuccess();
}

// Waits (at most `bound`) until no more than `most` of the clients are
// still connected; how many are.
std::size_t openAfterSettling(const Clients& clients, std::size_t most, Clock::duration bound) {
  std::vector<bool> closed(clients.size(), false);
  const auto end = Clock::now() + bound;
  for (;;) {
    for (std::size_t i = 0; i < clients.size(); ++i) {
      if (!closed[i]) closed[i] = clients[i]->closedByServer();
    }
    const auto open = static_cast<std::size_t>(std::count(closed.begin(), closed.end(), false));
    if (open <= most || Clock::now() >= end) return open;
    std::this_thread::sleep_for(20ms);
  }
}

constexpr int kClients = 1100;  // over the service's limit of 1,024 connections

// Each connection's request line arrives whole, then nothing (or a header a
// byte at a time): the service hands no more of them to its HTTP library
// than its limit, the one waiting longest goes for a newcomer, and it still
// stops on SIGTERM.
TEST(DevServiceConnectionLimit, RequestLinesOverTheLimitNeverWedgeTheService) {
  allowOpenFiles(3 * kClients + 256);
  ServiceProcess service;
  ASSERT_TRUE(service.start());
  Clients lineOnly;
  ASSERT_TRUE(connectAll(lineOnly, service.port(), kClients, "GET /pages/notice HTTP/1.1\r\n"));
  Clients trickling;
  ASSERT_TRUE(connectAll(trickling, service.port(), kClients,
                         "POST /v2/system/init HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: p"));
  for (auto& client : trickling) client->send("p");  // fails for those already closed
  Clients all;
  for (Clients* group : {&lineOnly, &trickling}) {
    for (auto& client : *group) all.push_back(std::move(client));
  }
  // Taking 2,200 connections in takes a moment (those closed to make room
  // are closed by the HTTP library as it gets to them); then no more than
  // the limit are open.
  EXPECT_LE(openAfterSettling(all, 1024, 5s), 1024u);
  EXPECT_LE(service.descriptorsAfterSettling(1024 + 40, 10s), 1024u + 40);

  EXPECT_LT(timedCall(service.port(), "NEWCOMER"), 1s);
  for (auto& client : all) client->send("p");
  EXPECT_LT(timedCall(service.port(), "SECOND"), 1s);

  const auto took = service.terminate(2s);
  ASSERT_TRUE(took) << "SIGTERM did not end the service";
  EXPECT_LT(*took, 2s);
}

// At a descriptor limit of 1,024, the usual soft limit: the connection limit
// fits the descriptors, so the service neither runs out of them nor spins,
// and a new request is answered at once.
TEST(DevServiceConnectionLimit, SilentConnectionsAtTheDescriptorLimitNeitherSpinNorDelay) {
  allowOpenFiles(kClients + 256);
  ServiceProcess service;
  ASSERT_TRUE(service.start(1024));
  Clients silent;
  ASSERT_TRUE(connectAll(silent, service.port(), kClients, ""));
  const auto cpuBefore = service.cpuTime();
  const auto start = Clock::now();
  EXPECT_LT(timedCall(service.port(), "NEWCOMER"), 1s);
  std::this_thread::sleep_until(start + 1500ms);
  EXPECT_LT(service.cpuTime() - cpuBefore, 300ms) << "over 1.5 s";
  // Room was made by closing the oldest: the library's headroom and the
  // service's own descriptors fit within the 1,024.
  EXPECT_LE(openAfterSettling(silent, 1024 - 64, 3s), 1024u - 64);
  const auto took = service.terminate(2s);
  ASSERT_TRUE(took);
}

// A carriage return not followed by a line feed breaks a request line: 400
// at once rather than a wait for the deadline. One at the end of what has
// arrived may still get its line feed.
TEST(DevServiceConnectionLimit, ALoneCarriageReturnInTheRequestLineIsAnswered400AtOnce) {
  ServiceProcess service;
  ASSERT_TRUE(service.start());
  for (const std::string opening : {"GET / HTTP/1.1\rHost: 127.0.0.1", "\rGET / HTTP/1.1",
                                    "GET /\r HTTP/1.1\r\n", "GET / HTTP/1.1\r\r\n"}) {
    SCOPED_TRACE(::testing::PrintToString(opening));
    RawClient client(service.port());
    ASSERT_TRUE(client.send(opening));
    const auto start = Clock::now();
    const std::string reply = client.readAll(3s);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 400 ")) << reply;
    EXPECT_LT(Clock::now() - start, 1s);
  }
  RawClient client(service.port());
  ASSERT_TRUE(client.send("GET /nothing-here HTTP/1.1\r"));
  std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(client.send("\nHost: 127.0.0.1\r\n\r\n"));
  const std::string reply = client.readReplyBytes(3s);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << reply;
}

// When every open connection is being answered, none is closed for a new
// client: it is answered 503 at once, and the answer in progress completes.
TEST(DevServiceConnectionLimit, ANewClientIsRefused503WhenNoConnectionCanMakeRoom) {
  std::atomic<bool> entered{false};
  std::atomic<bool> release{false};
  HttpServerSettings settings;
  settings.connectionLimit = 1;
  HttpServer server(settings, [&](const HttpRequest&) {
    entered = true;
    const auto end = Clock::now() + 5s;
    while (!release && Clock::now() < end) std::this_thread::sleep_for(5ms);
    return HttpResponse{200, "{}"};
  });
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  RawClient answered(server.port());
  ASSERT_TRUE(answered.send("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  const auto waitFrom = Clock::now();
  while (!entered && Clock::now() - waitFrom < 5s) std::this_thread::sleep_for(5ms);
  ASSERT_TRUE(entered);

  RawClient newcomer(server.port());
  ASSERT_TRUE(newcomer.connected());
  const auto start = Clock::now();
  const std::string refusal = newcomer.readAll(3s);
  EXPECT_TRUE(refusal.starts_with("HTTP/1.1 503 ")) << refusal;
  EXPECT_LT(Clock::now() - start, 1s);

  release = true;
  const std::string reply = answered.readReplyBytes(3s);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << reply;
  server.stop();
}

// The highest descriptor open in this process.
int highestDescriptor() {
  int highest = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    highest = std::max(highest, std::atoi(entry.path().filename().c_str()));
  }
  return highest;
}

std::chrono::microseconds cpuTimeOfThisProcess() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  const auto of = [](const timeval& time) {
    return std::chrono::seconds(time.tv_sec) + std::chrono::microseconds(time.tv_usec);
  };
  return of(usage.ru_utime) + of(usage.ru_stime);
}

// Out of descriptors (the process's limit lowered under a running server,
// its clients' sockets made beforehand): the server stops watching for new
// clients until it has freed a descriptor by closing the connection silent
// longest, takes the next client then, and never spins.
TEST(DevServiceConnectionLimit, OutOfDescriptorsTheServerMakesRoomWithoutSpinning) {
  constexpr int kSilent = 300;
  HttpServer server({}, [](const HttpRequest&) { return HttpResponse{200, "{}"}; });
  std::string error;
  ASSERT_TRUE(server.start(error)) << error;
  const std::string_view get = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  // Sends the request on `client` and reads its reply for up to 3 s.
  const auto fetch = [&get](RawClient& client) {
    return client.send(get) ? client.readReplyBytes(3s) : std::string();
  };
  // One request while descriptors are plenty: the sanitizers' type checks
  // read /proc the first time they meet a type, which fails without one.
  {
    RawClient first(server.port());
    ASSERT_TRUE(first.connected());
    EXPECT_TRUE(fetch(first).starts_with("HTTP/1.1 200 "));
  }
  Clients sockets;
  for (int i = 0; i <= kSilent; ++i) {
    sockets.push_back(std::make_unique<RawClient>());
    ASSERT_GE(sockets.back()->fd(), 0);
  }
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  lowered.rlim_cur = static_cast<rlim_t>(highestDescriptor()) + 1 + 16;  // 16 more, and any gaps
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);

  for (int i = 0; i < kSilent; ++i) ASSERT_TRUE(sockets[i]->connect(server.port())) << i;
  std::this_thread::sleep_for(200ms);  // the server takes what it can
  const auto cpuBefore = cpuTimeOfThisProcess();
  const auto start = Clock::now();
  RawClient& request = *sockets.back();
  ASSERT_TRUE(request.connect(server.port()));
  const std::string reply = fetch(request);
  EXPECT_LT(Clock::now() - start, 1s);
  std::this_thread::sleep_until(start + 1s);
  const auto cpu = cpuTimeOfThisProcess() - cpuBefore;
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_TRUE(reply.starts_with("HTTP/1.1 200 ")) << reply;
  EXPECT_LT(cpu, 200ms) << "over one second";
  // The oldest were closed to make room.
  pollfd oldest{sockets.front()->fd(), POLLIN, 0};
  EXPECT_EQ(::poll(&oldest, 1, 0), 1);
  char buffer[16];
  EXPECT_LE(::recv(sockets.front()->fd(), buffer, sizeof buffer, MSG_DONTWAIT), 0);
  sockets.clear();
  server.stop();
}

}  // namespace
}  // namespace dev_service::testing
