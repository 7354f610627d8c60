// The binding screen of the user centre against the local account service
// on loopback, opened from the guest centre (type 0) for a guest logged in
// there: an account of another game takes the guest at once and the game
// hears bindUid:userToken:type: with type 1; an address of this game leads
// to the re-login tip, whose re-login tells the game of the logout; a wrong
// password is refused with the fixed text.
#include <gtest/gtest.h>

#include <map>

#include "account_screen_fixture.h"
#include "dev_service/dev_service.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "sdk/account_screens/account_binded_tip_view_controller.h"
#include "sdk/account_screens/user_center_bind_view_controller.h"
#include "sdk/core/manager/tolvenn_callback_helper.h"
#include "sdk/core/net/service_reply.h"
#include "sdk/core/session/user_model_handle.h"
#include "tests/support/recording_game.h"

namespace sdk::account_test {
namespace {

constexpr const char* kOtherProduct = "abcdefabcdefabcdefabcdefabcdefab";

// A screen the binding screen opens or lies over, by name.
class StandIn : public ui::ViewController {
 public:
  StandIn(std::string name, long long type) : name(std::move(name)), type(type) {}
  std::string className() const override { return name; }
  std::string name;
  long long type;
};

class UserCenterBindServiceTest : public ::testing::Test {
 public:
  // One service for the suite: the SDK keeps the address it first read.
  static void SetUpTestSuite() {
    service = new dev_service::DevService();
    ASSERT_TRUE(service->start());
  }
  static void TearDownTestSuite() {
    service->stop();
    delete service;
    service = nullptr;
  }

  void SetUp() override {
    for (const char* path : {"v2/user/registerVisitor", "v2/user/ckMaster", "v2/auth/bindMaster"}) {
      before[path] = service->requestCount(path);
    }
    installResources({{"mainurl", service->baseUrl()}});
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(stage));
    registerAccountScreens();
    SdkScreens::shared().registerScreen(
        "AccountUserCenterViewController", [](const ScreenRequest& request) {
          return std::make_shared<StandIn>("AccountUserCenterViewController", request.type);
        });
    TolvennCallbackHelper::sharedInstance().setLoginDelegate(game);
    logInAsGuest();
  }
  void TearDown() override {
    OrvelsWindow::sharedInstance().dissmissWindow();
    platform::Scheduler::shared().settle();
  }

  void waitFor(const std::string& path, std::size_t count = 1) {
    ASSERT_TRUE(platform::Scheduler::shared().pumpUntil(
        [&] { return service->requestCount(path) >= before[path] + count; }));
    ASSERT_TRUE(platform::Scheduler::shared().settle());
  }

  // A guest session from the service, as the guest login stores it.
  void logInAsGuest() {
    OrvelsNetManager::sharedInstance().loginuAsTeepUser([](const RequestResult& result) {
      const ServiceReply reply = ServiceReply::check(result);
      ASSERT_TRUE(reply.payload() && reply.payload()->data)
          << (reply.refusal()            ? reply.refusal()->message
              : reply.transportFailure() ? reply.transportFailure()->text
                                         : "");
      auto guest = std::make_shared<CurUserModel>();
      UserModelHandle::sharedInstance().setPropertiesWithUser(*guest, &*reply.payload()->data);
      User::sharedInstance().updateCurrentUser(guest);
    });
    waitFor("v2/user/registerVisitor");
    guestUid = User::sharedInstance().currentUser()->uid().value_or("");
    ASSERT_FALSE(guestUid.empty());
  }

  // The binding screen as the guest centre opens it, the address and
  // password typed, submitted; returns once the check has been answered.
  UserCenterBindViewController* bind(const std::string& email, const std::string& password) {
    OrvelsWindow::sharedInstance().showWithRootViewController(
        std::make_shared<StandIn>("UserCenterViewController", 0));
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);
    ScreenRequest request;
    request.type = 0;
    auto screen = SdkScreens::shared().make("UserCenterBindViewController", request);
    navigation()->pushViewController(screen, false);
    sim.runUntilIdle();
    auto* field = sim.findOutlet<ui::TextField>("portraitAccountTextField");
    auto* secret = sim.findOutlet<ui::TextField>("portraitPasswordTextField");
    EXPECT_TRUE(field && secret);
    EXPECT_TRUE(sim.tap(*field));
    sim.type(email);
    EXPECT_TRUE(sim.tap(*secret));
    sim.type(password);
    EXPECT_TRUE(sim.tap(*sim.findOutlet<ui::Button>("portraitBindBtn")));
    waitFor("v2/user/ckMaster");
    return dynamic_cast<UserCenterBindViewController*>(screen.get());
  }

  static ui::NavigationController* navigation() {
    ui::Window* window = OrvelsWindow::sharedInstance().loginWindow();
    return window ? dynamic_cast<ui::NavigationController*>(window->rootViewController()) : nullptr;
  }

  static dev_service::DevService* service;
  std::map<std::string, std::size_t> before;  // answered before this test
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};
  std::shared_ptr<test_support::GameStandIn> stage = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<test_support::RecordingGame> game =
      std::make_shared<test_support::RecordingGame>();
  std::string guestUid;
};

dev_service::DevService* UserCenterBindServiceTest::service = nullptr;

TEST_F(UserCenterBindServiceTest, AnAccountOfAnotherGameTakesTheGuestFromTheCentre) {
  auto master = service->seedEmailAccount("there@example.com", "secret1", kOtherProduct);
  ASSERT_TRUE(master);
  bind("there@example.com", "secret1");
  waitFor("v2/auth/bindMaster");
  auto* centre = dynamic_cast<StandIn*>(navigation()->topViewController());
  ASSERT_NE(centre, nullptr);
  EXPECT_EQ(centre->name, "AccountUserCenterViewController");
  EXPECT_EQ(centre->type, 1);
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"bindUid " + master->uid + " 1"});
  const auto current = User::sharedInstance().currentUser();
  EXPECT_EQ(current->uid().value_or(""), master->uid);
  EXPECT_FALSE(current->isGuest().value_or(true));
}

TEST_F(UserCenterBindServiceTest, AWrongPasswordIsRefusedWithTheFixedText) {
  ASSERT_TRUE(service->seedEmailAccount("other@example.com", "secret1", kOtherProduct));
  auto* screen = bind("other@example.com", "wrong-1");
  waitFor("v2/auth/bindMaster");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->portraitErrorLabel->text(),
            "Oops, this email or password is incorrect! Let's try another one!");
  EXPECT_EQ(User::sharedInstance().currentUser()->uid().value_or(""), guestUid);
  EXPECT_TRUE(game->heard.names().empty());
}

TEST_F(UserCenterBindServiceTest, AnAddressOfThisGameOffersTheReLoginWhichTellsTheGame) {
  ASSERT_TRUE(service->seedEmailAccount("here@example.com", "secret1", test_support::kProductCode));
  bind("here@example.com", "secret1");
  auto* tip = dynamic_cast<AccountBindedTipViewController*>(navigation()->topViewController());
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->type(), 0);
  EXPECT_EQ(tip->account(), "here@example.com");
  ASSERT_TRUE(sim.tap(*tip->loginBtn));
  EXPECT_FALSE(OrvelProduct::sharedInstance().hasShowLogin());
  EXPECT_EQ(game->heard.names(), std::vector<std::string>{"userLogout"});
}

}  // namespace
}  // namespace sdk::account_test
