// PNGs of the login form showing the server's refusal inline (the longest
// fixed text), portrait and landscape, in English and Chinese, left in
// ${build}/artifacts/screens for people to look at: the error line must not
// run into the fields below it.
#include <gtest/gtest.h>

#include "account_screen_fixture.h"
#include "platform/render/renderer.h"
#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/account_screens/login_view_controller.h"

namespace sdk::account_test {
namespace {

class LoginSnapshotTest : public AccountScreenTest,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    ui::TextMeasurer::install(std::make_shared<ui::PangoTextMeasurer>());
    AccountScreenTest::SetUp();
    LocalizedLanguage::sharedInstance().setCurrentLang(GetParam());
  }
  void TearDown() override { ui::TextMeasurer::install(nullptr); }
};

TEST_P(LoginSnapshotTest, RefusalShownInline) {
  transport->script("v2/user/loginByName", {ScriptedTransport::refusal(40001, "unknown")});
  auto screen = show<LoginViewController>("LoginViewController");
  screen->accountTextField->setText("player@example.com");
  screen->passwordTextField->setText("secret1");
  screen->actionOnTextFieldChanged(screen->accountTextField.get());
  screen->actionOnTextFieldChanged(screen->passwordTextField.get());
  screen->action("actionOnLoginBtn:")(nullptr);
  sim.advance(0.5);  // the reply, and the wait boxes gone
  const std::string table = LocalizedLanguage::sharedInstance().currentTable();
  const auto dir = std::filesystem::path(SDK_ARTIFACTS_DIR) / "screens";
  std::filesystem::create_directories(dir);
  const ui::View* error = screen->portraitErrorLabel.get();
  const ui::View* field = screen->portraitAccountView.get();
  EXPECT_LE(error->convertRect(error->bounds(), nullptr).maxY(),
            field->convertRect(field->bounds(), nullptr).minY());
  platform::render::Renderer renderer;
  EXPECT_TRUE(
      renderer.writeScreenPNG(dir / ("LoginViewController-error-" + table + "-375x667.png")));

  sim.rotate(ui::DeviceOrientation::LandscapeLeft);
  sim.runUntilIdle();
  error = screen->errorLabel.get();
  field = screen->accountView.get();
  EXPECT_LE(error->convertRect(error->bounds(), nullptr).maxY(),
            field->convertRect(field->bounds(), nullptr).minY());
  EXPECT_TRUE(
      renderer.writeScreenPNG(dir / ("LoginViewController-error-" + table + "-667x375.png")));
}

INSTANTIATE_TEST_SUITE_P(Languages, LoginSnapshotTest, ::testing::Values("en", "zh-Hans-CN"),
                         [](const auto& info) { return std::string(info.param).substr(0, 2); });

}  // namespace
}  // namespace sdk::account_test
