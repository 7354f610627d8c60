// Scaffolding of the account-screen tests: the shipped resource bundle copied
// into the test's sandbox (so a test may change its style list), the game
// stand-in on a 4.7-inch phone, the scripted transport, the overlay window
// showing a screen made by name, and readers of what was sent and posted.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/crypto/crypto.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/json.h"
#include "platform/foundation/notification_center.h"
#include "platform/foundation/property_list.h"
#include "platform/foundation/sandbox.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/text_direction.h"
#include "platform/ui/views/label.h"
#include "sdk/account_screens/account_screens.h"
#include "sdk/core/config/orvel_product.h"
#include "sdk/core/config/sdk_settings.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/data_cipher.h"
#include "sdk/core/session/user.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/sdk_screens.h"
#include "tests/support/game_stand_in.h"
#include "tests/support/product_code.h"
#include "tests/support/request_parameters.h"
#include "tests/support/scripted_transport.h"
#include "tests/support/test_bundle.h"

namespace sdk::account_test {

namespace ui = platform::ui;
using test_support::ScriptedTransport;

// A copy of the repository's resource bundle as the main bundle, with the
// style list's "mainurl" on loopback and `style` merged in.
inline void installResources(const platform::Dictionary& style = {}) {
  const test_support::TestBundle bundle;
  ASSERT_NO_FATAL_FAILURE(bundle.copyShippedResourceBundle());
  ASSERT_NO_FATAL_FAILURE(bundle.mergeStyle({{"mainurl", "http://127.0.0.1:9/"}}));
  ASSERT_NO_FATAL_FAILURE(bundle.mergeStyle(style));
  ASSERT_NO_FATAL_FAILURE(bundle.info({{"CFBundleIdentifier", "t.l"}}));
}

using test_support::requestParameters;

// A login reply's payload naming an account.
inline platform::Dictionary accountPayload(const std::string& uid, const std::string& email,
                                           bool guest = false) {
  platform::Dictionary user{{"uid", uid}, {"token", "tok-" + uid}, {"isGuest", guest}};
  if (!email.empty()) user.set("username", email);
  return platform::Dictionary{{"user_data", user}, {"auth_token", "session-token-" + uid}};
}

// Notifications of one name.
class Posted {
 public:
  explicit Posted(std::string name)
      : token_(platform::NotificationCenter::defaultCenter().addObserver(
            std::move(name), [this](const platform::Notification&) { ++count; })) {}
  int count = 0;

 private:
  platform::NotificationCenter::Token token_;
};

class AccountScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installResources(style);
    OrvelProduct::sharedInstance().setProjectInterfaceOrientation(kOrientationMaskAll);
    OrvelProduct::sharedInstance().setProductID(test_support::kProductCode);
    ASSERT_TRUE(sim.launch(game));
    sim.runUntilIdle();
    OrvelsNetManager::sharedInstance().setTransport(transport);
    registerAccountScreens();
  }

  // Makes the screen by name and shows it as the root of the overlay.
  template <class T>
  std::shared_ptr<T> show(const std::string& name) {
    auto screen = std::dynamic_pointer_cast<T>(SdkScreens::shared().make(name));
    OrvelsWindow::sharedInstance().showWithRootViewController(screen);
    sim.runUntilIdle();
    sim.advance(OrvelsWindow::kFadeInDuration);  // the window takes touches after its fade-in
    return screen;
  }

  static bool overlayShown() { return OrvelProduct::sharedInstance().hasShowLogin(); }

  // The last user as the keychain would restore it.
  static void setLastUser(const std::string& uid, const std::string& email,
                          const std::string& token, const std::string& pwd, bool guest = false) {
    auto last = std::make_shared<CurUserModel>();
    last->setUid(uid);
    if (!email.empty()) last->setAccount(email);
    last->setAuthToken(token);
    last->setPwd(pwd);
    last->setIsGuest(guest);
    User::sharedInstance().setLastUser(last);
  }

  platform::Dictionary style;
  ui::Simulator sim{ui::SimulatedDevice::iPhone8(), [] {
                      ui::Simulator::Options options;
                      options.supportedOrientations = ui::OrientationMask::All;
                      return options;
                    }()};
  std::shared_ptr<test_support::GameStandIn> game = std::make_shared<test_support::GameStandIn>();
  std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
};

// An inline error row shows its text beside its red icon in every language:
// the label starts 6 points after the icon (the first item of the icon's top
// constraint) and a right-to-left text is left-aligned in it too, not carried
// to the far end of the line.
inline void expectErrorBesideIcon(const ui::Label& label, const ui::LayoutConstraint& iconTop) {
  const ui::View* icon = iconTop.firstItem();
  ASSERT_NE(icon, nullptr);
  const ui::Rect text = label.convertRect(label.bounds(), nullptr);
  const ui::Rect mark = icon->convertRect(icon->bounds(), nullptr);
  EXPECT_DOUBLE_EQ(text.minX(), mark.maxX() + 6);
  for (const char* shown :
       {"Please use the correct email format!", "يرجى استخدام تنسيق البريد الإلكتروني الصحيح!"}) {
    EXPECT_EQ(ui::resolvedAlignment(label.textAlignment(), shown), ui::TextAlignment::Left)
        << shown;
  }
}

}  // namespace sdk::account_test
