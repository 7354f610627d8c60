/*
 * Builds the two shared parts of the user centres' look that need code: the themed retry button
 * and the branding sentence with its site name shown in the link colour. Both texts pass through
 * tr, so the colouring searches the translated sentence for the translated site name.
 */
#include "sdk/user_center/user_center_look.h"

#include <string>

#include "sdk/ui/screen_kit.h"

namespace sdk::user_center {

namespace ui = platform::ui;
using A = ui::LayoutAttribute;

namespace user_center_look {

constexpr const char* kBrandingSentence = "Visit www.velmora.com for more games and rewards!";
constexpr const char* kSiteName = "www.velmora.com";

}  // namespace user_center_look

ui::Ref<ui::Button> makeRetryButton() {
  auto retry = ui::Button::make();
  retry->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  retry->setTitleColor(kCenterText, ui::ControlState::Normal);
  retry->setBackgroundColor(kCenterLink);
  retry->layer().cornerRadius = 4;
  return retry;
}

ui::AttributedString brandingLine() {
  ui::TextAttributes base;
  base.font = ui::Font::systemFontOfSize(14);
  base.foregroundColor = kCenterGrey;
  ui::AttributedString line(tr(user_center_look::kBrandingSentence), base);
  const std::string site = tr(user_center_look::kSiteName);
  const ui::Range16 range = line.rangeOfString(site);
  // Only the first match is coloured; an empty or missing site name leaves the whole line grey.
  if (!site.empty() && range.location != ui::Range16::npos) {
    ui::TextAttributes link;
    link.foregroundColor = kCenterLink;
    line.addAttributes(link, range);
  }
  return line;
}

}  // namespace sdk::user_center
