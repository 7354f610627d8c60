// The share page route: a page whose data decodes and whose signature
// verifies with the configured salt is served; a signature made with another
// salt, or data that is not Base64 JSON, is refused; each visit is journaled.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "dev_service/dev_service.h"
#include "dev_service/protocol_codec.h"
#include "service_client.h"

namespace dev_service {
namespace {

// The salt set in the fixture's options; a signature made with kDefaultSharePageSalt must be
// refused under it.
constexpr const char* kSalt = "0123456789abcdef";
// roleInfo holds '+' and '/' so these characters have to survive both the Base64 and the percent
// encoding.
constexpr const char* kJson = R"({"productCode":"p","uid":"7","serverInfo":"1","roleInfo":"r+/"})";

// Standard Base64 with '=' padding: one leftover byte gives two digits and "==", two leftover
// bytes give three digits and "=".
std::string base64(const std::string& text) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < text.size(); i += 3) {
    const unsigned n = (static_cast<unsigned char>(text[i]) << 16) |
                       (static_cast<unsigned char>(text[i + 1]) << 8) |
                       static_cast<unsigned char>(text[i + 2]);
    for (int shift : {18, 12, 6, 0}) out += kDigits[(n >> shift) & 63];
  }
  if (i < text.size()) {
    unsigned n = static_cast<unsigned char>(text[i]) << 16;
    if (i + 1 < text.size()) n |= static_cast<unsigned char>(text[i + 1]) << 8;
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < text.size() ? kDigits[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Everything but letters and digits becomes %XX in upper-case hex, so a Base64 '+' is sent as
// "%2B" and '=' as "%3D".
std::string percentEncoded(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out += static_cast<char>(c);
    } else {
      char buffer[4];
      // Four bytes hold '%', two hex digits and the terminator.
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      out += buffer;
    }
  }
  return out;
}

std::string signWith(const std::string& salt) {
  // The signed string lists the fields sorted by name as key=value joined by '&', then the salt,
  // with roleInfo raw rather than escaped.
  return md5Hex("productCode=p&roleInfo=r+/&serverInfo=1&uid=7&" + salt);
}

class SharePageRoute : public ::testing::Test {
 protected:
  SharePageRoute() : service(options()) {}
  static ServiceOptions options() {
    ServiceOptions o;
    o.sharePageSalt = kSalt;
    return o;
  }
  void SetUp() override { ASSERT_TRUE(service.start()); }
  void TearDown() override { service.stop(); }

  testing::Reply visit(const std::string& data, const std::string& sign) {
    // clientLang is sent but is not part of the signed string.
    return testing::get(service, "secent/fbActive?data=" + data + "&clientLang=en&sign=" + sign);
  }

  DevService service;
};

TEST_F(SharePageRoute, ConfiguredSaltVerifies) {
  const auto reply = visit(percentEncoded(base64(kJson)), signWith(kSalt));
  EXPECT_EQ(reply.status, 200) << reply.body;
  // The served page names the uid from the data as "player 7".
  EXPECT_NE(reply.body.find("player 7"), std::string::npos);
  const auto entries = service.journalFor("secent/fbActive");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].signatureOk);
  // The journal holds the decoded roleInfo with '+' and '/' intact.
  EXPECT_EQ(entries[0].text("roleInfo"), "r+/");
}

TEST_F(SharePageRoute, OtherSaltOrBadDataIsRefused) {
  EXPECT_EQ(
      visit(percentEncoded(base64(kJson)), signWith(std::string(kDefaultSharePageSalt))).status,
      403);
  // Data that is not Base64 gets 400, as does valid Base64 of a JSON array, while a bad signature
  // gets 403.
  EXPECT_EQ(visit("not-base64", signWith(kSalt)).status, 400);
  EXPECT_EQ(visit(percentEncoded(base64("[1,2]")), signWith(kSalt)).status, 400);
  const auto entries = service.journalFor("secent/fbActive");
  // Every visit is journaled, refused ones too; the first, signed with the default salt, is marked
  // as failing the signature check.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_FALSE(entries[0].signatureOk);
}

}  // namespace
}  // namespace dev_service
