#include "sdk/user_center/user_center_look.h"

#include <string>

#include "platform/foundation/value.h"
#include "sdk/core/config/sdk_resources.h"
#include "sdk/ui/localized_language.h"

namespace sdk::user_center {

namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace {

constexpr const char* kBrandingSentence = "Visit www.velmora.com for more games and rewards!";
constexpr const char* kSiteName = "www.velmora.com";

std::string tr(const char* key) {
  return LocalizedLanguage::langagelocalSr(key);
}

}  // namespace

ui::Ref<ui::Label> makeLabel(double size, ui::Color color, int lines, bool bold) {
  auto label = ui::Label::make();
  label->setFont(bold ? ui::Font::boldSystemFontOfSize(size) : ui::Font::systemFontOfSize(size));
  label->setTextColor(color);
  label->setNumberOfLines(lines);
  return label;
}

void pinSides(ui::View& item, ui::View& to, double inset) {
  ui::constrain(item, A::Leading, &to, A::Leading, inset);
  ui::constrain(item, A::Trailing, &to, A::Trailing, -inset);
}

ui::Ref<ui::Button> makeRetryButton() {
  auto retry = ui::Button::make();
  retry->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  retry->setTitleColor(kCenterText, ui::ControlState::Normal);
  retry->setBackgroundColor(kCenterLink);
  retry->layer().cornerRadius = 4;
  return retry;
}

bool brandingHidden() {
  const platform::Dictionary style = readStyleList();
  const platform::Value* hide = style.get("isBrandingHide");
  return hide != nullptr && hide->boolValue();
}

ui::AttributedString brandingLine() {
  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = kCenterGrey;
  ui::AttributedString line(tr(kBrandingSentence), base);
  const std::string site = tr(kSiteName);
  const ui::Range16 range = line.rangeOfString(site);
  if (!site.empty() && range.location != ui::Range16::npos) {
    ui::TextAttributes link;
    link.foregroundColor = kCenterLink;
    line.addAttributes(link, range);
  }
  return line;
}

}  // namespace sdk::user_center
