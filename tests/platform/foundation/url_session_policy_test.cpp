// Where the URL session may send, and how a redirect changes a request. No
// network: pure functions.
#include "platform/foundation/url_session_policy.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform {
namespace {

// One row of the address table: the address, whether it is a request's own address or a redirect's
// Location, the scheme of the address being redirected from (empty for a request), and the
// expected refusal code, where nullopt means the address is accepted.
struct AddressCase {
  std::string address;
  AddressUse use;
  std::string currentScheme;
  std::optional<long> refusal;
};

TEST(URLSessionPolicy, AddressRefusals) {
  constexpr auto request = AddressUse::Request;
  constexpr auto redirect = AddressUse::Redirect;
  constexpr long cleartext = kURLErrorAppTransportSecurityRequiresSecureConnection;
  const std::vector<AddressCase> cases = {
      // Accepted.
      {"https://example.com/a?b=c#d", request, "", std::nullopt},
      {"http://127.0.0.1:8080/v2/login", request, "", std::nullopt},
      {"http://127.9.9.9/x", redirect, "http", std::nullopt},
      {"http://localhost/x", redirect, "https", std::nullopt},
      {"http://[::1]:80/x", redirect, "http", std::nullopt},
      {"https://example.com/caf\xC3\xA9", redirect, "https", std::nullopt},
      // Cleartext to a host that is not loopback.
      {"http://example.com/x", request, "", cleartext},
      {"HTTP://example.com/x", redirect, "http", cleartext},
      {"http://0.0.0.0/x", redirect, "http", cleartext},
      {"http://127.0.0.1.example.com/x", redirect, "http", cleartext},
      {"http://127.0.0.1:80@example.com/x", redirect, "http", cleartext},
      {"http://[::ffff:10.0.0.1]/x", redirect, "http", cleartext},
      // A redirect address that cannot be read: refused, as cleartext unless
      // it names https.
      {"http://example.com/a{b", redirect, "https", cleartext},
      {"http://example.com/a|b", redirect, "http", cleartext},
      {"http://example.com/a[b]", redirect, "http", cleartext},
      {"http://example.com/a%zz", redirect, "http", cleartext},
      {"http://example.com/a#b#c", redirect, "http", cleartext},
      {"http://example.com/a b", redirect, "http", cleartext},
      {"http:\\\\example.com\\a", redirect, "http", cleartext},
      {"http://127.0.0.1/a{b", redirect, "http", cleartext},
      {"/relative{", redirect, "http", cleartext},
      {"/relative", redirect, "http", cleartext},  // not resolved: cannot be checked
      {"/relative{", redirect, "https", kURLErrorBadURL},
      {"https://example.com/a{b", redirect, "http", kURLErrorBadURL},
      {"", redirect, "http", cleartext},
      // The request's own address that cannot be read: a bad URL.
      {"http://127.0.0.1/%zz", request, "", kURLErrorBadURL},
      {"http://example.com/a{b", request, "", kURLErrorBadURL},
      {"", request, "", kURLErrorBadURL},
      {"http:///path", request, "", kURLErrorBadURL},
      // Not HTTP.
      {"/v2/auth/login", request, "", kURLErrorUnsupportedURL},
      {"ftp://127.0.0.1/x", request, "", kURLErrorUnsupportedURL},
      {"ftp://127.0.0.1/x", redirect, "http", kURLErrorUnsupportedURL},
      {"file:///etc/passwd", redirect, "https", kURLErrorUnsupportedURL},
  };
  for (const auto& c : cases) {
    // Labels each failure with the address and its use, since the same address appears in several
    // rows.
    SCOPED_TRACE(c.address + (c.use == request ? " (request)" : " (redirect)"));
    EXPECT_EQ(addressRefusal(c.address, c.use, c.currentScheme), c.refusal);
  }
}

// Only these five statuses count as redirects; 300, 304, 305, 306 and the rest of the 3xx range
// are handed back as ordinary responses.
TEST(URLSessionPolicy, OnlyTheFiveRedirectStatusesAreFollowed) {
  for (const int status : {301, 302, 303, 307, 308}) EXPECT_TRUE(isRedirectStatus(status));
  for (const int status : {200, 300, 304, 305, 306, 309, 399, 404}) {
    EXPECT_FALSE(isRedirectStatus(status)) << status;
  }
}

// keepsBody covers both the body and the Content-Type header, which the checks below expect to go
// together.
struct MethodCase {
  int status;
  std::string method;
  std::string expectedMethod;
  bool keepsBody;
};

// Per the rows, 301 and 302 rewrite only POST to GET, 303 rewrites every method but GET and HEAD
// to GET, and 307 and 308 never rewrite. The body and Content-Type are dropped exactly when the
// method is rewritten, while other headers and the timeout always carry over.
TEST(URLSessionPolicy, RedirectMethodRules) {
  const std::vector<MethodCase> cases = {
      {301, "POST", "GET", false},     {302, "POST", "GET", false}, {303, "POST", "GET", false},
      {307, "POST", "POST", true},     {308, "POST", "POST", true}, {301, "PUT", "PUT", true},
      {302, "DELETE", "DELETE", true}, {303, "PUT", "GET", false},  {303, "HEAD", "HEAD", true},
      {303, "GET", "GET", true},       {307, "PUT", "PUT", true},   {308, "PATCH", "PATCH", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " " + c.method);
    // The body and Content-Type make a dropped body visible, and the timeout of 7 is a distinct
    // value so that copying it can be checked.
    URLRequest from{"https://a.example/x",
                    c.method,
                    {{"Content-Type", "application/json"}, {"X-Keep", "1"}},
                    toBytes("{\"k\":1}"),
                    7};
    // The request's own address serves as the address being redirected from; the target differs
    // from it only in path, so origin plays no part here.
    const URLRequest next = redirectedRequest(from, from.url, c.status, "https://a.example/y");
    EXPECT_EQ(next.url, "https://a.example/y");
    EXPECT_EQ(next.method, c.expectedMethod);
    EXPECT_EQ(next.body.empty(), !c.keepsBody);
    // The lower-case lookup still finds Content-Type, so headerValue matches header names without
    // regard to case.
    EXPECT_EQ(headerValue(next.headers, "content-type") != nullptr, c.keepsBody);
    ASSERT_NE(headerValue(next.headers, "X-Keep"), nullptr);
    EXPECT_EQ(next.timeoutInterval, 7);
  }
}

TEST(URLSessionPolicy, CredentialsStayWithTheirOrigin) {
  const URLRequest from{"http://127.0.0.1:8000/x",
                        "GET",
                        {{"Authorization", "Bearer t"},
                         {"cookie", "s=1"},
                         {"Proxy-Authorization", "p"},
                         {"X-Keep", "1"}},
                        {},
                        10};
  struct Case {
    std::string to;
    bool sameOrigin;
  };
  const std::vector<Case> cases = {
      {"http://127.0.0.1:8000/y", true},   {"http://127.0.0.1:8000/", true},
      {"http://127.0.0.1:8001/y", false},  {"http://localhost:8000/y", false},
      {"https://127.0.0.1:8000/y", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const URLRequest next = redirectedRequest(from, from.url, 302, c.to);
    EXPECT_EQ(headerValue(next.headers, "Authorization") != nullptr, c.sameOrigin);
    // The request set this header as lower-case cookie; it is still found, or found missing, by
    // name without regard to case.
    EXPECT_EQ(headerValue(next.headers, "Cookie") != nullptr, c.sameOrigin);
    EXPECT_EQ(headerValue(next.headers, "Proxy-Authorization") != nullptr, c.sameOrigin);
    EXPECT_NE(headerValue(next.headers, "X-Keep"), nullptr);
  }
  // The default port is the same origin as the port written out.
  const URLRequest secure{"https://a.example/x", "GET", {{"Authorization", "t"}}, {}, 10};
  EXPECT_NE(
      headerValue(redirectedRequest(secure, secure.url, 301, "https://a.example:443/y").headers,
                  "Authorization"),
      nullptr);
}

}  // namespace
}  // namespace platform
