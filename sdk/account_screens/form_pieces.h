// The pieces the code-built account forms are made of: the palette, labels
// and text buttons, the field boxes with their text fields and eye buttons,
// the error lines, the logo and the back / close buttons. The templates take
// the screen's outlets and actions, so one builder serves every screen that
// names them alike. Main thread only.
#pragma once

#include <optional>
#include <utility>

#include "platform/ui/graphics/color.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/view.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/ui/screen_kit.h"

namespace sdk::account {

namespace ui = platform::ui;

// --- palette ----------------------------------------------------------------------

inline const ui::Color kFormBackground = ui::Color::rgb255(18, 20, 26);
inline const ui::Color kFormBoxBackground = ui::Color::rgb255(28, 30, 38);
inline const ui::Color kFieldBoxBackground = ui::Color::rgb255(39, 39, 39);
inline const ui::Color kBodyColor = ui::Color::rgb255(194, 194, 194);
inline const ui::Color kLinkColor = ui::Color::rgb255(80, 153, 252);

// --- plain pieces -------------------------------------------------------------------

ui::Ref<ui::Button> makeTextButton(double size, ui::Color color);
// The back arrow at the top left.
ui::Ref<ui::Button> makeBackButton();
// The maker's logo ("velmora_logo"), aspect fit.
ui::Ref<ui::ImageView> makeLogo();
// A submit button's look: bold 16, rounded; `bordered` adds the 1-point
// border.
void styleSubmitButton(ui::Button& button, bool bordered);
// The dark rounded box a text field sits in.
void styleFieldBox(ui::View& box);
// A form text field's look; a password field hides its text.
void styleFormField(ui::TextField& field, bool password);
// The field fills its box, leaving room at the end for the clear button
// (and the eye button of a password field).
void placeFieldInBox(ui::TextField& field, ui::View& box, bool password);
// The eye button's images and first state (selected: text hidden).
void styleEyeButton(ui::Button& eye);
// The eye button at the end of its box.
void placeEyeButton(ui::Button& eye, ui::View& box);
// An error row of `parent` under `below`: the red icon at `inset` from the
// left, closed until an error shows (its top and height constraints are the
// screens' outlets), and the label beside it up to `inset` from the right,
// `lines` lines at most (0: any). The label's text is left-aligned in every
// language, so that it stays beside the icon.
struct ErrorRow {
  ui::Ref<ui::ImageView> icon;
  ui::Ref<ui::Label> label;
  ui::Ref<ui::LayoutConstraint> iconTop;
  ui::Ref<ui::LayoutConstraint> iconHeight;
};
ErrorRow addErrorRow(ui::View& parent, ui::View& below, double inset, int lines);

// --- pieces bound to a screen's outlets and actions -----------------------------------

// A text field inside `box`: delegate and change action go to the screen.
template <class C>
ui::Ref<ui::TextField> addFormField(ui::ScreenBuilder& b, ui::View& box,
                                    ui::Outlet<ui::TextField> C::*member, bool password) {
  auto field = b.outlet(member, ui::TextField::make());
  styleFormField(*field, password);
  b.delegateToOwner(*field);
  b.action(*field, "actionOnTextFieldChanged:", &C::actionOnTextFieldChanged,
           ui::ControlEvent::EditingChanged);
  box.addSubview(field);
  placeFieldInBox(*field, box, password);
  return field;
}

// A field box in `parent`, `height` high; with an `inset` its sides are
// pinned first.
template <class C>
ui::Ref<ui::View> addFieldBox(ui::ScreenBuilder& b, ui::View& parent,
                              ui::Outlet<ui::View> C::*member, double height,
                              std::optional<double> inset) {
  auto box = b.outlet(member, ui::View::make());
  styleFieldBox(*box);
  parent.addSubview(box);
  if (inset) pinSides(*box, parent, *inset);
  ui::constrain(*box, ui::LayoutAttribute::Height, height);
  return box;
}

// The eye button of the tree `t`, whose outlets are `landscape` and
// `portrait`.
template <class C>
ui::Ref<ui::Button> addEyeButton(ui::ScreenBuilder& b, ui::View& box, const ui::TreeVariant& t,
                                 ui::Outlet<ui::Button> C::*landscape,
                                 ui::Outlet<ui::Button> C::*portrait) {
  auto eye = b.outlet(t.pick(landscape, portrait), ui::Button::make());
  styleEyeButton(*eye);
  if (t.landscape) {
    b.action(*eye, "actionOnShowPasswordBtn:", &C::actionOnShowPasswordBtn);
  } else {
    b.action(*eye, "actionOnPortraitShowPasswordBtn:", &C::actionOnPortraitShowPasswordBtn);
  }
  box.addSubview(eye);
  placeEyeButton(*eye, box);
  return eye;
}

template <class C>
struct ErrorLineOutlets {
  ui::Outlet<ui::Label> C::*label;
  ui::Outlet<ui::LayoutConstraint> C::*top;
  ui::Outlet<ui::LayoutConstraint> C::*height;
};

// An error line under `below` (addErrorRow, two lines at most) with its
// outlets. Returns the icon, which the next row hangs from.
template <class C>
ui::Ref<ui::View> addErrorLine(ui::ScreenBuilder& b, ui::View& parent, ui::View& below,
                               const ErrorLineOutlets<C>& line, double inset) {
  ErrorRow row = addErrorRow(parent, below, inset, 2);
  b.outlet(line.top, std::move(row.iconTop));
  b.outlet(line.height, std::move(row.iconHeight));
  b.outlet(line.label, std::move(row.label));
  return row.icon;
}

// The landscape tree in the scroll view `mainView`, the portrait one filling
// `portraitMainView`, both on the form background.
template <class C>
ui::Ref<ui::View> buildScrollOrPortraitRoot(ui::ScreenBuilder& b, const ui::TreeVariant& t,
                                            void (*landscape)(ui::ScreenBuilder&, ui::View&),
                                            void (*portrait)(ui::ScreenBuilder&, ui::View&)) {
  if (t.landscape) {
    auto scroll = b.outlet(&C::mainView, ui::ScrollView::make(b.bounds()));
    scroll->setBackgroundColor(kFormBackground);
    landscape(b, *scroll);
    return scroll;
  }
  auto root = b.outlet(&C::portraitMainView, ui::View::make(b.bounds()));
  root->setBackgroundColor(kFormBackground);
  portrait(b, *root);
  return root;
}

// The landscape form's box in the middle of `root`, `width` wide; its
// height constraint is the outlet `backViewHeight`.
template <class C>
ui::Ref<ui::View> addLandscapeBox(ui::ScreenBuilder& b, ui::View& root, double width,
                                  double height) {
  using A = ui::LayoutAttribute;
  auto box = ui::View::make();
  box->setBackgroundColor(kFormBoxBackground);
  box->layer().cornerRadius = 8;
  root.addSubview(box);
  ui::constrain(*box, A::CenterX, &root, A::CenterX);
  ui::constrain(*box, A::CenterY, &root, A::CenterY);
  ui::constrain(*box, A::Width, width);
  b.outlet(&C::backViewHeight, ui::constrain(*box, A::Height, height));
  return box;
}

// The back and close buttons over both trees.
template <class C>
void addBackAndCloseButtons(ui::ScreenBuilder& b, ui::View& container) {
  auto back = b.outlet(&C::backBtn, makeBackButton());
  b.action(*back, "actionOnBackBtn:", &C::actionOnBackBtn);
  container.addSubview(back);
  auto close = b.outlet(&C::closeBtn, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
  container.addSubview(close);
}

}  // namespace sdk::account
