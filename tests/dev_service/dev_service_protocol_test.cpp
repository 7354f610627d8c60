// The local account service speaks the protocol: decoding, signatures,
// envelopes, the start-up and guest endpoints, the journal and scripted
// faults.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/foundation/sandbox.h"
#include "service_client.h"

namespace dev_service {
namespace {

using testing::call;
using testing::deviceParams;
using testing::isRefusal;
using testing::post;

// Fixture for tests that need one service with default options; a failed start skips the test
// body.
class DevServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }
  DevService service;
};

// The body's data field carries the encoded payload and sign its hex digest; the params it must
// yield, a="x y" as a string and b=2 as an integer, are the same ones SignatureTextForms signs to
// the same digest.
TEST(DevServiceCodec, DecodesTheIllustrativeVector) {
  // Computed with Python's hashlib and the openssl command line under the
  // illustrative key "0123456789abcdef".
  const auto decoded = decodeRequestBody(
      "data=Qy5jFiniX3Ike4aCIaDqmuyx7%2BtwUv9E8b54SUKUXSE=&sign=553aafc9e4545492a47d2f851db699e1",
      "0123456789abcdef");
  // decoded.error is streamed only when decoding fails, to show why.
  ASSERT_TRUE(decoded.decoded) << decoded.error;
  EXPECT_TRUE(decoded.signatureOk);
  // Each value keeps its JSON kind beside its text, so a string "2" and an integer 2 would compare
  // unequal.
  EXPECT_EQ(decoded.params.at("a"), (ParamValue{ParamValue::Kind::String, "x y"}));
  EXPECT_EQ(decoded.params.at("b"), (ParamValue{ParamValue::Kind::Integer, "2"}));

  // The order of the fields in the body does not matter; a wrong key does.
  EXPECT_TRUE(
      decodeRequestBody("sign=553aafc9e4545492a47d2f851db699e1&data=Qy5jFiniX3Ike4aCIaDqmuyx7"
                        "%2BtwUv9E8b54SUKUXSE=",
                        "0123456789abcdef")
          .signatureOk);
  // Under the other key the body does not even decode, not merely fail its signature check.
  EXPECT_FALSE(decodeRequestBody("data=Qy5jFiniX3Ike4aCIaDqmuyx7%2BtwUv9E8b54SUKUXSE=&sign="
                                 "553aafc9e4545492a47d2f851db699e1",
                                 "fedcba9876543210")
                   .decoded);
}

TEST(DevServiceCodec, SignatureTextForms) {
  // std::map orders its keys, so listing b before a does not change the signing order; matching
  // the decoded vector's digest shows the signature is computed from these typed values.
  const std::map<std::string, ParamValue> params{
      {"b", {ParamValue::Kind::Integer, "2"}},
      {"a", {ParamValue::Kind::String, "x y"}},
  };
  EXPECT_EQ(signatureOf(params, "0123456789abcdef"), "553aafc9e4545492a47d2f851db699e1");
  // A boolean signs as 1/0: "Zeta=1&authToken=t&auth_token=u&platform=2&sdkVersion=2&sdk_ver=2&..."
  auto body = encodeRequestBody(
      R"({"sdk_ver":"2","auth_token":"u","platform":2,"authToken":"t","sdkVersion":"2","Zeta":true})",
      "0123456789abcdef");
  ASSERT_TRUE(body);
  // Only the sign field of the encoded body is checked, not its data part.
  EXPECT_NE(body->find("&sign=33dacf6dc921980a8e435f335b91d3ab"), std::string::npos);
}

TEST_F(DevServiceTest, InitReportsTheSettingsAndRecordsThePushToken) {
  auto params = deviceParams("DEV-1");
  // A 64-character token; the test checks only that it is stored verbatim together with the
  // endpoint that sent it.
  params["pushToken"] = std::string(64, 'a');
  const auto reply = call(service, "v2/system/init", params);
  ASSERT_EQ(reply.status, 200);
  const auto json = *reply.json();
  EXPECT_EQ(json["result"], true);
  EXPECT_EQ(json["data"]["pt_config"]["title"], "Velmora");
  // reqt_ip is expected to be the loopback address the test client connects from.
  EXPECT_EQ(json["data"]["reqt_ip"], "127.0.0.1");
  EXPECT_EQ(json["data"]["countryCode"], "US");
  // One init call leaves exactly one push-token record.
  ASSERT_EQ(service.pushTokens().size(), 1u);
  EXPECT_EQ(service.pushTokens()[0].token, std::string(64, 'a'));
  EXPECT_EQ(service.pushTokens()[0].source, "v2/system/init");
}

TEST_F(DevServiceTest, NewTokenIsRecordedPerDevice) {
  auto params = deviceParams("DEV-2");
  params["pushToken"] = std::string(64, 'b');
  EXPECT_EQ((*call(service, "v2/system/onNewToken", params).json())["result"], true);
  ASSERT_EQ(service.pushTokens().size(), 1u);
  EXPECT_EQ(service.pushTokens()[0].deviceId, "DEV-2");
  EXPECT_EQ(service.pushTokens()[0].source, "v2/system/onNewToken");
  // Without a token there is nothing to record: a refusal.
  EXPECT_TRUE(isRefusal(call(service, "v2/system/onNewToken", deviceParams("DEV-2"))));
}

// success is sent as the string "false" and kept as that text; message has no field of its own and
// is only found inside the stored paramsJson.
TEST_F(DevServiceTest, IntegrationChecksAreRecorded) {
  auto params = deviceParams("DEV-3");
  params["slug"] = "sdk-basic-initialization";
  params["success"] = "false";
  params["message"] = "refused";
  EXPECT_EQ((*call(service, "labs/third-party-integration", params).json())["result"], true);
  ASSERT_EQ(service.integrationChecks().size(), 1u);
  EXPECT_EQ(service.integrationChecks()[0].slug, "sdk-basic-initialization");
  EXPECT_EQ(service.integrationChecks()[0].success, "false");
  EXPECT_NE(service.integrationChecks()[0].paramsJson.find("refused"), std::string::npos);
}

// A guest is keyed by device and product code: the same pair returns the same uid with isNewUser
// false, while changing either one gives a different guest.
TEST_F(DevServiceTest, OneGuestPerDeviceAndProduct) {
  const auto first = *call(service, "v2/user/registerVisitor", deviceParams("DEV-4")).json();
  const auto again = *call(service, "v2/user/registerVisitor", deviceParams("DEV-4")).json();
  const auto otherProduct =
      *call(service, "v2/user/registerVisitor", deviceParams("DEV-4", std::string(32, '9'))).json();
  const auto otherDevice = *call(service, "v2/user/registerVisitor", deviceParams("DEV-5")).json();

  const auto& user = first["data"]["user_data"];
  EXPECT_EQ(first["result"], true);
  EXPECT_EQ(user["isGuest"], true);
  EXPECT_EQ(user["openType"], 0);
  EXPECT_EQ(user["bindInfo"]["bem"]["isBind"], false);
  EXPECT_EQ(user["isNewUser"], true);
  const std::string uid = user["uid"];
  // The uid must consist of decimal digits only.
  EXPECT_TRUE(std::all_of(uid.begin(), uid.end(), ::isdigit)) << uid;
  EXPECT_GE(first["data"]["authToken"].get<std::string>().size(), 10u);
  EXPECT_FALSE(user["token"].get<std::string>().empty());

  EXPECT_EQ(again["data"]["user_data"]["uid"], uid);
  EXPECT_EQ(again["data"]["user_data"]["isNewUser"], false);
  EXPECT_NE(otherProduct["data"]["user_data"]["uid"], uid);
  EXPECT_NE(otherDevice["data"]["user_data"]["uid"], uid);
  // The lookup uses the product code that deviceParams fills in when none is given, which is why
  // it finds the DEV-4 guest created above.
  ASSERT_TRUE(service.guestAccount("DEV-4", "12345678901234567890123456789012"));
  EXPECT_EQ(service.guestAccount("DEV-4", "12345678901234567890123456789012")->uid, uid);
}

TEST_F(DevServiceTest, AutoLoginWithAValidTokenGivesTheSameAccount) {
  const auto guest = *call(service, "v2/user/registerVisitor", deviceParams("DEV-6")).json();
  const std::string token = guest["data"]["authToken"];
  const std::string uid = guest["data"]["user_data"]["uid"];

  const auto login =
      *call(service, "v2/user/autoLogin", deviceParams("DEV-6", std::string(32, '1'), token))
           .json();
  // The parsed login is re-wrapped as a status-200 Reply so isRefusal can judge it.
  EXPECT_TRUE(isRefusal({200, login.dump()}));  // another product's token is not valid here

  const auto same = *call(service, "v2/user/autoLogin",
                          deviceParams("DEV-6", "12345678901234567890123456789012", token))
                         .json();
  EXPECT_EQ(same["result"], true);
  EXPECT_EQ(same["data"]["user_data"]["uid"], uid);
  EXPECT_EQ(same["data"]["user_data"]["isNewUser"], false);

  // Revoking the uid's sessions makes the token that just worked fail with kErrorInvalidSession.
  service.revokeSessions(uid);
  const auto revoked = call(service, "v2/user/autoLogin",
                            deviceParams("DEV-6", "12345678901234567890123456789012", token));
  ASSERT_TRUE(isRefusal(revoked));
  EXPECT_EQ((*revoked.json())["error"]["id"], kErrorInvalidSession);
  // A missing token and a token the service never issued are refused as well.
  EXPECT_TRUE(isRefusal(call(service, "v2/user/autoLogin", deviceParams("DEV-6"))));
  EXPECT_TRUE(isRefusal(
      call(service, "v2/user/autoLogin",
           deviceParams("DEV-6", "12345678901234567890123456789012", "unknown-token-xyz"))));
}

// Undecodable requests are journaled too: not decoded, not signed and without params, yet counted
// by requestCount for their path.
TEST_F(DevServiceTest, JournalKeepsEveryRequest) {
  call(service, "v2/system/init", deviceParams("DEV-7"));
  post(service, "v2/system/init", "garbage");
  const auto journal = service.journal();
  ASSERT_EQ(journal.size(), 2u);
  EXPECT_TRUE(journal[0].decoded);
  EXPECT_TRUE(journal[0].signatureOk);
  EXPECT_EQ(journal[0].text("device_id"), "DEV-7");
  EXPECT_EQ(journal[0].param("platform")->kind, ParamValue::Kind::Integer);
  EXPECT_FALSE(journal[1].decoded);
  EXPECT_FALSE(journal[1].signatureOk);
  EXPECT_TRUE(journal[1].params.empty());
  EXPECT_EQ(service.requestCount("v2/system/init"), 2u);
  // sequence grows with arrival order.
  EXPECT_LT(journal[0].sequence, journal[1].sequence);
  service.clearJournal();
  EXPECT_TRUE(service.journal().empty());
}

// Faults queue per path and are consumed first in, first out: the Refuse fault with count 2 serves
// two refusals carrying its id and message, EmptyBody serves one, and then the normal reply
// returns.
TEST_F(DevServiceTest, ScriptedFaultsAreConsumedInOrder) {
  service.scriptFault("v2/system/init", {FaultKind::Refuse, 2, 40123, "Try later"});
  service.scriptFault("v2/system/init", {FaultKind::EmptyBody, 1});
  const auto params = deviceParams("DEV-8");
  for (int i = 0; i < 2; ++i) {
    const auto reply = call(service, "v2/system/init", params);
    ASSERT_TRUE(isRefusal(reply));
    EXPECT_EQ((*reply.json())["error"]["id"], 40123);
    EXPECT_EQ((*reply.json())["error"]["message"], "Try later");
  }
  // EmptyBody keeps status 200 but sends no bytes.
  const auto empty = call(service, "v2/system/init", params);
  EXPECT_EQ(empty.status, 200);
  EXPECT_EQ(empty.body, "");
  EXPECT_EQ((*call(service, "v2/system/init", params).json())["result"], true);
}

// Each fault is scripted with count 1 just before its call, so exactly one request meets it and
// the next row starts from an empty queue.
TEST_F(DevServiceTest, FaultKindsTable) {
  struct Case {
    FaultKind kind;
    int status;
    std::function<bool(const testing::Reply&)> check;
  };
  const std::vector<Case> cases = {
      {FaultKind::EmptyBody, 200, [](auto& r) { return r.body.empty(); }},
      {FaultKind::NonJson, 200, [](auto& r) { return !r.json(); }},
      {FaultKind::JsonArray, 200, [](auto& r) { return r.json() && r.json()->is_array(); }},
      {FaultKind::JsonString, 200, [](auto& r) { return r.json() && r.json()->is_string(); }},
      {FaultKind::MissingResult, 200,
       [](auto& r) { return r.json() && r.json()->is_object() && !r.json()->contains("result"); }},
      {FaultKind::Status500Envelope, 500,
       [](auto& r) { return r.json() && (*r.json())["result"] == true; }},
      {FaultKind::CloseConnection, 0, [](auto& r) { return r.body.empty(); }},
  };
  // CloseConnection gives the client status 0 and an empty body, and as the last row it leaves the
  // last journal entry with status 0.
  for (const Case& c : cases) {
    service.scriptFault("v2/system/init", {c.kind, 1});
    const auto reply = call(service, "v2/system/init", deviceParams("DEV-9"));
    EXPECT_EQ(reply.status, c.status) << static_cast<int>(c.kind);
    EXPECT_TRUE(c.check(reply)) << static_cast<int>(c.kind) << " " << reply.body;
  }
  EXPECT_EQ(service.journal().back().status, 0);  // the dropped connection
}

// The admin fault route takes JSON with path, the kind as a lower-case name, count and id, and an
// unknown kind is refused.
TEST_F(DevServiceTest, FaultsThroughTheAdminRoute) {
  const auto added = testing::adminPost(
      service, "fault", R"({"path": "v2/system/init", "kind": "refuse", "count": 1, "id": 40555})");
  EXPECT_EQ((*added.json())["result"], true);
  const auto refused = call(service, "v2/system/init", deviceParams("DEV-10"));
  ASSERT_TRUE(isRefusal(refused));
  EXPECT_EQ((*refused.json())["error"]["id"], 40555);
  EXPECT_TRUE(isRefusal(testing::adminPost(service, "fault", R"({"kind": "nonsense"})")));
  const auto journal = testing::adminGet(service, "journal");
  ASSERT_TRUE(journal.json());
  // The single entry is the refused init call; neither admin POST appears.
  EXPECT_EQ(journal.json()->size(), 1u);  // admin requests are not journaled
}

TEST(DevServicePrefix, ServesUnderABasePathPrefix) {
  ServiceOptions options;
  options.pathPrefix = "/api";
  DevService service(options);
  ASSERT_TRUE(service.start());
  // baseUrl is the origin followed by the prefix and a trailing slash.
  EXPECT_EQ(service.baseUrl(), service.origin() + "/api/");
  EXPECT_EQ((*call(service, "v2/system/init", deviceParams("DEV-11")).json())["result"], true);
  // The journal records the path without the prefix.
  EXPECT_EQ(service.journal().back().path, "v2/system/init");
  // Outside the prefix: a refusal.
  EXPECT_TRUE(isRefusal(post(service, "v2/system/init", "x")));
}

// The inner block ends the first service's lifetime before the second is built on the same file,
// so the remembered guest must come from the database.
TEST(DevServiceStore, FileStoreSurvivesARestart) {
  ServiceOptions options;
  options.databasePath = (platform::Sandbox::directory() / "service.sqlite").string();
  std::string uid;
  {
    DevService service(options);
    ASSERT_TRUE(service.start());
    uid = (*call(service, "v2/user/registerVisitor", deviceParams("DEV-12"))
                .json())["data"]["user_data"]["uid"];
  }
  DevService service(options);
  ASSERT_TRUE(service.start());
  const auto again = *call(service, "v2/user/registerVisitor", deviceParams("DEV-12")).json();
  EXPECT_EQ(again["data"]["user_data"]["uid"], uid);
  EXPECT_EQ(again["data"]["user_data"]["isNewUser"], false);
}

// A database in a missing directory makes start return false and leaves the service not running.
TEST(DevServiceStore, UnusableDatabasePathFailsToStart) {
  ServiceOptions options;
  options.databasePath = "/nonexistent-directory/for/sure/db.sqlite";
  DevService service(options);
  EXPECT_FALSE(service.start());
  EXPECT_FALSE(service.running());
}

// A default start reports an assigned port above zero; calling stop twice must be harmless, and a
// new service then asks for that same port and must get it.
TEST(DevServiceLifecycle, StopIsIdempotentAndFreesThePort) {
  DevService service;
  ASSERT_TRUE(service.start());
  const int port = service.port();
  EXPECT_GT(port, 0);
  service.stop();
  service.stop();
  ServiceOptions options;
  options.port = port;
  DevService again(options);
  EXPECT_TRUE(again.start());
  EXPECT_EQ(again.port(), port);
}

// The second service on a taken port fails to start, while the first keeps serving requests.
TEST(DevServiceLifecycle, APortInUseFailsToStart) {
  DevService first;
  ASSERT_TRUE(first.start());
  ServiceOptions options;
  options.port = first.port();
  DevService second(options);
  EXPECT_FALSE(second.start());
  EXPECT_FALSE(second.running());
  EXPECT_EQ((*call(first, "v2/system/init", deviceParams("PORT")).json())["result"], true);
}

}  // namespace
}  // namespace dev_service
