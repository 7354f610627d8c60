// The gateway routes of the local service: the signed reads check their path
// token, the task event checks its signature, the admin route switches the
// answers, scripted faults apply by route, and the pages are served. Tokens
// and signatures were computed once outside the code (MD5 of the documented
// texts) and written down here.
#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>

#include "dev_service/code_outbox.h"
#include "service_client.h"

namespace dev_service {
namespace {

using testing::adminPost;
using testing::call;
using testing::deviceParams;
using testing::get;
using testing::post;

constexpr const char* kCode = "12345678901234567890123456789012";
constexpr const char* kUserCentre = "account/v1/public/user-center";
constexpr const char* kPopup = "account/v1/public/games/popup";
constexpr const char* kTaskEvent = "quest/v1/public/quest/event";
// md5("userId=10001&ts=1767225600&<code>")
constexpr const char* kToken10001 = "43f9d6447fb88a6511a5f3148d5dc58b";

// Builds route/uid/ts/code/token for the signed reads. With uid 10001 and this timestamp, the
// default kToken10001 matches; any other token should be refused.
std::string signedPath(const std::string& route, const std::string& token = kToken10001) {
  return route + "/10001/1767225600/" + kCode + "/" + token;
}

class Gateway : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(service.start()); }
  void TearDown() override { service.stop(); }

  // Fails the test unless the status is 200. It still returns a null json when the body is not
  // JSON, so callers can index the result without a check of their own.
  nlohmann::json getJson(const std::string& path) {
    const auto reply = get(service, path);
    EXPECT_EQ(reply.status, 200) << path;
    return reply.json().value_or(nlohmann::json());
  }

  // Picture and page addresses in replies are absolute: the service origin, then /pages/ and the
  // name.
  std::string pageAddress(const std::string& page) const {
    return service.origin() + "/pages/" + page;
  }

  // The user centre's "user" object for any uid (its path token computed as
  // the SDK computes it).
  nlohmann::json centreUserOf(const std::string& uid) {
    // The token is computed for each uid, so the centre of any account can be read and not only
    // that of 10001.
    const std::string token = md5Hex("userId=" + uid + "&ts=1767225600&" + kCode);
    return getJson(std::string(kUserCentre) + "/" + uid + "/1767225600/" + kCode + "/" +
                   token)["data"]["user"];
  }

  // A new guest of the device; its session token and uid.
  std::pair<std::string, std::string> newGuest(const std::string& deviceId) {
    // On a failed registration the pair is empty; callers that need a uid assert it is not empty.
    const auto json = call(service, "v2/user/registerVisitor", deviceParams(deviceId)).json();
    EXPECT_TRUE(json && (*json)["result"] == true);
    if (!json) return {};
    const auto& data = (*json)["data"];
    return {data["auth_token"].get<std::string>(), data["user_data"]["uid"].get<std::string>()};
  }

  // Binds the address to the guest, as the binding screen does; its uid.
  std::string boundGuest(const std::string& deviceId, const std::string& email) {
    // Order matters: the guest must exist before a bind code is sent. sendCodeByEmail with
    // kSendTypeBind must record a code before lastCodeFor can return it, and bindMail needs the
    // guest's session token.
    const auto [token, uid] = newGuest(deviceId);
    nlohmann::json send = deviceParams(deviceId);
    send["email"] = email;
    send["sendType"] = kSendTypeBind;
    EXPECT_EQ(call(service, "v2/user/sendCodeByEmail", send).json().value_or(nullptr)["result"],
              true);
    nlohmann::json bind = deviceParams(deviceId, kCode, token);
    bind["uid"] = uid;
    bind["email"] = email;
    // With no recorded code this sends an empty one, so the EXPECT on bindMail fails. Failures
    // here are EXPECTs, not ASSERTs, so the uid is still returned.
    bind["code"] = service.lastCodeFor(email).value_or("");
    bind["password"] = md5Hex("secret1");
    EXPECT_EQ(call(service, "v2/auth/bindMail", bind).json().value_or(nullptr)["result"], true);
    return uid;
  }

  DevService service;
};

// A wrong token is still answered 200, with success false and an error message. Only a path
// missing a piece is 404.
TEST_F(Gateway, SignedReadsCheckTheirPathToken) {
  const struct {
    const char* name;
    std::string path;
    int status;
    bool success;
  } cases[] = {
      {"user centre", signedPath(kUserCentre), 200, true},
      {"pop-up", signedPath(kPopup), 200, true},
      {"user centre, another token", signedPath(kUserCentre, "0123456789abcdef0123456789abcdef"),
       200, false},
      {"pop-up, token of another second", signedPath(kPopup, "5d1e803b7543785faff4166f7fbf28c5"),
       200, false},
      {"no uid piece: its own token",
       std::string(kPopup) + "//1767225600/" + kCode + "/a0dd27451500dc9ec74e9234a4c980ea", 200,
       true},
      {"three pieces", std::string(kUserCentre) + "/10001/1767225600/" + kCode, 404, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = get(service, c.path);
    EXPECT_EQ(reply.status, c.status);
    const auto json = reply.json();
    ASSERT_TRUE(json && json->is_object());
    EXPECT_EQ((*json)["success"], c.success);
    if (!c.success) {
      EXPECT_TRUE((*json)["errors"]["message"].is_string());
    }
  }
  // Only the three user-centre requests are journaled under its route: the valid one, the wrong
  // token, and the three-piece path. They appear in the order sent, and the 404 one has no
  // parameters.
  const auto entries = service.journalFor(kUserCentre);
  ASSERT_EQ(entries.size(), 3u);  // the one with three pieces too, without parameters
  EXPECT_TRUE(entries[0].signatureOk);
  EXPECT_EQ(entries[0].text("uid"), "10001");
  EXPECT_EQ(entries[0].text("ts"), "1767225600");
  EXPECT_EQ(entries[0].text("productCode"), kCode);
  // The second entry is the wrong-token request, journaled with its signature marked as failing.
  EXPECT_FALSE(entries[1].signatureOk);
  EXPECT_TRUE(entries[2].params.empty());
}

TEST_F(Gateway, UserCentreDataHasWhatTheRegisteredCentreReads) {
  const auto json = getJson(signedPath(kUserCentre));
  const auto& data = json["data"];
  EXPECT_EQ(data["user"]["id"], "10001");
  EXPECT_TRUE(data["user"]["nickname"].is_string());
  EXPECT_TRUE(data["user"]["email"].is_string());
  EXPECT_EQ(data["user"]["configuration"]["image"], pageAddress("head@2x.png"));
  EXPECT_TRUE(data["user"]["friendCount"].is_number());
  EXPECT_TRUE(data["user"]["totalCoin"].is_number());
  ASSERT_FALSE(data["banners"].empty());
  EXPECT_EQ(data["banners"][0]["image"], pageAddress("banner@2x.png"));
  ASSERT_FALSE(data["buttons"].empty());
  for (const auto& tile : data["buttons"]) {
    EXPECT_TRUE(tile["icon"].is_string() && tile["name"].is_string() && tile["url"].is_string() &&
                tile["showRedNotification"].is_boolean());
  }
  // Each link is absolute; dropping the origin and its following slash gives the path that get()
  // expects, and each must be served 200.
  for (const char* key : {"profileURL", "friendURL", "coinURL", "deleteURL"}) {
    ASSERT_TRUE(data[key].is_string()) << key;
    EXPECT_EQ(get(service, data[key].get<std::string>().substr(service.origin().size() + 1)).status,
              200)
        << key;
  }
}

// The nickname is the address up to '@'. A guest or an unknown uid has no address, so both the
// address and the name are made from the uid.
TEST_F(Gateway, UserCentreShowsTheAccountsOwnAddressAndANameMadeFromIt) {
  const auto registered = service.seedEmailAccount("aster.lee@example.com", "secret1", kCode);
  ASSERT_TRUE(registered);
  const std::string bound = boundGuest("DEV-BOUND", "rowan@mail.example.org");
  const std::string guest = newGuest("DEV-GUEST").second;
  const struct {
    const char* name;
    std::string uid;
    std::string email;
    std::string nickname;
  } cases[] = {
      {"registered", registered->uid, "aster.lee@example.com", "aster.lee"},
      {"bound guest", bound, "rowan@mail.example.org", "rowan"},
      {"guest: stand-ins", guest, "player" + guest + "@example.com", "Player " + guest},
      {"no such account: stand-ins", "10001", "player10001@example.com", "Player 10001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty uid here means registration or binding failed above.
    ASSERT_FALSE(c.uid.empty());
    const auto user = centreUserOf(c.uid);
    EXPECT_EQ(user["id"], c.uid);
    EXPECT_EQ(user["email"], c.email);
    EXPECT_EQ(user["nickname"], c.nickname);
  }
}

// The width and height of a PNG file (from its IHDR chunk); 0 x 0 when it is
// not a PNG file.
std::pair<std::uint32_t, std::uint32_t> pictureSizeOf(const std::string& bytes) {
  // A PNG starts with this 8-byte signature, then a 4-byte chunk length and the chunk type at
  // offset 12. IHDR's width and height follow at offsets 16 and 20, so at least 24 bytes are
  // needed.
  const std::string signature = "\x89PNG\r\n\x1a\n";
  if (bytes.size() < 24 || bytes.compare(0, 8, signature) != 0 ||
      bytes.compare(12, 4, "IHDR") != 0) {
    return {0, 0};
  }
  // Reads four bytes as a big-endian unsigned number; for example, 00 00 02 90 gives 656. The cast
  // to unsigned char keeps bytes of 0x80 and over from sign-extending.
  auto word = [&](std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = at; i < at + 4; ++i)
      value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
  };
  return {word(16), word(20)};
}

TEST_F(Gateway, TheCentresPicturesArePngFilesOfTheirSize) {
  const auto data = getJson(signedPath(kUserCentre))["data"];
  // Twice the size in points the centre shows them at.
  const struct {
    const char* name;
    std::string address;
    std::uint32_t width, height;
  } cases[] = {
      {"head", data["user"]["configuration"]["image"], 96, 96},
      {"banner", data["banners"][0]["image"], 656, 128},
      {"rewards tile", data["buttons"][0]["icon"], 112, 112},
      {"events tile", data["buttons"][1]["icon"], 112, 112},
      {"community tile", data["buttons"][2]["icon"], 112, 112},
      {"another name: the small stand-in", pageAddress("tile.png"), 8, 8},
  };
  // Comparing whole bodies shows that no two cases share a file. The picture served for an unknown
  // name differs from each of the named ones.
  std::set<std::string> distinct;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(c.address.rfind(service.origin() + "/pages/", 0), 0u) << c.address;
    const auto reply = get(service, c.address.substr(service.origin().size() + 1));
    EXPECT_EQ(reply.status, 200);
    const auto [width, height] = pictureSizeOf(reply.body);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    // Every picture must stay under 30 KiB.
    EXPECT_LT(reply.body.size(), 30u * 1024);
    distinct.insert(reply.body);
  }
  EXPECT_EQ(distinct.size(), std::size(cases)) << "each picture is its own";
}

// Cases run in order and depend on each other. A spec changes only the keys it names, so "user
// centre back" leaves the pop-up at the notice page set by the case before it.
TEST_F(Gateway, AdminRouteSwitchesThePopupAndUserCentreAnswers) {
  const struct {
    const char* name;
    const char* spec;
    nlohmann::json popup;  // the pop-up reply's "data" (null: absent)
    bool userCentre;       // the user-centre reply's "success"
  } cases[] = {
      {"defaults", "{}", pageAddress("notice"), true},
      {"invisible background", R"({"popup": "invisible-background"})",
       pageAddress("invisible-background"), true},
      {"no address", R"({"popup": "none"})", nullptr, true},
      {"user centre fails", R"({"popup": "notice", "userCenterFails": true})",
       pageAddress("notice"), false},
      {"user centre back", R"({"userCenterFails": false})", pageAddress("notice"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto set = adminPost(service, "gateway", c.spec).json();
    ASSERT_TRUE(set);
    EXPECT_EQ((*set)["result"], true);
    const auto popup = getJson(signedPath(kPopup));
    EXPECT_EQ(popup["success"], true);
    // A pop-up reply with no "data" key is compared as null, which is what the "none" case
    // expects.
    EXPECT_EQ(popup.contains("data") ? popup["data"] : nlohmann::json(), c.popup);
    EXPECT_EQ(getJson(signedPath(kUserCentre))["success"], c.userCentre);
  }
  // The last case switched the failure off again, and the stored switches agree with the replies.
  EXPECT_FALSE(service.gatewaySwitches().userCenterFails);

  // Unknown values change nothing; without the secret nothing is accepted.
  EXPECT_EQ((*adminPost(service, "gateway", R"({"popup": "banner"})").json())["result"], false);
  EXPECT_EQ((*adminPost(service, "gateway", R"({"userCenterFails": "yes"})").json())["result"],
            false);
  // A plain post to the admin path is 403. The pop-up is still the notice page afterward, so
  // neither the refused specs nor this post changed it.
  EXPECT_EQ(post(service, "_dev/gateway", R"({"popup": "none"})", "application/json").status, 403);
  EXPECT_EQ(service.gatewaySwitches().popup, PopupReply::NoticePage);
}

TEST_F(Gateway, PopupQueryPairsAreJournaledInTheirOrder) {
  const struct {
    const char* query;
    const char* pairs;
  } cases[] = {
      {"?b=2&a=1", R"([["b","2"],["a","1"]])"},
      {"?note=50%25%20off", R"([["note","50% off"]])"},
      {"?x=1&y=2", R"([["x","1"],["y","2"]])"},
      {"", "[]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.query);
    // Clearing the journal first leaves exactly one pop-up entry per case to inspect.
    service.clearJournal();
    EXPECT_EQ(getJson(signedPath(kPopup) + c.query)["success"], true);
    const auto entries = service.journalFor(kPopup);
    ASSERT_EQ(entries.size(), 1u);
    // Pairs keep their arrival order, not sorted. Values are percent-decoded, so "%25" becomes "%"
    // and "%20" a space, and no query gives an empty array.
    EXPECT_EQ(entries[0].paramsJson, c.pairs);
  }
}

// ts and uid are json so a case can send them as integers or as text; the signature is computed
// over their texts.
nlohmann::json taskEvent(const nlohmann::json& ts, const nlohmann::json& uid,
                         const std::string& sign) {
  return {{"productCode", kCode},
          {"ts", ts},
          {"userData", {{"uid", uid}}},
          {"eventData", {{"name", "level_up"}, {"value", "5"}}},
          {"sign", sign}};
}

// The same signature is valid with integer fields but the event is refused as incomplete when ts
// is text. ts must therefore be a JSON integer, not just have the right digits.
TEST_F(Gateway, TaskEventsCheckTheirSignature) {
  // sign = md5("eventCode=level_up&ts=<ts>&uid=<uid>&<code>")
  const struct {
    const char* name;
    nlohmann::json body;
    bool success;
    const char* message;
  } cases[] = {
      {"signed over the integers' texts",
       taskEvent(1767225600, 10001, "bd34892adf8518c43c1e2480d0e4c053"), true, ""},
      {"uid 0 but signed as \"abc\"", taskEvent(1767225600, 0, "4cbf32d48ce6dfb4cbb2876955e77d6c"),
       false, "The event signature does not match"},
      {"ts as text", taskEvent("1767225600", 10001, "bd34892adf8518c43c1e2480d0e4c053"), false,
       "The event is incomplete"},
      {"no sign", nlohmann::json{{"productCode", kCode}}, false, "The event is incomplete"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = post(service, kTaskEvent, c.body.dump(2), "application/json");
    EXPECT_EQ(reply.status, 200);
    const auto json = reply.json();
    ASSERT_TRUE(json);
    EXPECT_EQ((*json)["success"], c.success);
    EXPECT_EQ((*json)["message"], c.message);
  }
  // Refused events are journaled too, one entry per post. The accepted one keeps ts as an integer,
  // and userData is stored as compact JSON text.
  const auto entries = service.journalFor(kTaskEvent);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_TRUE(entries[0].signatureOk);
  EXPECT_EQ(entries[0].param("ts")->kind, ParamValue::Kind::Integer);
  EXPECT_EQ(entries[0].text("userData"), R"({"uid":10001})");
  EXPECT_FALSE(entries[1].signatureOk);

  // The event route answers only POST; a GET is 404.
  EXPECT_EQ(get(service, kTaskEvent).status, 404);
}

// The event route is refused with the given id and message, and the user-centre reply loses its
// "success" key.
TEST_F(Gateway, ScriptedFaultsApplyByRoute) {
  service.scriptFault(kTaskEvent, Fault{FaultKind::Refuse, 1, 40000, "Quest closed"});
  service.scriptFault(kUserCentre, Fault{FaultKind::MissingResult, 1});
  const auto refused = post(service, kTaskEvent,
                            taskEvent(1767225600, 10001, "bd34892adf8518c43c1e2480d0e4c053").dump(),
                            "application/json")
                           .json();
  ASSERT_TRUE(refused);
  EXPECT_EQ((*refused)["success"], false);
  EXPECT_EQ((*refused)["message"], "Quest closed");
  // The second read succeeds, so the fault on the user centre applied to one reply only.
  EXPECT_FALSE(getJson(signedPath(kUserCentre)).contains("success"));
  // Each fault was used once.
  EXPECT_EQ(getJson(signedPath(kUserCentre))["success"], true);
}

// An unknown picture name ending in .png still gets 200 and a PNG. An unknown page gets 404 with
// an HTML body.
TEST_F(Gateway, PagesAreServed) {
  httplib::Client client("127.0.0.1", service.port());
  const struct {
    const char* path;
    int status;
    const char* type;
    const char* holds;
  } cases[] = {
      {"/pages/notice", 200, "text/html; charset=utf-8", "Notice"},
      {"/pages/invisible-background", 200, "text/html; charset=utf-8", "background:transparent"},
      {"/pages/delete-account", 200, "text/html; charset=utf-8", "Delete account"},
      {"/pages/head@2x.png", 200, "image/png", "PNG"},
      {"/pages/unknown-picture.png", 200, "image/png", "PNG"},
      {"/pages/nothing-here", 404, "text/html; charset=utf-8", "no such page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const auto reply = client.Get(c.path);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    EXPECT_EQ(reply->get_header_value("Content-Type"), c.type);
    EXPECT_NE(reply->body.find(c.holds), std::string::npos);
  }
}

// The token is checked against productCode, ts and userID from the query, as in the path-signed
// reads.
TEST_F(Gateway, TaskCentrePageChecksItsTokenAndEscapesWhatItShows) {
  const std::string base =
      "/account/v1/public/user-center/redirect?productCode=" + std::string(kCode) +
      "&ts=1767225600&userID=10001&token=";
  httplib::Client client("127.0.0.1", service.port());
  const struct {
    const char* name;
    std::string target;
    int status;
    const char* holds;
  } cases[] = {
      {"valid", base + kToken10001 + "&accountID=1&serverID=2&redirectType=reward", 200,
       "Showing: reward"},
      {"percent-encoded values are read decoded",
       base + kToken10001 + "&accountID=%3Cb%3E%26me&redirectType=reward", 200,
       "account &lt;b&gt;&amp;me"},
      {"wrong token", base + "0123456789abcdef0123456789abcdef&redirectType=reward", 403,
       "not valid"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto reply = client.Get(c.target);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, c.status);
    // The accountID is percent-decoded first, then HTML-escaped when shown, so "%3Cb%3E%26me"
    // appears as "&lt;b&gt;&amp;me".
    EXPECT_NE(reply->body.find(c.holds), std::string::npos) << reply->body;
    // No reply may hold a raw "<b>", the 403 page included.
    EXPECT_EQ(reply->body.find("<b>"), std::string::npos);
  }
}

}  // namespace
}  // namespace dev_service
