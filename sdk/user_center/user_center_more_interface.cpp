// The interface "UserCenterMoreViewController", built in code: a top bar with
// the back button, the page title and the close button (whose top distance
// is an outlet), the progress bar under it, and the page filling the rest
// (whose leading distance is an outlet).
#include "sdk/user_center/user_center_more_interface.h"

#include <memory>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/progress_view.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_names.h"
#include "sdk/ui/sdk_screens.h"
#include "sdk/user_center/custom_web_view.h"
#include "sdk/user_center/user_center_more_view_controller.h"

namespace sdk {
namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace user_center_more_layout {

using C = UserCenterMoreViewController;

constexpr double kButtonSize = 44;
constexpr double kBarInset = 8;
const ui::Color kTitleColor = ui::Color::rgb255(249, 249, 249);
const ui::Color kProgressColor = ui::Color::rgb255(80, 153, 252);

ui::Ref<ui::Button> makeIconButton(const char* image) {
  auto button = ui::Button::make();
  button->setImage(orvelImgWithNamed(image), ui::ControlState::Normal);
  return button;
}

ui::Ref<ui::View> buildInterface(ui::ScreenBuilder& b) {
  auto root = ui::View::make(b.bounds());
  root->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);

  auto close = makeIconButton("icon_close");
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  root->addSubview(close);
  b.outlet(&C::closeBtnTop, ui::constrain(*close, A::Top, root.get(), A::Top, 24));
  ui::constrain(*close, A::Trailing, root.get(), A::Trailing, -kBarInset);
  ui::constrain(*close, A::Width, kButtonSize);
  ui::constrain(*close, A::Height, kButtonSize);

  auto back = makeIconButton("icon_back");
  b.action(*back, "actionOnBackBtn:", &C::actionOnBackBtn);
  root->addSubview(back);
  ui::constrain(*back, A::CenterY, close.get(), A::CenterY);
  ui::constrain(*back, A::Leading, root.get(), A::Leading, kBarInset);
  ui::constrain(*back, A::Width, kButtonSize);
  ui::constrain(*back, A::Height, kButtonSize);

  auto title = b.outlet(&C::titleLabel, ui::Label::make());
  title->setFont(ui::Font::boldSystemFontOfSize(16));
  title->setTextColor(kTitleColor);
  title->setTextAlignment(ui::TextAlignment::Center);
  title->setNumberOfLines(1);
  root->addSubview(title);
  ui::constrain(*title, A::CenterY, close.get(), A::CenterY);
  ui::constrain(*title, A::Leading, back.get(), A::Trailing, kBarInset);
  ui::constrain(*title, A::Trailing, close.get(), A::Leading, -kBarInset);

  auto progress = b.outlet(&C::progressView, ui::ProgressView::make());
  progress->progressTintColor = kProgressColor;
  progress->trackTintColor = ui::Color::clear();
  progress->setHidden(true);
  root->addSubview(progress);
  ui::constrain(*progress, A::Top, close.get(), A::Bottom, 4);
  ui::constrain(*progress, A::Leading, root.get(), A::Leading, 0);
  ui::constrain(*progress, A::Trailing, root.get(), A::Trailing, 0);
  ui::constrain(*progress, A::Height, 2);

  auto page = b.outlet(&C::webView, CustomWebView::make());
  root->addSubview(page);
  ui::constrain(*page, A::Top, progress.get(), A::Bottom, 0);
  b.outlet(&C::webViewLeading, ui::constrain(*page, A::Leading, root.get(), A::Leading, 0));
  ui::constrain(*page, A::Trailing, root.get(), A::Trailing, 0);
  ui::constrain(*page, A::Bottom, root.get(), A::Bottom, 0);
  return root;
}

}  // namespace user_center_more_layout

void registerUserCenterMoreScreen() {
  SdkScreens::shared().registerScreen(
      screen_name::kWebPage, user_center_more_layout::buildInterface,
      [](const ScreenRequest& request) {
        auto screen = std::make_shared<UserCenterMoreViewController>();
        screen->moreInfo = request.text;
        screen->type = request.type;
        screen->handleEvent = request.handleEvent;
        return screen;
      });
}

}  // namespace sdk
