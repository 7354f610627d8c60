// Size and shape limits: deep payloads are refused before anything walks
// them, large form bodies are served, and the journal stays within its byte
// bound while keeping the parameters exact.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "service_client.h"

namespace dev_service {
namespace {

using testing::call;
using testing::deviceParams;
using testing::isRefusal;
using testing::post;

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(DEV_SERVICE_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// {"k":[[...]]} with `depth` levels in all (the outer object counts one).
std::string nestedPayload(std::size_t depth) {
  const std::size_t arrays = depth - 1;
  return R"({"k":)" + std::string(arrays, '[') + std::string(arrays, ']') + "}";
}

// A correctly signed body when the payload can be signed; else a zero
// signature (the refusal must come from decoding, not from the signature).
std::string bodyFor(const std::string& payload) {
  if (auto body = encodeRequestBody(payload, kDefaultSharedKey)) return *body;
  return "data=" + encodePayload(payload, kDefaultSharedKey) + "&sign=" + std::string(32, '0');
}

TEST(DevServiceLimits, DeepRequestFixtureIsRefusedAsUndecodable) {
  const std::string body = fixture("deep_request.txt");
  ASSERT_GT(body.size(), 39000u);
  EXPECT_FALSE(decodeRequestBody(body, kDefaultSharedKey).decoded);

  DevService service;
  ASSERT_TRUE(service.start());
  const auto reply = post(service, "v2/system/init", body);
  ASSERT_TRUE(isRefusal(reply));
  EXPECT_EQ((*reply.json())["error"]["id"], kErrorUndecodable);
  EXPECT_EQ((*call(service, "v2/system/init", deviceParams("AFTER-DEEP")).json())["result"], true);
}

TEST(DevServiceLimits, PayloadDepthTable) {
  struct Case {
    std::string payload;
    bool decoded;
  };
  const std::vector<Case> cases = {
      {nestedPayload(2), true},
      {nestedPayload(64), true},
      {nestedPayload(65), false},
      {nestedPayload(5000), false},
      {R"({"k":)" + std::string(70, '{') + std::string(70, '}') + "}", false},
      // Brackets inside a string are text, not nesting.
      {R"({"k":")" + std::string(500, '[') + R"("})", true},
  };
  for (const auto& c : cases) {
    const DecodedBody decoded = decodeRequestBody(bodyFor(c.payload), kDefaultSharedKey);
    EXPECT_EQ(decoded.decoded, c.decoded) << c.payload.substr(0, 80);
    EXPECT_EQ(decoded.signatureOk, c.decoded) << c.payload.substr(0, 80);
  }
}

TEST(DevServiceLimits, NestedValuesSignAsTheirCompactJson) {
  const auto decoded =
      decodeRequestBody(bodyFor(R"({"a": {"z": [1, "x\"y", true, null, 2.5], "b": {}}, "c": []})"),
                        kDefaultSharedKey);
  ASSERT_TRUE(decoded.decoded);
  EXPECT_TRUE(decoded.signatureOk);
  EXPECT_EQ(decoded.params.at("a").text, R"({"b":{},"z":[1,"x\"y",true,null,2.5]})");
  EXPECT_EQ(decoded.params.at("a").kind, ParamValue::Kind::Other);
  EXPECT_EQ(decoded.params.at("c").text, "[]");
}

// Form bodies far above the 8,192 bytes some HTTP libraries allow forms.
TEST(DevServiceLimits, LargeFormBodiesAreServed) {
  DevService service;
  ASSERT_TRUE(service.start());
  for (const std::size_t size : {std::size_t{20 * 1024}, std::size_t{1000 * 1000}}) {
    auto params = deviceParams("BIG");
    params["receipt"] = std::string(size, 'R');
    const auto reply = call(service, "v2/system/init", params);
    ASSERT_EQ(reply.status, 200) << size;
    EXPECT_EQ((*reply.json())["result"], true) << size;
    const auto entry = service.journal().back();
    EXPECT_TRUE(entry.signatureOk);
    EXPECT_EQ(entry.text("receipt")->size(), size);
  }
}

TEST(DevServiceLimits, JournalIsBoundedByBytesAndKeepsParameters) {
  ServiceOptions options;
  options.journalByteLimit = 512 * 1024;
  DevService service(options);
  ASSERT_TRUE(service.start());
  constexpr std::size_t kReceipt = 150 * 1000;
  for (int i = 0; i < 6; ++i) {
    auto params = deviceParams("J-" + std::to_string(i));
    params["receipt"] = std::string(kReceipt, static_cast<char>('a' + i));
    ASSERT_EQ(call(service, "v2/system/init", params).status, 200);
  }
  const auto journal = service.journal();
  ASSERT_FALSE(journal.empty());
  EXPECT_LT(journal.size(), 6u);
  EXPECT_EQ(journal.back().text("device_id"), "J-5");
  EXPECT_EQ(journal.back().text("receipt"), std::string(kReceipt, 'f'));
  std::size_t kept = 0;
  for (const auto& entry : journal) {
    EXPECT_LE(entry.bodyText.size(), 64u * 1024);
    EXPECT_LE(entry.paramsJson.size(), 64u * 1024);
    kept += entry.bodyText.size() + entry.paramsJson.size() + entry.text("receipt")->size();
  }
  EXPECT_LE(kept, options.journalByteLimit);
  // A small request is journaled whole.
  call(service, "v2/system/init", deviceParams("SMALL"));
  const auto small = service.journal().back();
  EXPECT_EQ(small.paramsJson, deviceParams("SMALL").dump(2));
}

}  // namespace
}  // namespace dev_service
