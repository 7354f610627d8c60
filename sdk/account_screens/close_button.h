// The close button the account screens place at the top right corner: a
// 44-point square with the "icon_close" image that keeps to the corner when
// the screen rotates. The screen binds it to its outlet and action.
#pragma once

#include "platform/ui/graphics/geometry.h"
#include "platform/ui/views/button.h"

namespace sdk {

platform::ui::Ref<platform::ui::Button> makeCloseButton(platform::ui::Rect screenBounds);

}  // namespace sdk
