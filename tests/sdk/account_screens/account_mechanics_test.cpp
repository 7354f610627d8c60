// The mechanics the account screens share, as tables: validation, typing,
// the clearing delay of an inline error, keyboard arithmetic, the
// orientation mask and tree choice, the landscape box, and back navigation.
#include "sdk/account_screens/account_mechanics.h"

#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "sdk/account_screens/inline_error.h"
#include "sdk/ui/the_navi_controller.h"

namespace sdk::account_test {
namespace {

using account::FieldKind;

// "player@example" is long enough yet fails, so the email check is more than a length test.
// Passwords count UTF-16 units: "密码" is 2 and fails, while six such characters make 6 and pass. A
// code needs 3 characters.
TEST(AccountMechanicsTest, ValidationRulesAndTexts) {
  struct Row {
    FieldKind kind;
    std::string text;
    std::optional<std::string> error;
  };
  const std::string email = "Please use the correct email format!";
  const std::string password = "Psst... Your password must be at least 6 characters!";
  const std::string code = "Alas! Your verification code is incorrect. Let's try again!";
  const Row rows[] = {
      {FieldKind::Email, "a@b.c", std::nullopt},  // exactly 5: passes the length test
      {FieldKind::Email, "a@bc", email},          // 4 characters
      {FieldKind::Email, "player@example", email},
      {FieldKind::Email, "", email},
      {FieldKind::Password, "123456", std::nullopt},
      {FieldKind::Password, "12345", password},
      {FieldKind::Password, "密码", password},  // two UTF-16 units
      {FieldKind::Password, "密码密码密码", std::nullopt},
      {FieldKind::Code, "123", std::nullopt},
      {FieldKind::Code, "12", code},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(account::validationFailure(row.kind, row.text), row.error) << row.text;
  }
}

// The password "1" fails before the code "1" does, so the result names index 1. A form with no
// failure gives an empty optional.
TEST(AccountMechanicsTest, ValidationStopsAtTheFirstFailureInFormOrder) {
  auto failure = account::firstValidationFailure(
      {{FieldKind::Email, "a@b.c"}, {FieldKind::Password, "1"}, {FieldKind::Code, "1"}});
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->index, 1u);
  EXPECT_FALSE(account::firstValidationFailure(
      {{FieldKind::Email, "a@b.c"}, {FieldKind::Password, "123456"}}));
}

// A field that refuses spaces rejects only a lone space. Insertion stops at 50 characters whether
// they are ASCII or CJK: 49 plus one passes, 50 plus one fails.
TEST(AccountMechanicsTest, TypingRules) {
  const std::string fifty(50, 'x');
  const std::string fortyNine(49, 'x');
  const std::string chinese50 = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "字";
    return s;
  }();
  struct Row {
    std::string current;
    ui::Range16 range;
    std::string replacement;
    bool refusesSpace;
    bool allowed;
  };
  // "longer text" over a 2-character range yields 59 characters and is still allowed.
  const Row rows[] = {
      {"ab", {2, 0}, " ", true, false},       // a single space in a named field
      {"ab", {2, 0}, " ", false, true},       // ... in a field that allows it
      {"ab", {2, 0}, "  ", true, true},       // two spaces are not "a single space"
      {fortyNine, {49, 0}, "y", true, true},  // the 50th character
      {fifty, {50, 0}, "y", true, false},     // the 51st
      {chinese50, {50, 0}, "y", true, false},     {fifty, {49, 1}, "", true, true},  // deleting
      {fifty, {0, 2}, "longer text", true, true},  // a replacement may go past 50
  };
  for (const Row& row : rows) {
    EXPECT_EQ(account::typingAllowed(row.current, row.range, row.replacement, row.refusesSpace),
              row.allowed)
        << row.current.size() << " '" << row.replacement << "'";
  }
}

// Up to 80 characters the delay stays at 2.0 s. Past that it is the length over 40, so 81 gives
// 2.025 and 100 gives 2.5. The 100 CJK characters also give 2.5, though their UTF-8 is 300 bytes.
TEST(AccountMechanicsTest, ClearingDelayFollowsTheTextLength) {
  struct Row {
    std::string text;
    double delay;
  };
  std::string chinese100;
  for (int i = 0; i < 100; ++i) chinese100 += "错";
  const Row rows[] = {{"", 2.0},
                      {std::string(65, 'e'), 2.0},
                      {std::string(80, 'e'), 2.0},
                      {std::string(81, 'e'), 81 / 40.0},
                      {std::string(100, 'e'), 2.5},
                      {chinese100, 2.5}};
  for (const Row& row : rows) {
    EXPECT_DOUBLE_EQ(account::errorClearingDelay(row.text), row.delay) << row.text.size();
  }
}

// The free room is the height above the keyboard minus half the screen. For 667 and 200 that is
// 467 − 333.5 = 133.5, which covers a clearance of 40, so no move. A clearance equal to the free
// room, 33.5, also needs none. For 375 and 216, 159 − 187.5 is negative, so the centre 187.5 rises
// by the full 40 to 147.5.
TEST(AccountMechanicsTest, KeyboardAvoidance) {
  struct Row {
    float height, keyboard, clearance;
    std::optional<float> centre;
  };
  const Row rows[] = {
      {667, 300, 200, 167.0f},  // free 33.5: the centre moves up by 166.5
      {667, 300, 33.5f, std::nullopt},
      {375, 216, 40, 147.5f},  // no free room: up by the whole clearance
      {667, 200, 40, std::nullopt},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(account::keyboardCentreY(row.height, row.keyboard, row.clearance), row.centre)
        << row.height << " " << row.keyboard << " " << row.clearance;
  }
}

// A setting only counts when the product was asked for supported orientations. 1 forces the
// landscape tree and 2 the portrait one. With 0, or when not asked, the tree is not forced and
// follows the portrait simulator.
TEST(AccountMechanicsTest, OrientationMaskAndForcedTree) {
  struct Row {
    bool asked;
    long long setting;
    unsigned mask;
    bool forced;
    bool landscape;
  };
  OrvelProduct& product = OrvelProduct::sharedInstance();
  product.setProjectInterfaceOrientation(kOrientationMaskAll);
  ui::Simulator sim{ui::SimulatedDevice::iPhone8()};  // portrait
  const Row rows[] = {{true, 1, 24, true, true},
                      {true, 2, 2, true, false},
                      {true, 0, 30, false, false},
                      {false, 1, 30, false, false}};
  for (const Row& row : rows) {
    product.setHasCallSupportedInterfaceOrientations(row.asked);
    product.setInterfaceOrientation(row.setting);
    EXPECT_EQ(account::supportedOrientations(), row.mask) << row.asked << " " << row.setting;
    const account::TreeChoice choice = account::chooseTree();
    EXPECT_EQ(choice.forced, row.forced);
    EXPECT_EQ(choice.landscape, row.landscape);
  }
}

// 375 is cut to 349, 349 stays, and 320 gives 310.
TEST(AccountMechanicsTest, LandscapeBoxHeight) {
  EXPECT_EQ(account::landscapeBoxHeight(375), 349);
  EXPECT_EQ(account::landscapeBoxHeight(349), 349);
  EXPECT_EQ(account::landscapeBoxHeight(320), 310);
}

TEST(AccountMechanicsTest, SubmitStates) {
  auto button = ui::Button::make();
  account::setSubmitState(*button, true);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->backgroundColor(), ui::Color::rgb255(80, 153, 252));
  EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb255(249, 249, 249));
  account::setSubmitState(*button, false);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(button->backgroundColor(), ui::Color::rgb255(39, 39, 39));
  EXPECT_EQ(button->layer().borderColor, ui::Color::rgb255(117, 117, 117));
  EXPECT_EQ(button->currentTitleColor(), ui::Color::rgb255(117, 117, 117));
  // Ready needs a non-empty email and a password of at least 6 characters.
  EXPECT_TRUE(account::emailAndPasswordReady("a", "123456"));
  EXPECT_FALSE(account::emailAndPasswordReady("", "123456"));
  EXPECT_FALSE(account::emailAndPasswordReady("a", "12345"));
}

// A screen the binding screen of the user centre stands for (matched by
// class name).
class UserCenterBindViewController : public ui::ViewController {};

class BackNavigationTest : public AccountScreenTest {};

// With no screen to pop back to, going back dismisses the whole window.
TEST_F(BackNavigationTest, BackOnAScreenAloneInItsStackDismissesTheWindow) {
  auto screen = std::make_shared<test_support::ButtonScreen>();
  OrvelsWindow::sharedInstance().showWithRootViewController(screen);
  sim.runUntilIdle();
  ASSERT_TRUE(overlayShown());
  account::navigateBack(*screen);
  sim.runUntilIdle();
  EXPECT_FALSE(overlayShown());
}

// The pop leaves the root in a window that is still shown.
TEST_F(BackNavigationTest, BackPopsTheTopScreen) {
  auto root = std::make_shared<test_support::ButtonScreen>();
  OrvelsWindow::sharedInstance().showWithRootViewController(root);
  auto top = std::make_shared<test_support::ButtonScreen>();
  root->navigationController()->pushViewController(top, false);
  sim.runUntilIdle();
  account::navigateBack(*top);
  sim.runUntilIdle();
  EXPECT_TRUE(overlayShown());
  EXPECT_EQ(root->navigationController()->viewControllers().size(), 1u);
}

// Back to root stops at the nearest binding screen below the top. Once there is none, it pops to
// the real root. Called on the root itself, it dismisses the window.
TEST_F(BackNavigationTest, BackToRootStopsAtTheBindingScreen) {
  auto root = std::make_shared<test_support::ButtonScreen>();
  OrvelsWindow::sharedInstance().showWithRootViewController(root);
  auto* navigation = root->navigationController();
  auto bind = std::make_shared<UserCenterBindViewController>();
  navigation->pushViewController(bind, false);
  navigation->pushViewController(std::make_shared<test_support::ButtonScreen>(), false);
  auto top = std::make_shared<test_support::ButtonScreen>();
  navigation->pushViewController(top, false);
  sim.runUntilIdle();
  account::navigateBackToRoot(*top);
  EXPECT_EQ(navigation->topViewController(), bind.get());

  navigation->popViewControllerAnimated(false);
  auto other = std::make_shared<test_support::ButtonScreen>();
  navigation->pushViewController(other, false);
  account::navigateBackToRoot(*other);  // no binding screen in the stack: the root
  EXPECT_EQ(navigation->topViewController(), root.get());
  account::navigateBackToRoot(*root);
  sim.runUntilIdle();
  EXPECT_FALSE(overlayShown());
}

}  // namespace
}  // namespace sdk::account_test
