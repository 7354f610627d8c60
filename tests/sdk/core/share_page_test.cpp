// The share page: its address (one "/" before the path, "#_#" dropped, ids
// defaulting to "1", the data percent-encoded), the signature over the four
// pairs in key order with the share salt, nothing opened before login, and
// the local service verifying an opened address with its configured salt.
#include <gtest/gtest.h>
#include <httplib.h>

#include <string>

#include "manager_fixture.h"
#include "platform/app/application.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/facade/game_ui.h"
#include "sdk/core/support/text_codec.h"

namespace manager_test {
namespace {

using sdk::GameUI;

TEST(SharePageJoin, ExactlyOneSlashBeforeThePath) {
  struct Case {
    const char* base;
    const char* joined;
  };
  for (const Case& c : {Case{"http://h/api", "http://h/api/secent/fbActive?"},
                        Case{"http://h/api/", "http://h/api/secent/fbActive?"},
                        Case{"http://h", "http://h/secent/fbActive?"}}) {
    EXPECT_EQ(GameUI::joinPath(c.base, GameUI::kSharePagePath), c.joined);
  }
}

TEST(SharePageSign, SortedPairsThenTheSalt) {
  const platform::Dictionary description{
      {"productCode", "p"}, {"uid", "7"}, {"serverInfo", "1"}, {"roleInfo", "r"}};
  const std::string salt = sdk::SdkSettings::shared().sharePageSignSalt();
  EXPECT_EQ(GameUI::makeSignStringWithDic(description),
            sdk::md5String("productCode=p&roleInfo=r&serverInfo=1&uid=7&" + salt));
  EXPECT_EQ(GameUI::makeSignStringWithDic({}), std::nullopt);
}

class SharePage : public ManagerServiceTest {
 protected:
  std::vector<std::string> opened() const { return platform::Application::shared().openedURLs(); }
  // GETs an opened address from the local service.
  int fetch(const std::string& address) const {
    const std::string origin = service.origin();
    EXPECT_EQ(address.rfind(origin, 0), 0u) << address;
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(5, 0);
    auto reply = client.Get(address.substr(origin.size()).c_str());
    return reply ? reply->status : 0;
  }
};

TEST_F(SharePage, NothingOpensBeforeLogin) {
  ASSERT_NO_FATAL_FAILURE(launch());
  sdk::VirnelLoginKit::shareWith("s", "r");
  EXPECT_TRUE(opened().empty());
  EXPECT_EQ(GameUI::defaultInstance().sharePageAddress("s", "r"), std::nullopt);
}

TEST_F(SharePage, OpenedAddressIsVerifiedByTheService) {
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());
  const std::string uid = sdk::VirnelLoginKit::userID().value_or("");
  sdk::VirnelLoginKit::shareWith(std::nullopt, "");
  ASSERT_EQ(opened().size(), 1u);
  const std::string address = opened().back();
  EXPECT_EQ(address.rfind(service.baseUrl() + "secent/fbActive?data=", 0), 0u) << address;
  EXPECT_EQ(address.find('+'), std::string::npos);  // Base64 "+" is encoded
  EXPECT_NE(address.find("&clientLang="), std::string::npos);
  EXPECT_EQ(fetch(address), 200);
  const auto entries = service.journalFor("secent/fbActive");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].signatureOk);
  EXPECT_EQ(entries[0].text("uid"), uid);
  EXPECT_EQ(entries[0].text("serverInfo"), "1");
  EXPECT_EQ(entries[0].text("roleInfo"), "1");
  EXPECT_EQ(entries[0].text("productCode"), kProductCode);
  // A changed signature is refused.
  EXPECT_EQ(fetch(address.substr(0, address.size() - 1) + "0"), 403);
  EXPECT_EQ(fetch(service.origin() + "/secent/fbActive?data=@@@&sign=x"), 400);
}

// Six "~" (0x7E) hold three on a Base64 boundary wherever they start, and
// those encode as "fn5+": the data holds a "+", which must reach the service
// as "%2B" (a bare "+" in a query is a space).
TEST_F(SharePage, ABase64PlusIsPercentEncodedAndVerifiedByTheService) {
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());
  const std::string role = "~~~~~~";
  sdk::VirnelLoginKit::shareWith("41", role);
  ASSERT_EQ(opened().size(), 1u);
  const std::string address = opened().back();
  EXPECT_NE(address.find("%2B"), std::string::npos) << address;
  EXPECT_EQ(address.find('+'), std::string::npos) << address;
  EXPECT_EQ(fetch(address), 200);
  const auto entries = service.journalFor("secent/fbActive");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_TRUE(entries[0].signatureOk);
  EXPECT_EQ(entries[0].text("roleInfo"), role);
  EXPECT_EQ(entries[0].text("serverInfo"), "41");
}

class SharePageMarker : public SharePage {
 protected:
  void SetUp() override {
    SharePage::SetUp();
    installBundle(service.baseUrl() + "#_#");
  }
};

TEST_F(SharePageMarker, MarkerIsDroppedFromTheAddress) {
  ASSERT_NO_FATAL_FAILURE(launch());
  ASSERT_NO_FATAL_FAILURE(quickStart());
  sdk::VirnelLoginKit::shareWith("41", "9");
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened().back().find("#_#"), std::string::npos);
  EXPECT_EQ(opened().back().rfind(service.baseUrl() + "secent/fbActive?", 0), 0u);
}

}  // namespace
}  // namespace manager_test
