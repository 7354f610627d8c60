// The common parameters and every operation of the endpoint catalogue, read
// back from the local account service's journal (decoded, signature checked).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "net_fixture.h"
#include "platform/app/advertising_identifier.h"
#include "platform/app/device_profile.h"
#include "platform/foundation/locale.h"
#include "platform/foundation/log.h"
#include "platform/foundation/user_defaults.h"
#include "sdk/core/session/orvels_device.h"
#include "sdk/core/support/text_codec.h"

namespace sdk {
namespace {

using platform::Dictionary;
using testing::Captured;
using testing::ServiceTest;

// The exact order expected from `getPublicParams(...).keys()`; several values are sent under two
// spellings, and both are checked.
constexpr const char* kCommonKeys[] = {
    "sdk_ver",      "sdkVersion",  "chanel_ckey", "channelCode", "device_id",    "deviceId",
    "product_ckey", "productCode", "client_lang", "clientLang",  "sug_currency", "suggestCurrecny",
    "game_ver",     "gameVersion", "auth_token",  "authToken",   "time_stamp",   "time",
    "idfa",         "idfv",        "platform"};
// Present only in requests that carry the device fields (init and onNewToken); the other requests
// are checked for their absence through "osLanguage".
constexpr const char* kDeviceKeys[] = {"osLanguage",     "dpi",         "imsi",
                                       "deviceName",     "countryCode", "osVersion",
                                       "ismobiledevice", "imei",        "osName"};

class NetEndpoints : public ServiceTest {
 protected:
  // Locale and device profile are set before the base set-up, so the values under test come from
  // "en_GB" and this profile.
  void SetUp() override {
    platform::Locale::setOverride("en_GB", {"en-GB"});
    platform::DeviceProfile profile;
    profile.modelIdentifier = "iPhone14,5";
    profile.systemVersion = "17.4";
    platform::DeviceProfile::setCurrent(profile);
    ServiceTest::SetUp();
  }
  // The base tear-down runs first, then the overrides are undone in the reverse order of set-up.
  void TearDown() override {
    ServiceTest::TearDown();
    platform::DeviceProfile::resetCurrent();
    platform::Locale::clearOverride();
  }

  // Snapshot fields are the current uid, the current token and the last user's token; the
  // expectations below read "current-token-0123" from it.
  void loggedIn() {
    net().setSessionProvider([] {
      return SessionSnapshot{"4100007", "current-token-0123", "last-token-4567"};
    });
  }

  // Sends through `send` and returns the journal entry of `path`.
  dev_service::JournalEntry sent(const std::string& path,
                                 const std::function<void(RequestCompletion)>& send) {
    // Uses EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions
    // returning void.
    Captured captured;
    send(captured.completion());
    EXPECT_TRUE(captured.wait());
    auto entries = service.journalFor(path);
    EXPECT_EQ(entries.size(), 1u) << path;
    // With nothing journalled, an empty entry comes back, so the caller's checks fail on missing
    // pairs instead of indexing an empty list.
    if (entries.empty()) return {};
    EXPECT_TRUE(entries.back().signatureOk) << path;
    // Cleared so that the next call, often in the same loop, finds exactly its own single entry.
    service.clearJournal();
    return entries.back();
  }
};

TEST_F(NetEndpoints, CommonParametersWithoutSession) {
  const Dictionary p = net().getPublicParams("v2/user/autoLogin");
  const auto& device = OrvelsDevice::sharedInstance();
  // Compared as a vector, so both the set of keys and their order must match `kCommonKeys`.
  EXPECT_EQ(p.keys(), std::vector<std::string>(std::begin(kCommonKeys), std::end(kCommonKeys)));
  EXPECT_EQ(*p.get("sdk_ver"), platform::Value("2.0.4.3"));
  EXPECT_EQ(*p.get("sdkVersion"), platform::Value("2.0.4.3"));
  // No channel in the bundle: "default" becomes the upper-cased country.
  EXPECT_EQ(*p.get("chanel_ckey"), platform::Value("GB"));
  EXPECT_EQ(*p.get("channelCode"), platform::Value("GB"));
  EXPECT_EQ(*p.get("device_id"), platform::Value(device.deviceID()));
  EXPECT_EQ(*p.get("product_ckey"), platform::Value(testing::kProductCode));
  EXPECT_EQ(*p.get("client_lang"), platform::Value("en"));
  EXPECT_EQ(*p.get("sug_currency"), platform::Value("GBP"));
  EXPECT_EQ(*p.get("suggestCurrecny"), platform::Value("GBP"));
  EXPECT_EQ(*p.get("game_ver"), platform::Value("3.1.4"));
  EXPECT_EQ(*p.get("auth_token"), platform::Value("anon"));
  EXPECT_EQ(*p.get("authToken"), platform::Value("anon"));
  EXPECT_EQ(*p.get("time_stamp"), platform::Value("1767225600"));  // the manual clock
  EXPECT_EQ(*p.get("idfa"), platform::Value("00000000-0000-0000-0000-000000000000"));
  // The only common value sent as a number rather than text.
  EXPECT_EQ(*p.get("platform"), platform::Value(2));
}

TEST_F(NetEndpoints, SessionTokenTable) {
  struct Case {
    SessionSnapshot session;
    const char* p;  // "auth_token" and "authToken" of P
    const char* iAuthToken;
  };
  const Case cases[] = {
      {{"", "", ""}, "anon", "anon"},
      {{"4100007", "cur-token-12", "last-token-34"}, "cur-token-12", "anon"},
      // Logged out: the current user has no uid, the last user's token is sent.
      {{"", "cur-token-12", "last-token-34"}, "last-token-34", "anon"},
      // A current uid with an empty token falls back to the placeholder.
      {{"4100007", "", "last-token-34"}, "anon", "anon"},
  };
  for (const Case& c : cases) {
    // The row is captured by value, so each provider returns its own snapshot after the loop moves
    // on.
    net().setSessionProvider([s = c.session] { return s; });
    const Dictionary p = net().getPublicParams("x");
    const Dictionary i = net().getPublicParamsIgnoreAuthToken("x");
    EXPECT_EQ(*p.get("auth_token"), platform::Value(c.p));
    EXPECT_EQ(*p.get("authToken"), platform::Value(c.p));
    EXPECT_EQ(*i.get("auth_token"), platform::Value(c.p));
    EXPECT_EQ(*i.get("authToken"), platform::Value(c.iAuthToken));
  }
}

TEST_F(NetEndpoints, DeviceParameters) {
  Dictionary d = net().getDeviceParams();
  // Without a stored push token the key is left out, not sent empty.
  EXPECT_FALSE(d.contains("pushToken"));  // absent while unset
  EXPECT_EQ(*d.get("dpi"), platform::Value("3"));
  EXPECT_EQ(*d.get("imsi"), platform::Value(""));
  EXPECT_EQ(*d.get("imei"), platform::Value(""));
  EXPECT_EQ(*d.get("deviceName"), platform::Value("iPhone 13"));
  EXPECT_EQ(*d.get("ismobiledevice"), platform::Value("1"));
  EXPECT_EQ(*d.get("countryCode"), platform::Value("GB"));
  EXPECT_EQ(*d.get("osVersion"), platform::Value("17.4"));
  EXPECT_EQ(*d.get("osName"), platform::Value("iOS"));
  EXPECT_EQ(*d.get("osLanguage"), platform::Value("en"));

  // `getDeviceParams` reads the push token from this user-defaults key on each call.
  platform::UserDefaults::standard().setObject("PUSH_TOKEN_KEY", std::string(64, 'a'));
  d = net().getDeviceParams();
  EXPECT_EQ(*d.get("pushToken"), platform::Value(std::string(64, 'a')));
}

TEST_F(NetEndpoints, StartUpRequestsCarryBothSpellingsAndTheDeviceFields) {
  loggedIn();
  // Both start-up requests are checked against the same expectations.
  for (const char* path : {"v2/system/init", "v2/system/onNewToken"}) {
    platform::UserDefaults::standard().setObject("PUSH_TOKEN_KEY", std::string(64, 'b'));
    const auto entry = sent(path, [&](RequestCompletion done) {
      if (std::string(path) == "v2/system/init") {
        net().initsdk(std::move(done));
      } else {
        net().updataToken(std::move(done));
      }
    });
    // Device fields are sent in addition to every common key.
    for (const char* key : kCommonKeys) EXPECT_TRUE(entry.param(key)) << path << " " << key;
    for (const char* key : kDeviceKeys) EXPECT_TRUE(entry.param(key)) << path << " " << key;
    EXPECT_EQ(entry.text("authToken"), "anon");  // I: no session token here
    EXPECT_EQ(entry.text("auth_token"), "current-token-0123");
    EXPECT_EQ(entry.text("pushToken"), std::string(64, 'b'));
    // Every value is text except "platform".
    for (const auto& [key, value] : entry.params) {
      EXPECT_EQ(value.kind, key == "platform" ? dev_service::ParamValue::Kind::Integer
                                              : dev_service::ParamValue::Kind::String)
          << key;
    }
  }
}

// Each operation: its path, its parameter set, its own pairs.
TEST_F(NetEndpoints, CatalogueTable) {
  loggedIn();
  enum class Common { P, I, IWithoutSession };
  struct Case {
    const char* path;
    std::function<void(OrvelsNetManager&, RequestCompletion)> send;
    Common common;
    std::map<std::string, std::string> own;
    std::vector<std::string> absent = {};
    // Overrides the default kind for a key; any key not listed must be text, except "platform".
    std::map<std::string, dev_service::ParamValue::Kind> kinds = {};
  };
  // The password pairs are expected to carry `md5String` of the plain text, not the text itself.
  const std::string pw = md5String("pass word");
  const std::string pw2 = md5String("new pass");
  using Kind = dev_service::ParamValue::Kind;
  const std::vector<Case> cases = {
      {"v2/user/registerVisitor",
       [](auto& n, auto done) { n.loginuAsTeepUser(done); },
       Common::I,
       {}},
      {"v2/user/autoLogin", [](auto& n, auto done) { n.checkAuth(done); }, Common::P, {}},
      {"v2/user/loginByName",
       [](auto& n, auto done) { n.loginWithAccount("me@example.com", "pass word", done); },
       Common::I,
       {{"username", "me@example.com"}, {"password", pw}}},
      {"v2/user/registerUser",
       [](auto& n, auto done) {
         // With a code, the request carries "vcode"; the next case passes none and expects no
         // "vcode" pair.
         n.registtererWithaAccount("me@example.com", "pass word", "123456", done);
       },
       Common::I,
       {{"username", "me@example.com"}, {"password", pw}, {"vcode", "123456"}}},
      {"v2/user/registerUser",
       [](auto& n, auto done) {
         n.registtererWithaAccount("me@example.com", "pass word", std::nullopt, done);
       },
       Common::I,
       {{"username", "me@example.com"}, {"password", pw}},
       {"vcode"}},
      {"v2/auth/bindMail",
       [](auto& n, auto done) {
         // Arguments are email, password, code and uid, in that order; the pairs are sent under
         // their own names.
         n.bindEmail("me@example.com", "pass word", "654321", "4100007", done);
       },
       Common::P,
       {{"uid", "4100007"}, {"email", "me@example.com"}, {"code", "654321"}, {"password", pw}}},
      {"v2/user/sendCodeByEmail",
       [](auto& n, auto done) { n.getCodeToEmail("me@example.com", 4, done); },
       Common::P,
       {{"email", "me@example.com"}, {"sendType", "4"}},
       {},
       {{"sendType", Kind::Integer}}},
      {"v2/user/ckMaster",
       [](auto& n, auto done) { n.checkAccountIsExist("me@example.com", done); },
       Common::P,
       {{"email", "me@example.com"}}},
      {"v2/auth/bindMaster",
       [](auto& n, auto done) { n.guestBindAccount("me@example.com", "pass word", done); },
       Common::P,
       {{"email", "me@example.com"}, {"password", pw}}},
      {"v2/user/findPassByEmail",
       [](auto& n, auto done) { n.resetPwd("new pass", "me@example.com", "111222", done); },
       Common::IWithoutSession,
       {{"newPassword", pw2}, {"email", "me@example.com"}, {"code", "111222"}}},
      {"v2/auth/changePassword",
       [](auto& n, auto done) { n.updatePwd("pass word", "new pass", "4100007", done); },
       Common::P,
       {{"oldPassword", pw}, {"newPassword", pw2}, {"uid", "4100007"}}},
      {"v2/auth/rmUser",
       [](auto& n, auto done) { n.accountDeletion("4100007", done); },
       Common::P,
       {{"uid", "4100007"}, {"tStatus", "1"}}},
      {"v2/system/getAgreement",
       [](auto& n, auto done) { n.getUserAgreements(done); },
       Common::P,
       {}},
      {"v2/auth/setGameRoleInfo",
       [](auto& n, auto done) {
         // The given dictionary is sent pair for pair, so these three pairs come back unchanged.
         n.postRoleInfo({{"gameRoleLevel", "7"}, {"uid", "4100007"}, {"serverName", "S1"}}, done);
       },
       Common::P,
       {{"gameRoleLevel", "7"}, {"uid", "4100007"}, {"serverName", "S1"}}},
      {"v2/auth/createOrder",
       [](auto& n, auto done) {
         // Only the dictionary's pairs are checked; the first argument is not looked for among the
         // sent pairs.
         n.createOrder(99, {{"amount", "4.99"}, {"order_product_pt", "8"}}, done);
       },
       Common::P,
       {{"amount", "4.99"}, {"order_product_pt", "8"}}},
      {"v2/user/postAppstoreTicket",
       [](auto& n, auto done) {
         n.uploadSuccBuyReceiptInfo({{"ticket", "dGlja2V0"}, {"orderNo", "1234567890123456789012"}},
                                    done);
       },
       Common::P,
       {{"ticket", "dGlja2V0"}, {"orderNo", "1234567890123456789012"}}},
      {"v2/auth/bindUsername",
       [](auto& n, auto done) {
         // No uid is passed, yet "uid" 4100007 is expected, which comes from the session set by
         // `loggedIn()`.
         n.registerGuestWithAccount("me@example.com", "pass word", "777888", done);
       },
       Common::P,
       {{"uid", "4100007"}, {"username", "me@example.com"}, {"vcode", "777888"}, {"password", pw}}},
      {"v2/user/userLoginByOtherSdk",
       [](auto& n, auto done) { n.loginWithOpenFs(3, "open-id", "access", done); },
       Common::I,
       {{"openType", "3"}, {"access_token", "access"}, {"userOpenId", "open-id"}},
       {},
       {{"openType", Kind::Integer}}},
      {"v2/auth/unBindOtherInfo",
       [](auto& n, auto done) { n.unBindOtherSDKFs(3, "4100007", done); },
       Common::P,
       {{"uid", "4100007"}, {"openType", "3"}},
       {},
       {{"openType", Kind::Integer}}},
      {"v2/auth/userBindOtherSdk",
       [](auto& n, auto done) { n.bindOtherSDKFs(3, "open-id", "4100007", "access", done); },
       Common::P,
       {{"openType", "3"},
        {"uid", "4100007"},
        {"access_token", "access"},
        {"userOpenId", "open-id"}},
       {},
       {{"openType", Kind::Integer}}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Each case's journal entry is read and cleared by `sent`, so cases sharing a path (the two
    // "registerUser" rows) do not see each other.
    const auto entry = sent(c.path, [&](RequestCompletion done) { c.send(net(), done); });
    for (const char* key : kCommonKeys) EXPECT_TRUE(entry.param(key)) << key;
    // "osLanguage" stands for the device fields, which no catalogue operation carries.
    EXPECT_FALSE(entry.param("osLanguage"));  // no device fields
    switch (c.common) {
      case Common::P:
        EXPECT_EQ(entry.text("authToken"), "current-token-0123");
        EXPECT_EQ(entry.text("auth_token"), "current-token-0123");
        break;
      case Common::I:
        EXPECT_EQ(entry.text("authToken"), "anon");
        EXPECT_EQ(entry.text("auth_token"), "current-token-0123");
        break;
      case Common::IWithoutSession:
        EXPECT_EQ(entry.text("authToken"), "anon");
        EXPECT_EQ(entry.text("auth_token"), "anon");
        break;
    }
    for (const auto& [key, value] : c.own) EXPECT_EQ(entry.text(key), value) << key;
    for (const auto& key : c.absent) EXPECT_FALSE(entry.param(key)) << key;
    for (const auto& [key, value] : entry.params) {
      // For example "sendType" 4 must arrive as an integer, "platform" too, and everything else as
      // text.
      auto kind = c.kinds.count(key)  ? c.kinds.at(key)
                  : key == "platform" ? Kind::Integer
                                      : Kind::String;
      EXPECT_EQ(value.kind, kind) << key;
    }
  }
}

// This report takes no completion, so the test waits on the service's request count instead of a
// callback.
TEST_F(NetEndpoints, OnlineTimeReportHasNoDeviceFieldsAndNoCompletion) {
  loggedIn();
  net().logEventUserOnlineTime();
  ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
      [&] { return service.requestCount("v2/auth/asyUonline") == 1; }));
  const auto entry = service.journalFor("v2/auth/asyUonline").front();
  // The current token under "authToken" marks it as using the P parameters.
  EXPECT_EQ(entry.text("authToken"), "current-token-0123");
  EXPECT_FALSE(entry.param("osLanguage"));
}

TEST_F(NetEndpoints, LogoutSendsNothing) {
  int calls = 0;
  // The completion runs before `logout` returns, and nothing reaches the service even after the
  // queue settles.
  net().logout([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  platform::Scheduler::shared().settle();
  EXPECT_TRUE(service.journal().empty());
}

TEST_F(NetEndpoints, IntegrationCheckIsOffWithoutIsDebug) {
  platform::LogCapture log;
  int calls = 0;
  // Without "isDebug" the check sends nothing and its completion never runs; it only logs the
  // debug state twice.
  net().sdkEventChecker(true, "sdk-basic-initialization", std::nullopt,
                        [&](const RequestResult&) { ++calls; });
  platform::Scheduler::shared().settle();
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(service.journal().empty());
  EXPECT_TRUE(log.contains("Debug is 0"));
  EXPECT_TRUE(log.contains("Debug is false"));
}

class NetEndpointsDebug : public NetEndpoints {
 protected:
  void SetUp() override {
    // Set before `NetEndpoints::SetUp`, so the value is already there during the whole base
    // set-up.
    extraInfo.set("isDebug", true);
    NetEndpoints::SetUp();
  }
};

TEST_F(NetEndpointsDebug, IntegrationCheckLetsCommonKeysWin) {
  loggedIn();
  platform::LogCapture log;
  // The check is journalled under this path, which is not part of the "v2" catalogue.
  const auto entry = sent("labs/third-party-integration", [&](RequestCompletion done) {
    net().sdkEventChecker(false, "adjust-data-tracking",
                          Dictionary{{"message", "no token"}, {"authToken", "mine"}}, done);
  });
  EXPECT_TRUE(log.contains("Debug is 1"));
  EXPECT_EQ(entry.text("success"), "false");
  EXPECT_EQ(entry.text("slug"), "adjust-data-tracking");
  EXPECT_EQ(entry.text("message"), "no token");
  EXPECT_EQ(entry.text("authToken"), "anon");  // the I parameters overwrote the extra
  EXPECT_EQ(entry.text("productCode"), testing::kProductCode);
  // The service records the check separately from the journal, by its slug.
  ASSERT_EQ(service.integrationChecks().size(), 1u);
  EXPECT_EQ(service.integrationChecks().front().slug, "adjust-data-tracking");
}

// A device without vendor id, currency or country, and nobody logged in: the
// pairs of those absent values are left out, not sent as "".
class NetEndpointsAbsentValues : public NetEndpoints {
 protected:
  void SetUp() override {
    NetEndpoints::SetUp();
    // Before the device identity is first read: "de" names no region, so the
    // locale has neither country nor currency.
    platform::Locale::setOverride("de", {"de"});
    // Without a vendor id, the "idfv" pair is expected to be absent.
    platform::setIdentifierForVendorAvailable(false);
  }
  void TearDown() override {
    platform::setIdentifierForVendorAvailable(true);
    NetEndpoints::TearDown();
  }
};

TEST_F(NetEndpointsAbsentValues, AbsentPairsAreLeftOut) {
  // With no currency, channel country or vendor id, these pairs must be left out of every request.
  const char* absentCommon[] = {"idfv", "sug_currency", "suggestCurrecny", "chanel_ckey",
                                "channelCode"};
  struct Case {
    const char* path;
    std::function<void(OrvelsNetManager&, RequestCompletion)> send;
    bool device;  // carries the device fields
  };
  const std::vector<Case> cases = {
      {"v2/system/init", [](auto& n, auto done) { n.initsdk(done); }, true},
      {"v2/user/autoLogin", [](auto& n, auto done) { n.checkAuth(done); }, false},
      {"v2/auth/bindUsername",
       [](auto& n, auto done) { n.registerGuestWithAccount("me@example.com", "pw", "1", done); },
       false},
      {"v2/auth/bindMail",
       [](auto& n, auto done) { n.bindEmail("me@example.com", "pw", "654321", "", done); }, false},
      {"v2/auth/changePassword", [](auto& n, auto done) { n.updatePwd("pw", "new pw", "", done); },
       false},
      {"v2/auth/rmUser", [](auto& n, auto done) { n.accountDeletion("", done); }, false},
      {"v2/auth/unBindOtherInfo", [](auto& n, auto done) { n.unBindOtherSDKFs(3, "", done); },
       false},
      {"v2/auth/userBindOtherSdk",
       [](auto& n, auto done) { n.bindOtherSDKFs(3, "open-id", "", "access", done); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const auto entry = sent(c.path, [&](RequestCompletion done) { c.send(net(), done); });
    for (const char* key : absentCommon) EXPECT_FALSE(entry.param(key)) << key;
    // The uid arguments are empty and nobody is logged in, so no "uid" pair is sent rather than an
    // empty one.
    EXPECT_FALSE(entry.param("uid"));
    // The "de" locale has no region, so there is no country code.
    EXPECT_FALSE(entry.param("countryCode"));
    // The values the device does have are still sent.
    EXPECT_EQ(entry.text("client_lang"), "de");
    EXPECT_TRUE(entry.param("idfa"));
    if (c.device) {
      EXPECT_EQ(entry.text("osLanguage"), "de");
      EXPECT_EQ(entry.text("imsi"), "");  // a fixed empty text, not an absent value
    }
    for (const auto& [key, value] : entry.params) {
      // These four keys are exempt from the non-empty check; every other sent value must have
      // text.
      if (key != "imsi" && key != "imei" && key != "device_id" && key != "deviceId") {
        EXPECT_FALSE(value.text.empty()) << key << " sent empty";
      }
    }
  }
}

}  // namespace
}  // namespace sdk
