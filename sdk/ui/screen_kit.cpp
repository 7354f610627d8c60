/*
 * Implements the shared screen helpers: translation through LocalizedLanguage, label building, the
 * shrink-to-fit bold title, side pins, the branding flag from the style list and the notch tests.
 * Each notch test is a pure function of the sides and the idiom, and the no-argument forms feed it
 * the main screen's bounds and the device idiom.
 */
#include "sdk/ui/screen_kit.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/value.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/ui/localized_language.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using Attribute = ui::LayoutAttribute;

bool currentDeviceIsPhone() {
  return ui::Device::currentDevice().userInterfaceIdiom() == platform::UserInterfaceIdiom::Phone;
}

}  // namespace

std::string tr(std::string_view key) {
  return LocalizedLanguage::langagelocalSr(key);
}

ui::Ref<ui::Label> makeLabel(double size, ui::Color color, int lines, bool bold) {
  auto label = ui::Label::make();
  label->setFont(bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size));
  label->setTextColor(color);
  label->setNumberOfLines(lines);
  return label;
}

void setBoldTextFittingWidth(ui::Label& label, const std::string& text, double width,
                             double largest, double smallest) {
  double size = largest;
  // Sizes step down one point at a time. The first size whose unbounded one-line width fits ends
  // the loop; otherwise the loop ends at or below `smallest`, and that size is used unmeasured.
  // Example: largest 18, smallest 14, width 200, where the text measures wider than 200 at 18 and
  // 17 but fits at 16: the label gets bold 16.
  for (; size > smallest; size -= 1) {
    ui::TextAttributes attributes;
    attributes.font = ui::Font::boldSystemFontOfSize(size);
    const ui::Rect measured =
        ui::boundingRectWithSize(text, {ui::kUnboundedWidth, ui::kUnboundedWidth},
                                 ui::TextDrawingOptions::UsesLineFragmentOrigin, attributes);
    if (measured.width() <= width) break;
  }
  label.setFont(ui::Font::boldSystemFontOfSize(size));
  label.setText(text);
}

void pinSides(ui::View& item, ui::View& to, double inset) {
  ui::constrain(item, Attribute::Leading, &to, Attribute::Leading, inset);
  // Trailing takes -inset, so a positive inset moves the item inward from both edges.
  ui::constrain(item, Attribute::Trailing, &to, Attribute::Trailing, -inset);
}

bool brandingHidden() {
  const std::shared_ptr<const platform::Dictionary> style = styleList();
  const platform::Value* hide = style->get("isBrandingHide");
  return hide != nullptr && hide->boolValue();
}

bool hasNotchRatio(double side, double otherSide) {
  // The negated test also rejects NaN and avoids dividing by zero.
  if (!(otherSide > 0)) return false;
  // The result is truncated, not rounded: 812 by 375 gives 216.53, which becomes 216.
  return std::trunc(side / otherSide * 100) == kNotchRatio;
}

bool isNotchPhone(double width, double height, bool phone) {
  return phone && hasNotchRatio(std::max(width, height), std::min(width, height));
}

bool isUprightNotchPhone(double width, double height, bool phone) {
  // Order matters here: width 812, height 375 gives 375/812 x 100 = 46, so only the upright shape
  // matches.
  return phone && hasNotchRatio(height, width);
}

bool isNotchPhone() {
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  return isNotchPhone(bounds.width(), bounds.height(), currentDeviceIsPhone());
}

bool isUprightNotchPhone() {
  const ui::Rect bounds = ui::Screen::mainScreen().bounds();
  return isUprightNotchPhone(bounds.width(), bounds.height(), currentDeviceIsPhone());
}

}  // namespace sdk
