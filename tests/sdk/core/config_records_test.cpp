// The configuration records: the SDK's identity, the product configuration
// read from the host's bundle (channel id, orientation, version), the
// orientation rule, the agreement cache and the init reply's settings.
#include <gtest/gtest.h>

#include "platform/app/device_profile.h"
#include "platform/foundation/log.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/orvels_message.h"
#include "sdk/core/config/orvels_oem_model.h"
#include "sdk/core/session/data_tool.h"
#include "sdk/core/session/game_role_info.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

using platform::Array;
using platform::Dictionary;
using platform::Value;
using sdk::OrvelProduct;

TEST(OrvelsMessageTest, IdentityWhateverTheHost) {
  HostBundle bundle;
  bundle.info({{"CFBundleShortVersionString", "9.9"}});
  platform::LogCapture log;
  auto& message = sdk::OrvelsMessage::sharedInstance();
  EXPECT_EQ(message.sdkVersion_String(), "2.0.4.3");
  EXPECT_EQ(message.sdk_VersionNum(), 6);
  EXPECT_EQ(message.skAcces_Token(), "''");
  EXPECT_TRUE(message.facebukLoginEnabled());
  EXPECT_TRUE(message.facebukBindEnabled());
  EXPECT_TRUE(message.emilLogEnable());
  EXPECT_EQ(log.lines(), std::vector<std::string>{"Version 2.0.4.3"});
  sdk::OrvelsMessage::sharedInstance();
  EXPECT_EQ(log.count("Version"), 1u);  // created once
}

class ProductTest : public ::testing::Test {
 protected:
  HostBundle bundle;
};

TEST_F(ProductTest, ValuesAfterCreation) {
  bundle.info({{"CFBundleShortVersionString", "1.20.3"},
               {"UISupportedInterfaceOrientations", Array{"UIInterfaceOrientationPortrait"}}});
  bundle.style({{"interfaceOrientation", 2}});
  auto& product = OrvelProduct::sharedInstance();
  EXPECT_FALSE(product.isDidInitailized());
  EXPECT_FALSE(product.guestBindAfterOrder());
  EXPECT_FALSE(product.hasShowLogin());
  EXPECT_FALSE(product.hasCallSupportedInterfaceOrientations());
  EXPECT_EQ(product.productQudiD(), "default");
  EXPECT_EQ(product.productVerStr(), "1.20.3");
  EXPECT_EQ(product.productVer_Num(), 1203);
  EXPECT_EQ(product.productID(), "");
  EXPECT_EQ(product.intellectua(), "0.0.0.0");
  EXPECT_EQ(product.intellectuaCountryCode(), "");
  EXPECT_EQ(product.interfaceOrientation(), 2);
  EXPECT_EQ(product.projectInterfaceOrientation(), 2);
  EXPECT_FALSE(product.shouldAutorotate());
}

TEST_F(ProductTest, MissingResourcesGiveTheDefaults) {
  auto& product = OrvelProduct::sharedInstance();
  EXPECT_EQ(product.productQudiD(), "default");
  EXPECT_EQ(product.productVerStr(), std::nullopt);
  EXPECT_EQ(product.productVer_Num(), 0);
  EXPECT_EQ(product.interfaceOrientation(), 0);
  EXPECT_EQ(product.projectInterfaceOrientation(), 24);
}

TEST_F(ProductTest, ChannelIdTable) {
  struct Row {
    std::vector<std::string> channelFiles;   // entries of "ChannelID"
    std::optional<std::string> projectInfo;  // "KQBundle.bundle/pjInfo.txt"
    std::string expected;
  };
  const std::vector<Row> rows = {
      {{"abc"}, "channel=xyz", "abc"},  // pjInfo.txt not read
      {{"b", "a"}, std::nullopt, "a"},  // first in the file manager's order
      {{}, "channel=xyz,other=1", "xyz"},
      {{}, "channel=", ""},
      {{}, "channel", "default"},
      {{}, "", "default"},
      {{}, "a=b=c", "b=c"},
      {{}, ",channel=x", "default"},  // empty first field
      {{}, std::nullopt, "default"},
      {{"default"}, "channel=z", "z"},  // a folder named "default" still reads the file
  };
  auto& product = OrvelProduct::sharedInstance();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    std::filesystem::remove_all(bundle.root() / "ChannelID");
    std::filesystem::remove(bundle.root() / "KQBundle.bundle" / "pjInfo.txt");
    for (const auto& name : row.channelFiles) bundle.file("ChannelID/" + name, "");
    if (row.projectInfo) bundle.file("KQBundle.bundle/pjInfo.txt", *row.projectInfo);
    EXPECT_EQ(product.updateProductChannelID(), row.expected);
    EXPECT_EQ(product.productQudiD(), row.expected);
  }
}

TEST_F(ProductTest, ProjectOrientationTable) {
  const char* portrait = "UIInterfaceOrientationPortrait";
  const char* upsideDown = "UIInterfaceOrientationPortraitUpsideDown";
  const char* left = "UIInterfaceOrientationLandscapeLeft";
  const char* right = "UIInterfaceOrientationLandscapeRight";
  struct Row {
    Array list;
    long long mask;
  };
  const std::vector<Row> rows = {
      {{portrait, left}, 30},
      {{left}, 24},
      {{portrait, right}, 30},
      {{portrait}, 2},
      {{right}, 24},
      {{}, 24},
      {{portrait, upsideDown}, 2},
      {{portrait, left, right, upsideDown}, 30},
  };
  auto& product = OrvelProduct::sharedInstance();
  for (const auto& row : rows) {
    SCOPED_TRACE(Value(row.list).description());
    bundle.info({{"UISupportedInterfaceOrientations", row.list}});
    product.updateProjectInterfaceOrientation();
    EXPECT_EQ(product.projectInterfaceOrientation(), row.mask);
    EXPECT_EQ(product.shouldAutorotate(), row.mask == 30);
  }
}

TEST_F(ProductTest, PadReadsItsOwnList) {
  bundle.info({{"UISupportedInterfaceOrientations", Array{"UIInterfaceOrientationPortrait"}},
               {"UISupportedInterfaceOrientations~ipad",
                Array{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}}});
  platform::DeviceProfile::setCurrent(platform::DeviceProfile::pad());
  EXPECT_EQ(OrvelProduct::sharedInstance().projectInterfaceOrientation(), 30);
  platform::DeviceProfile::resetCurrent();
  OrvelProduct::sharedInstance().updateProjectInterfaceOrientation();
  EXPECT_EQ(OrvelProduct::sharedInstance().projectInterfaceOrientation(), 2);
}

TEST_F(ProductTest, OrientationRuleTable) {
  bundle.info({{"UISupportedInterfaceOrientations",
                Array{"UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeLeft"}}});
  auto& product = OrvelProduct::sharedInstance();
  struct Row {
    bool asked;
    long long style;
    long long mask;
  };
  for (const Row row : {Row{false, 1, 30}, Row{false, 2, 30}, Row{false, 0, 30}, Row{true, 1, 24},
                        Row{true, 2, 2}, Row{true, 0, 30}, Row{true, 5, 30}}) {
    SCOPED_TRACE(std::to_string(row.asked) + "/" + std::to_string(row.style));
    product.setHasCallSupportedInterfaceOrientations(row.asked);
    product.setInterfaceOrientation(row.style);
    EXPECT_EQ(product.supportedInterfaceOrientations(), row.mask);
  }
}

TEST_F(ProductTest, AgreementIsValidForUnderOneSecond) {
  auto& product = OrvelProduct::sharedInstance();
  EXPECT_FALSE(product.isAgreementValid());  // no date stored
  product.saveAgreements("");
  EXPECT_FALSE(product.getUserAgreements());
  product.saveAgreements("terms");
  EXPECT_EQ(product.getUserAgreements(), "terms");
  platform::Scheduler::shared().advance(0.5);
  EXPECT_TRUE(product.isAgreementValid());
  platform::Scheduler::shared().advance(0.7);
  EXPECT_FALSE(product.isAgreementValid());
}

TEST(OemModelTest, ConverterAndCopy) {
  auto model = sdk::OrvelOEMModelCvt::oemFromFormatDictionary({{"title", "Brand"}, {"x", 1}});
  EXPECT_EQ(model->title(), "Brand");
  auto& shared = sdk::OrvelsOEMModel::sharedInstance();
  EXPECT_EQ(shared.title(), "");
  shared.propertyWithOemModelInfo(*model);
  EXPECT_EQ(shared.title(), "Brand");
  EXPECT_EQ(sdk::OrvelOEMModelCvt::oemFromFormatDictionary({})->title(), "");
  EXPECT_EQ(sdk::OrvelOEMModelCvt::oemFromFormatDictionary({{"title", 12}})->title(), "12");
}

TEST(GameRoleInfoTest, SettersTurnAnythingIntoText) {
  sdk::GameRoleInfo role;
  EXPECT_EQ(role.game_role_level(), "0");
  EXPECT_EQ(role.vip_level(), "0");
  EXPECT_EQ(role.server_name(), "");
  const Value number(42), null, text("Mage");
  role.setGame_role_level(&number);
  role.setServer_name(nullptr);
  role.setVip_level(&null);
  role.setGame_role_name(&text);
  EXPECT_EQ(role.game_role_level(), "42");
  EXPECT_EQ(role.server_name(), "");
  EXPECT_EQ(role.vip_level(), "");
  sdk::GameRoleInfo copy;
  copy.setValue_sFromRole(role);
  EXPECT_EQ(copy.game_role_name(), "Mage");
  EXPECT_EQ(copy.game_role_level(), "42");
}

TEST(DataToolTest, CreatesTheDataSingletonsInOrder) {
  HostBundle bundle;
  std::vector<std::string> order;
  auto startup = std::make_shared<test_support::ScriptedStartupServices>();
  platform::LogCapture log;
  startup->onCreateSessionStore = [&] {
    order.push_back("User");
    EXPECT_FALSE(log.contains("Version"));
  };
  startup->onCreateDeviceIdentity = [&] {
    order.push_back("OrvelsDevice");
    EXPECT_TRUE(log.contains("Version 2.0.4.3"));
  };
  sdk::HandOverSet set;
  set.startup = startup;
  sdk::HandOvers::install(set);
  auto& tool = sdk::DataTool::sharedInstance();
  EXPECT_EQ(order, (std::vector<std::string>{"User", "OrvelsDevice"}));
  EXPECT_EQ(&sdk::DataTool::product(), &OrvelProduct::sharedInstance());
  EXPECT_EQ(&sdk::DataTool::sdkInfo(), &sdk::OrvelsMessage::sharedInstance());
  EXPECT_EQ(tool.sharedGameRolInfo().game_role_level(), "0");
  tool.setAdjRegister("reg-token");
  EXPECT_EQ(tool.adjRegister(), "reg-token");
}

}  // namespace
}  // namespace startup_test
