/*
 * Builds the close button at the top right corner: a 44-point square, 12 points in from the right
 * and 28 from the top, whose flexible left and bottom margins keep it in that corner.
 */
#include "sdk/account_screens/close_button.h"

#include "sdk/ui/orvel_image.h"

namespace sdk {

platform::ui::Ref<platform::ui::Button> makeCloseButton(platform::ui::Rect screenBounds) {
  namespace ui = platform::ui;
  constexpr double kSize = 44;
  auto close = ui::Button::make({screenBounds.width() - kSize - 12, 28, kSize, kSize});
  close->setImage(orvelImgWithNamed("icon_close"), ui::ControlState::Normal);
  close->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin |
                             ui::Autoresizing::FlexibleBottomMargin);
  return close;
}

}  // namespace sdk
