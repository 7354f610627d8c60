// Redirects followed by the URL session, against in-process servers on
// loopback addresses. Test host names are pinned to 127.0.0.2 with the
// session's resolve override, so nothing is ever looked up or sent off this
// machine, even by a session that wrongly followed a redirect.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/foundation/url_session.h"
#include "url_session_fixture.h"

namespace platform {
namespace {

using testing::LocalServer;
using testing::Outcome;
using testing::send;
using testing::URLSessionTest;

// Short name for the refusal code every cleartext case below expects.
constexpr long kCleartext = kURLErrorAppTransportSecurityRequiresSecureConnection;

// A listening socket on 127.0.0.2 that never accepts: any connection a
// session makes to it waits in the backlog, where connectionWaiting() finds
// it.
class Trap {
 public:
  // Binds port 0, so the kernel picks a free port. The socket is non-blocking so that accept in
  // connectionWaiting returns at once instead of waiting. If bind or listen fails, the constructor
  // returns early with port_ still 0, which the ASSERT_GT in the fixture's SetUp reports.
  Trap() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return;
    if (listen(fd_, 64) != 0) return;
    socklen_t length = sizeof address;
    // Reads back the port the kernel chose, which the resolve overrides and redirect targets need.
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Trap() { close(fd_); }

  int port() const { return port_; }
  // Takes and closes one queued connection, so each call reports and consumes at most one. With
  // nothing queued, the non-blocking accept fails and the answer is false.
  bool connectionWaiting() const {
    const int accepted = accept(fd_, nullptr, nullptr);
    if (accepted < 0) return false;
    close(accepted);
    return true;
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// Adds a session whose test host names resolve to the trap's address, and a /go endpoint that
// answers with whatever redirect the query asks for.
class URLSessionRedirectTest : public URLSessionTest {
 protected:
  void SetUp() override {
    URLSessionTest::SetUp();
    ASSERT_GT(trap_.port(), 0);
    // Every name a redirect below may name, on every port it may use.
    URLSessionConfiguration configuration;
    for (const int port : {trap_.port(), 80, 443}) {
      for (const char* host : {"nonlocal.invalid", "other.invalid"}) {
        configuration.resolveOverridesForTesting.push_back(std::string(host) + ":" +
                                                           std::to_string(port) + ":127.0.0.2");
      }
    }
    // The session is built only after the list is complete, so the overrides are part of its
    // configuration from the start.
    session_ = std::make_unique<URLSession>(configuration);

    // /go?status=N&to=ADDRESS answers N with "Location: ADDRESS" as given.
    server_.Post("/go", [this](const httplib::Request& request, httplib::Response& response) {
      redirectsSent_.fetch_add(1);
      response.status = std::stoi(request.get_param_value("status"));
      // The Location is sent exactly as decoded from the query, malformed targets included, so the
      // session's own parsing of it is what gets exercised.
      response.set_header("Location", request.get_param_value("to"));
    });
    server_.Get("/go", [this](const httplib::Request& request, httplib::Response& response) {
      redirectsSent_.fetch_add(1);
      response.status = std::stoi(request.get_param_value("status"));
      response.set_header("Location", request.get_param_value("to"));
    });
  }

  void TearDown() override {
    session_.reset();
    URLSessionTest::TearDown();
  }

  // The target is query-encoded so that braces, spaces, '#' and '&' inside it reach /go as part of
  // the to parameter instead of splitting or ending the query.
  std::string redirectUrl(int status, const std::string& to) const {
    return url("/go?status=" + std::to_string(status) +
               "&to=" + httplib::detail::encode_query_param(to));
  }

  // The default body gives every POST a form payload, so the 301 to 303 cases also exercise
  // dropping a body.
  Outcome post(const std::string& address, const std::string& body = "token=secret") {
    return send(URLRequest{address, "POST", {}, toBytes(body), 10}, *session_);
  }
  Outcome get(const std::string& address, HTTPHeaders headers = {}) {
    return send(URLRequest{address, "GET", std::move(headers), {}, 10}, *session_);
  }

  // Constructed as a member before SetUp runs, so its port is known when the overrides are
  // written.
  Trap trap_;
  std::unique_ptr<URLSession> session_;
  // Atomic because the handlers increment it on the server's threads while the test reads it.
  std::atomic<int> redirectsSent_{0};
};

// For each status and target, the POST must reach /go once, come back with the cleartext code and
// no response, and leave nothing in the trap's backlog. The targets include a scheme-relative
// address, which takes http from the address it came from. They also include unreadable paths, a
// loopback address placed as user info before the real host, and other.invalid on the default port
// 80.
TEST_F(URLSessionRedirectTest, CleartextRedirectOffLoopbackIsRefusedBeforeAnyConnection) {
  const std::string away = "nonlocal.invalid:" + std::to_string(trap_.port());
  const std::string here = "127.0.0.1:" + std::to_string(port());
  const std::vector<std::string> targets = {
      "http://" + away + "/plain",
      "http://" + away,
      "HTTP://" + away + "/upper-case-scheme",
      "//" + away + "/scheme-relative",
      "http://" + away + "/a{b}",
      "http://" + away + "/a|b",
      "http://" + away + "/a[b]",
      "http://" + away + "/a%zzb",
      "http://" + away + "/a#one#two",
      "http://" + away + "/a b",
      "http://" + away + "/a\\b",
      "http://" + away + "/caf\xC3\xA9{",
      "http://" + away + "/?q={|}",
      "http://" + here + "@" + away + "/after-user-info",
      "http://other.invalid:" + std::to_string(trap_.port()) + "/plain",
      "http://other.invalid/default-port",
  };
  int sent = 0;
  for (const int status : {301, 302, 303, 307, 308}) {
    for (const auto& target : targets) {
      SCOPED_TRACE(std::to_string(status) + " -> " + target);
      const Outcome outcome = post(redirectUrl(status, target));
      ++sent;
      // One more /go answer per send shows the refusal came after the redirect was received, not
      // from the first request.
      EXPECT_EQ(redirectsSent_.load(), sent);
      ASSERT_TRUE(outcome.error.has_value());
      EXPECT_EQ(outcome.error->code, kCleartext);
      EXPECT_FALSE(outcome.response.has_value());
      // Checked after every send, so a connection from any single case would show up.
      EXPECT_FALSE(trap_.connectionWaiting());
    }
  }
}

// A Location that cannot be read is refused even when it points back at the loopback server that
// sent it. The catch-all handler counts anything that gets through, and that count must stay zero.
TEST_F(URLSessionRedirectTest, UnreadableRedirectToLoopbackIsRefusedToo) {
  std::atomic<int> hits{0};
  server_.Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    hits.fetch_add(1);
    response.set_content("hit", "text/plain");
  });
  for (const std::string path : {"/a{b", "/a%zz", "/a#b#c", "/a|b"}) {
    SCOPED_TRACE(path);
    // url(path) puts the raw path on the local server's own address, so only the unreadable path
    // keeps it from being followed.
    const Outcome outcome = post(redirectUrl(307, url(path)));
    EXPECT_EQ(outcome.errorCode(), kCleartext);
  }
  EXPECT_EQ(hits.load(), 0);
}

// Each case POSTs token=1 with a Content-Type through /go to /target, whose reply echoes the
// method and body it got. 301 to 303 must arrive as a GET with neither body nor Content-Type, 307
// and 308 as the original POST with both, and X-Keep every time.
TEST_F(URLSessionRedirectTest, PostBecomesGetOn301To303AndStaysOn307And308) {
  std::mutex mutex;
  httplib::Request seen;
  // The handler runs on a server thread, so seen is written and read under the mutex.
  auto record = [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    seen = request;
    response.set_content(request.method + ":" + request.body, "text/plain");
  };
  server_.Get("/target", record);
  server_.Post("/target", record);
  struct Case {
    int status;
    std::string reply;
    bool keepsContentType;
  };
  const std::vector<Case> cases = {
      {301, "GET:", false},        {302, "GET:", false},        {303, "GET:", false},
      {307, "POST:token=1", true}, {308, "POST:token=1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    URLRequest request{redirectUrl(c.status, "/target"),
                       "POST",
                       {{"Content-Type", "text/plain"}, {"X-Keep", "yes"}},
                       toBytes("token=1"),
                       10};
    const Outcome outcome = send(request, *session_);
    ASSERT_FALSE(outcome.error.has_value()) << outcome.error->code;
    EXPECT_EQ(outcome.response->statusCode, 200);
    // The response carries the final address after the redirect, not the one requested.
    EXPECT_EQ(outcome.response->url, url("/target"));
    EXPECT_EQ(outcome.body(), c.reply);
    std::lock_guard lock(mutex);
    EXPECT_EQ(seen.get_header_value("X-Keep"), "yes");
    EXPECT_EQ(seen.has_header("Content-Type"), c.keepsContentType);
  }
}

// Each Location form must be resolved against /start/here before it is followed, and the /dir/
// handler echoes the path and q it received. For example, ../dir/dot-dot?q=2 from /start/here
// climbs from /start/ to the root, lands on /dir/dot-dot, and the reply is /dir/dot-dot?2.
TEST_F(URLSessionRedirectTest, LocationsResolveAgainstTheAnsweringAddress) {
  server_.Get(R"(/dir/(.*))", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.path + "?" + request.get_param_value("q"), "text/plain");
  });
  server_.Get("/start/here", [](const httplib::Request& request, httplib::Response& response) {
    // set_redirect is called without a status, so httplib's default redirect status applies.
    response.set_redirect(request.get_param_value("to"));
  });
  struct Case {
    std::string location;
    std::string reply;
  };
  const std::vector<Case> cases = {
      {"/dir/absolute-path?q=1", "/dir/absolute-path?1"},
      {"../dir/dot-dot?q=2", "/dir/dot-dot?2"},
      {"//127.0.0.1:" + std::to_string(port()) + "/dir/network-path?q=3", "/dir/network-path?3"},
      {url("/dir/full?q=4"), "/dir/full?4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.location);
    const Outcome outcome =
        get(url("/start/here?to=" + httplib::detail::encode_query_param(c.location)));
    ASSERT_FALSE(outcome.error.has_value()) << outcome.error->code;
    EXPECT_EQ(outcome.body(), c.reply);
  }
}

// /hop/16 takes sixteen redirects and arrives, while /hop/17 takes seventeen and fails, so the
// session follows at most sixteen.
TEST_F(URLSessionRedirectTest, SixteenRedirectsAreFollowedNotSeventeen) {
  // /hop/N redirects to /hop/N-1; /hop/0 answers.
  server_.Get(R"(/hop/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    const int left = std::stoi(request.matches[1].str());
    if (left == 0) {
      response.set_content("arrived", "text/plain");
    } else {
      response.set_redirect("/hop/" + std::to_string(left - 1), 302);
    }
  });
  EXPECT_EQ(get(url("/hop/16")).body(), "arrived");
  const Outcome tooMany = get(url("/hop/17"));
  EXPECT_EQ(tooMany.errorCode(), kURLErrorHTTPTooManyRedirects);
  EXPECT_EQ(tooMany.error->localizedDescription, "too many HTTP redirects");
}

// other is a second server on its own port, so it is another origin even on the same loopback
// address. The same-origin redirect keeps Authorization, the cross-origin one drops it, and X-Keep
// reaches both.
TEST_F(URLSessionRedirectTest, CredentialsAreNotCarriedToAnotherOrigin) {
  LocalServer other;
  std::mutex mutex;
  httplib::Request seenHere;
  httplib::Request seenThere;
  server_.Get("/mine", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    seenHere = request;
    response.set_content("here", "text/plain");
  });
  other.server().Get("/theirs", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    seenThere = request;
    response.set_content("there", "text/plain");
  });
  // The second server is started before any request names it.
  ASSERT_TRUE(other.start());
  const HTTPHeaders credentials = {{"Authorization", "Bearer secret"}, {"X-Keep", "1"}};

  EXPECT_EQ(get(redirectUrl(302, "/mine"), credentials).body(), "here");
  EXPECT_EQ(get(redirectUrl(302, other.url("/theirs")), credentials).body(), "there");
  std::lock_guard lock(mutex);
  EXPECT_EQ(seenHere.get_header_value("Authorization"), "Bearer secret");
  EXPECT_FALSE(seenThere.has_header("Authorization"));
  EXPECT_EQ(seenThere.get_header_value("X-Keep"), "1");
}

// The cookie set on the 302 itself is stored and sent with the redirected request; /home echoes
// back the Cookie header it received.
TEST_F(URLSessionRedirectTest, CookiesSetByARedirectGoToItsTarget) {
  server_.Get("/login", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "session=abc; Path=/");
    response.set_redirect("/home");
  });
  server_.Get("/home", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.get_header_value("Cookie"), "text/plain");
  });
  EXPECT_EQ(get(url("/login")).body(), "session=abc");
}

// A redirect status with no Location has nowhere to go, so it comes back as the final response
// with its own status and body, not as an error.
TEST_F(URLSessionRedirectTest, RedirectWithoutLocationIsTheResponse) {
  server_.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_content("no location", "text/plain");
  });
  const Outcome outcome = get(url("/moved"));
  ASSERT_FALSE(outcome.error.has_value());
  EXPECT_EQ(outcome.response->statusCode, 302);
  EXPECT_EQ(outcome.body(), "no location");
}

}  // namespace
}  // namespace platform
