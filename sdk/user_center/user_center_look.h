// The look both user centres (guest and registered) share: their colours,
// the outlet helpers their controllers fill portrait and landscape with,
// the label and side-pinning helpers their interfaces are built from, and
// the branding line, and the no-network view's contents (message, second line, "Try Again"), which
// the two screens lay out alike under the same outlet names.
#pragma once

#include <utility>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"
#include "sdk/ui/screen_kit.h"

namespace sdk::user_center {

inline const platform::ui::Color kCenterBackground = platform::ui::Color::rgb255(10, 11, 15);
inline const platform::ui::Color kCenterCard = platform::ui::Color::rgb255(28, 30, 38);
inline const platform::ui::Color kCenterText = platform::ui::Color::rgb255(249, 249, 249);
inline const platform::ui::Color kCenterBody = platform::ui::Color::rgb255(194, 194, 194);
inline const platform::ui::Color kCenterGrey = platform::ui::Color::rgb255(117, 117, 117);
inline const platform::ui::Color kCenterLink = platform::ui::Color::rgb255(80, 153, 252);

// Applies `apply` to each of a portrait and a landscape outlet that is
// loaded (the landscape one first).
template <class T, class F>
void both(const platform::ui::Outlet<T>& portrait, const platform::ui::Outlet<T>& landscape,
          F&& apply) {
  platform::ui::TwinForm::both(landscape, portrait, std::forward<F>(apply));
}
// Hides or shows a loaded view; sets a loaded constraint's constant.
inline void setHidden(const platform::ui::Outlet<platform::ui::View>& view, bool hidden) {
  if (view) view->setHidden(hidden);
}
inline void setConstant(const platform::ui::Outlet<platform::ui::LayoutConstraint>& constraint,
                        double value) {
  if (constraint) constraint->setConstant(value);
}

// The "Try Again" button's look (bold 15, white on the link colour).
platform::ui::Ref<platform::ui::Button> makeRetryButton();

// The branding sentence (14, grey) with the first occurrence of the site
// name in the link colour; a translation without the site name shows plain.
platform::ui::AttributedString brandingLine();

// Fills `view` with the no-network contents of screen class `C`: the message
// (`noNetTopLabel`) 50 above the centre, the second line (`noNetSubLabel`)
// under it and the retry button (`refreshBtn`, "actionOnRefreshBtn:") under
// that; the landscape tree takes the `landscape...` outlets.
template <class C>
void buildNoNetContents(platform::ui::ScreenBuilder& b, platform::ui::View& view,
                        const platform::ui::TreeVariant& t) {
  namespace ui = platform::ui;
  using A = ui::LayoutAttribute;
  auto top = b.outlet(t.pick(&C::landscapeNoNetTopLabel, &C::noNetTopLabel),
                      makeLabel(16, kCenterText, 2, true));
  top->setTextAlignment(ui::TextAlignment::Center);
  view.addSubview(top);
  ui::constrain(*top, A::CenterY, &view, A::CenterY, -50);
  pinSides(*top, view, 32);

  auto sub = b.outlet(t.pick(&C::landscapeNoNetSubLabel, &C::noNetSubLabel),
                      makeLabel(14, kCenterBody, 2));
  sub->setTextAlignment(ui::TextAlignment::Center);
  view.addSubview(sub);
  ui::constrain(*sub, A::Top, top.get(), A::Bottom, 8);
  pinSides(*sub, view, 32);

  auto retry = b.outlet(t.pick(&C::landscapeRefreshBtn, &C::refreshBtn), makeRetryButton());
  b.action(*retry, "actionOnRefreshBtn:", &C::actionOnRefreshBtn);
  view.addSubview(retry);
  ui::constrain(*retry, A::Top, sub.get(), A::Bottom, 24);
  ui::constrain(*retry, A::CenterX, &view, A::CenterX);
  ui::constrain(*retry, A::Width, 180);
  ui::constrain(*retry, A::Height, 40);
}

}  // namespace sdk::user_center
