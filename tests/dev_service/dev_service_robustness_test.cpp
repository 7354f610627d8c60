// The service never crashes and never answers an undecodable request with
// anything but a refusal: garbage bodies, damaged payloads, wrong signatures,
// odd methods and paths. Seeded and bounded, so every run is the same.
#include <gtest/gtest.h>

#include <random>

#include "service_client.h"

namespace dev_service {
namespace {

using testing::deviceParams;
using testing::isRefusal;
using testing::post;

class DevServiceRobustness : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }

  std::string validBody(const nlohmann::json& params) {
    // Encodes the parameters, dumped with a two-space indent, under the service's own shared key;
    // the dereference assumes encoding succeeds.
    return *encodeRequestBody(params.dump(2), service.options().sharedKey);
  }

  DevService service;
  // A fixed seed makes the lengths, bytes and positions the same on every run.
  std::mt19937 random{20260101};
};

std::string randomBytes(std::mt19937& random, std::size_t length) {
  std::string bytes(length, '\0');
  // Keeps the low 8 bits of each draw, so any byte value, NUL included, can appear.
  for (char& c : bytes) c = static_cast<char>(random() & 0xff);
  return bytes;
}

TEST_F(DevServiceRobustness, RandomBytesAreRefused) {
  for (int i = 0; i < 60; ++i) {
    // Lengths run from 0 to 399, so an empty body is a possible case.
    const auto body = randomBytes(random, random() % 400);
    EXPECT_TRUE(isRefusal(post(service, "v2/system/init", body))) << i;
  }
}

TEST_F(DevServiceRobustness, DamagedPayloadsAreRefused) {
  const std::string body = validBody(deviceParams("DEV-R"));
  // A body has the form data=<payload>&sign=<signature>: the 5 skips "data=" and the 6 skips
  // "&sign=".
  const auto signAt = body.find("&sign=");
  const std::string data = body.substr(5, signAt - 5);
  const std::string sign = body.substr(signAt + 6);

  std::vector<std::string> bodies = {
      "",
      "data=&sign=" + sign,
      "sign=" + sign,
      "data=" + data,  // no signature
      "data=" + data + "&sign=" + std::string(32, '0'),
      "data=" + data + "&sign=" + sign.substr(0, 31),
      "data=" + data + "&sign=" + std::string(sign.size(), 'F'),
      "data=%zz" + data + "&sign=" + sign,
      "data=%2&sign=" + sign,
      "data=" + data.substr(0, data.size() - 1) + "&sign=" + sign,  // bad Base64 length
      "data=" + data.substr(4) + "&sign=" + sign,                   // misaligned blocks
      "data=====&sign=" + sign,
      "data= " + data + "&sign=" + sign,
  };
  // Truncated Base64 at every 4th character: whole blocks go missing.
  for (std::size_t cut = 4; cut < data.size(); cut += 4) {
    // Cutting in steps of 4 keeps the Base64 length valid, so whole blocks vanish and the body
    // passes the Base64 step before it is refused.
    bodies.push_back("data=" + data.substr(0, cut) + "&sign=" + sign);
  }
  for (const auto& b : bodies) {
    EXPECT_TRUE(isRefusal(post(service, "v2/user/registerVisitor", b))) << b;
  }
  // No guest was created for DEV-R, so none of the refused bodies left a trace in the accounts.
  EXPECT_EQ(service.guestAccount("DEV-R", "12345678901234567890123456789012"), std::nullopt);
}

TEST_F(DevServiceRobustness, PayloadsThatAreNotJsonObjectsAreRefused) {
  // Each text is encoded and signed correctly, so only the JSON-object check can refuse it; the
  // empty text and bytes that are not UTF-8 are included.
  for (const char* text : {"[1,2,3]", "\"text\"", "42", "null", "{\"a\":", "\xff\xfe", ""}) {
    const std::string body =
        "data=" + encodePayload(text, service.options().sharedKey) + "&sign=" + md5Hex(text);
    const auto reply = post(service, "v2/system/init", body);
    ASSERT_TRUE(isRefusal(reply)) << text;
    EXPECT_EQ((*reply.json())["error"]["id"], kErrorUndecodable);
  }
}

TEST_F(DevServiceRobustness, FlippedCipherCharactersAreRefused) {
  const std::string body = validBody(deviceParams("DEV-R2"));
  for (int i = 0; i < 40; ++i) {
    std::string damaged = body;
    // The position is drawn only from the payload, between "data=" and "&sign=".
    const std::size_t at = 5 + random() % (body.find("&sign=") - 5);
    // Percent escapes and padding are left intact; those cases are covered by
    // DamagedPayloadsAreRefused, so fewer than 40 flips may run.
    if (damaged[at] == '%' || damaged[at] == '=') continue;
    // Swapping A and B keeps the character a Base64 digit, so only the decoded content is damaged.
    damaged[at] = damaged[at] == 'A' ? 'B' : 'A';
    EXPECT_TRUE(isRefusal(post(service, "v2/system/init", damaged))) << damaged;
  }
}

TEST_F(DevServiceRobustness, WrongKeyIsRefused) {
  // A key other than the service's shared key makes the payload undecodable, and the journal entry
  // is marked not decoded.
  auto body = encodeRequestBody(deviceParams("DEV-R3").dump(), "ffffffffffffffff");
  const auto reply = post(service, "v2/system/init", *body);
  ASSERT_TRUE(isRefusal(reply));
  EXPECT_EQ((*reply.json())["error"]["id"], kErrorUndecodable);
  EXPECT_FALSE(service.journal().back().decoded);
}

TEST_F(DevServiceRobustness, WrongSignatureIsRefusedButJournaledDecoded) {
  std::string body = validBody(deviceParams("DEV-R4"));
  // The signature is the last 32 characters of the body; replacing it leaves the payload
  // decodable, so the journal still holds its fields.
  body.replace(body.size() - 32, 32, std::string(32, 'a'));
  const auto reply = post(service, "v2/system/init", body);
  ASSERT_TRUE(isRefusal(reply));
  EXPECT_EQ((*reply.json())["error"]["id"], kErrorBadSignature);
  EXPECT_TRUE(service.journal().back().decoded);
  EXPECT_FALSE(service.journal().back().signatureOk);
  EXPECT_EQ(service.journal().back().text("device_id"), "DEV-R4");
}

TEST_F(DevServiceRobustness, OddPathsMethodsAndSizesGetRefusals) {
  const std::string body = validBody(deviceParams("DEV-R5"));
  EXPECT_TRUE(isRefusal(post(service, "v2/unknown/thing", body)));
  EXPECT_TRUE(isRefusal(post(service, "", body)));
  // GET is refused even on a route that accepts POST.
  EXPECT_TRUE(isRefusal(testing::get(service, "v2/system/init")));
  EXPECT_TRUE(isRefusal(testing::get(service, "no/such/page")));
  // Content-Type is ignored: a valid body is served whatever it says.
  EXPECT_EQ((*post(service, "v2/system/init", body, "application/json").json())["result"], true);
  // A 5 MiB body is refused.
  EXPECT_TRUE(isRefusal(post(service, "v2/system/init", std::string(5 * 1024 * 1024, 'x'))));
  for (int i = 0; i < 20; ++i) {
    std::string path = "v2/";
    // Twelve random lower-case letters after "v2/" make a path that no route matches.
    for (int k = 0; k < 12; ++k) path += static_cast<char>('a' + random() % 26);
    EXPECT_TRUE(isRefusal(post(service, path, randomBytes(random, 64))));
  }
}

TEST_F(DevServiceRobustness, StillServesAfterTheGarbage) {
  // The replies to these 40 garbage posts are ignored; the real call afterwards must still
  // succeed.
  for (int i = 0; i < 40; ++i) post(service, "v2/user/registerVisitor", randomBytes(random, 128));
  const auto reply = testing::call(service, "v2/user/registerVisitor", deviceParams("DEV-R6"));
  ASSERT_TRUE(reply.json());
  EXPECT_EQ((*reply.json())["result"], true);
}

}  // namespace
}  // namespace dev_service
