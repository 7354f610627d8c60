// The address rules of the SDK's web pages (markers, schemes, what opens
// outside, which pages are trusted, the one prefix) and the notch insets of
// the web page screen, as tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/user_center/web_page_links.h"
#include "sdk/user_center/web_page_mechanics.h"

namespace sdk {
namespace {

using namespace web_links;

// The two service hosts are written one with a trailing slash and one without, so the trust rule
// has to accept either form of a service entry.
const std::vector<std::string> kServices = {"https://api.velmora.com/",
                                            "https://gateway.velmora.com"};

// A marker counts wherever its whole text appears in the address, including in a later query
// parameter before a fragment. The same word in the path or under another parameter name does not
// count, and a null marker is simply false.
TEST(WebPageLinksTest, MarkersAreFoundAnywhereInTheAddressAndAreDistinct) {
  EXPECT_TRUE(hasMarker("https://api.velmora.com/a?qyxsdk=close", kCloseMarker));
  EXPECT_TRUE(
      hasMarker("https://api.velmora.com/a?x=1&qyxsdk=back_to_center#top", kBackToCenterMarker));
  EXPECT_FALSE(hasMarker("https://api.velmora.com/close?sdk_action=close", kCloseMarker));
  EXPECT_FALSE(hasMarker("https://api.velmora.com/a?qyxsdk=close", kOpenOutsideMarker));
  EXPECT_FALSE(hasMarker("https://api.velmora.com/a?qyxsdk=close", nullptr));
  const std::vector<std::string> markers = {kBackToCenterMarker, kOpenOutsideMarker, kCloseMarker,
                                            kTaskCenterMarker};
  // Every marker is checked against every other, so that a link carrying one marker can never also
  // satisfy a check for a different one.
  for (const auto& a : markers) {
    for (const auto& b : markers) {
      if (a != b) {
        EXPECT_EQ(a.find(b), std::string::npos) << a << " holds " << b;
      }
    }
  }
}

TEST(WebPageLinksTest, TheOnePrefixIsHttps) {
  // The prefix is prepended without looking at the input, so an empty input gives the bare prefix.
  EXPECT_EQ(prefixedAddress("notice.velmora.com/today"), "https://notice.velmora.com/today");
  EXPECT_EQ(prefixedAddress(""), "https://");
}

// Allowed schemes are http and https, compared without regard to case, plus about, data and blob.
// Everything else is refused, including a relative path, the empty string and a scheme that begins
// with a digit.
TEST(WebPageLinksTest, NavigationsAreAllowedOnlyToWebSchemes) {
  struct Row {
    std::string url;
    bool allowed;
  };
  const std::vector<Row> rows = {
      {"https://api.velmora.com/help", true},
      {"HTTP://127.0.0.1:8080/page", true},
      {"about:blank", true},
      {"data:text/html,hello", true},
      {"blob:https://api.velmora.com/0c1e", true},
      {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},
      {"myapp://reward", false},
      {"mailto:help@velmora.com", false},
      {"tel:123", false},
      {"/relative/path", false},
      {"", false},
      {"1http://x", false},
  };
  // Each failing row prints its address, so one run reports every wrong row.
  for (const auto& row : rows) EXPECT_EQ(navigationAllowed(row.url), row.allowed) << row.url;
}

// Only an http or https address with a usable host opens outside, and the open-outside marker is
// not required. In the refused rows the marker or the text http appears in the wrong place, the
// host is empty, or it holds a space.
TEST(WebPageLinksTest, OnlyHttpAndHttpsAddressesWithAHostOpenOutside) {
  struct Row {
    std::string url;
    bool opens;
  };
  const std::vector<Row> rows = {
      {"https://www.velmora.com/event?qyxsdk=open_outside", true},
      {"http://www.velmora.com/event", true},
      {"httpsx://www.velmora.com/", false},
      {"javascript:alert('http://x')", false},
      {"mailto:help@velmora.com?qyxsdk=open_outside", false},
      {"myapp://http/qyxsdk=open_outside", false},
      {"https:///nohost", false},
      {"https://bad host/", false},
  };
  for (const auto& row : rows) EXPECT_EQ(opensOutside(row.url), row.opens) << row.url;
}

// A page is trusted either because it equals the opened address exactly, on any host, or because
// it is https on a host equal to a service host. Host case is ignored and an explicit :443 is
// accepted. Prefix, suffix, subdomain and parent-domain look-alikes are refused, as is a service
// address that only appears in the query.
TEST(WebPageLinksTest, TrustedPagesAreTheOpenedAddressOrSecurePagesOnTheServiceHosts) {
  struct Row {
    std::string page;
    std::string opened;
    bool trusted;
  };
  const std::string opened = "https://notice.example.org/today?id=3";
  const std::vector<Row> rows = {
      {"https://api.velmora.com/pages/help", "", true},
      {"https://API.Velmora.com:443/x", "", true},
      {"https://gateway.velmora.com/account/v1/public/user-center/redirect?a=1", "", true},
      {"http://api.velmora.com/pages/help", "", false},
      {"https://api.velmora.com.evil.net/", "", false},
      {"https://evilapi.velmora.com/pages/help", "", false},
      {"https://evil-gateway.velmora.com/", "", false},
      {"https://x.api.velmora.com/pages/help", "", false},
      {"https://velmora.com/pages/help", "", false},
      {"https://evil.net/?https://api.velmora.com/", "", false},
      {"https://evil.net/", "", false},
      {opened, opened, true},
      {"https://notice.example.org/other", opened, false},
      {"", "", false},
      {"not a url", "", false},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(isTrustedPage(row.page, row.opened, kServices), row.trusted) << row.page;
  }
}

// The committed address is judged when there is one. The opened address is used only while nothing
// has committed, so a page that navigated away is judged by where it now is.
TEST(WebPageLinksTest, TrustIsJudgedByTheCommittedAddressElseTheOpenedOne) {
  using sdk::web_links::judgedPageAddress;
  const std::string opened = "https://notice.example.org/today";
  EXPECT_EQ(judgedPageAddress("", opened), opened) << "before the first commit";
  EXPECT_EQ(judgedPageAddress("https://evil.net/", opened), "https://evil.net/");
  EXPECT_EQ(judgedPageAddress(opened, opened), opened);
}

// Plain http is trusted only when the service host is a loopback address. The port is then
// ignored, since 9999 passes against a service on 8080, and the name localhost does not count as
// loopback.
TEST(WebPageLinksTest, PlainHttpIsTrustedOnlyOnALoopbackServiceHost) {
  const std::vector<std::string> local = {"http://127.0.0.1:8080/"};
  EXPECT_TRUE(isTrustedPage("http://127.0.0.1:8080/pages/task", "", local));
  EXPECT_TRUE(isTrustedPage("http://127.0.0.1:9999/other-port", "", local));
  EXPECT_FALSE(isTrustedPage("http://localhost:8080/pages/task", "", local));
  const std::vector<std::string> remote = {"http://service.example.com/"};
  EXPECT_FALSE(isTrustedPage("http://service.example.com/page", "", remote));
}

// With a forced orientation the host asked for, that orientation picks the insets. Otherwise the
// longer screen side decides. Notch-shaped phones get {48, 0} upright and {24, 34} sideways, while
// other phones, pads, and a zero-sized screen get {24, 0}.
TEST(WebPageInsetsTest, NotchInsetsFollowTheForcedOrientationOrTheScreen) {
  using web_page::webPageInsets;
  using web_page::WebPageInsets;
  struct Row {
    const char* what;
    platform::ui::Rect bounds;
    bool pad;
    bool hostAsked;
    long long orientation;
    WebPageInsets expected;
  };
  // The "orientation set but not asked" row is 812x375 with orientation 1 but no host request. It
  // gets {24, 34} from the screen shape, which shows the orientation is ignored unless hostAsked
  // is true.
  const std::vector<Row> rows = {
      {"812x375 forced landscape", {0, 0, 812, 375}, false, true, 1, {24, 34}},
      {"812x375 forced portrait", {0, 0, 812, 375}, false, true, 2, {48, 0}},
      {"375x812 forced landscape", {0, 0, 375, 812}, false, true, 1, {24, 34}},
      {"375x812 held upright", {0, 0, 375, 812}, false, false, 0, {48, 0}},
      {"812x375 held sideways", {0, 0, 812, 375}, false, false, 0, {24, 34}},
      {"orientation set but not asked", {0, 0, 812, 375}, false, false, 1, {24, 34}},
      {"375x667 upright", {0, 0, 375, 667}, false, false, 0, {24, 0}},
      {"667x375 forced landscape", {0, 0, 667, 375}, false, true, 1, {24, 0}},
      {"414x896 upright", {0, 0, 414, 896}, false, false, 0, {48, 0}},
      {"a pad of the notch ratio", {0, 0, 375, 812}, true, false, 0, {24, 0}},
      {"a pad forced landscape", {0, 0, 812, 375}, true, true, 1, {24, 0}},
      {"no screen yet", {0, 0, 0, 0}, false, false, 0, {24, 0}},
  };
  for (const auto& row : rows) {
    const WebPageInsets insets = webPageInsets(row.bounds, row.pad, row.hostAsked, row.orientation);
    EXPECT_EQ(insets.closeBtnTop, row.expected.closeBtnTop) << row.what;
    EXPECT_EQ(insets.webViewLeading, row.expected.webViewLeading) << row.what;
  }
}

}  // namespace
}  // namespace sdk
