// The pieces the two forgot-password screens are built from, in code. Both
// are one tree: a full-screen view holding a card of fixed width, centred
// horizontally and placed from the screen's middle, so the card keeps its
// place when the phone turns. Inside the card, rows follow one another from
// the top: the header (back button and title), the fields in their boxes,
// each with an error line under it, and the submit button, which also sets
// the card's height. Error lines are closed (icon height 0, empty label)
// until a screen opens them.
//
// Also here: the error line and field marking the screens share at run time.
// Main thread only.
#pragma once

#include <string>
#include <utility>

#include "platform/ui/graphics/color.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/outlet.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"
#include "sdk/account_screens/account_mechanics.h"
#include "sdk/account_screens/close_button.h"
#include "sdk/account_screens/form_pieces.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_kit.h"

namespace sdk::account::forgot {

namespace ui = platform::ui;
using A = ui::LayoutAttribute;

inline const ui::Color kBackground = ui::Color::rgb255(18, 20, 26);
inline const ui::Color kCardBackground = ui::Color::rgb255(28, 30, 38);
inline const ui::Color kBodyColor = ui::Color::rgb255(194, 194, 194);

inline constexpr double kCardWidth = 343;
inline constexpr double kInset = 16;
inline constexpr double kFieldHeight = 40;
inline constexpr double kRowGap = 12;

// --- run time ------------------------------------------------------------------

// One error line: the icon's top and height constraints and the label.
struct ErrorLine {
  ui::Outlet<ui::Label>* label;
  ui::Outlet<ui::LayoutConstraint>* iconTop;
  ui::Outlet<ui::LayoutConstraint>* iconHeight;

  // Icon open (top 8, height 12) and the text shown.
  void show(const std::string& text) const;
  // Icon closed, label empty.
  void close() const;
};

// A field and its box in error red, or back to normal (clear border, light
// text).
void markField(ui::View* box, ui::TextField* field, bool error);

// The background tap and the placeholder colour.
ui::AttributedString greyPlaceholder(const std::string& text);

// --- building ------------------------------------------------------------------

// The full-screen view bound to `member`, and the card inside it whose top
// lies `aboveCentre` points above the screen's middle.
struct FormFrame {
  ui::Ref<ui::View> root;
  ui::Ref<ui::View> card;
};
template <class C>
FormFrame buildFrame(ui::ScreenBuilder& b, ui::Outlet<ui::View> C::*member, double aboveCentre) {
  auto root = b.outlet(member, ui::View::make(b.bounds()));
  root->setBackgroundColor(kBackground);
  auto card = ui::View::make();
  card->setBackgroundColor(kCardBackground);
  card->layer().cornerRadius = 8;
  root->addSubview(card);
  ui::constrain(*card, A::CenterX, root.get(), A::CenterX);
  ui::constrain(*card, A::Width, kCardWidth);
  ui::constrain(*card, A::Top, root.get(), A::CenterY, -aboveCentre);
  return {root, card};
}

// The header row: the back button at the card's leading edge and the title
// centred over the card. Returns the title.
template <class C>
ui::Ref<ui::Label> addHeader(ui::ScreenBuilder& b, ui::View& card, ui::Outlet<ui::Label> C::*title,
                             ui::Outlet<ui::Button> C::*back, void (C::*backAction)(ui::Object*)) {
  auto label = b.outlet(title, makeLabel(18, account::kFieldTextColor, 1, true));
  label->setTextAlignment(ui::TextAlignment::Center);
  card.addSubview(label);
  ui::constrain(*label, A::Top, &card, A::Top, 4);
  ui::constrain(*label, A::Height, 44);
  pinSides(*label, card, 48);

  auto button = b.outlet(back, ui::Button::make());
  button->setImage(orvelImgWithNamed("icon_back"), ui::ControlState::Normal);
  b.action(*button, "actionOnBackBtn:", backAction);
  card.addSubview(button);
  ui::constrain(*button, A::Leading, &card, A::Leading, 4);
  ui::constrain(*button, A::CenterY, label.get(), A::CenterY);
  ui::constrain(*button, A::Width, 44);
  ui::constrain(*button, A::Height, 44);
  return label;
}

// The close button at the screen's top right corner.
template <class C>
void addCloseButton(ui::ScreenBuilder& b, ui::View& root, ui::Outlet<ui::Button> C::*member,
                    void (C::*closeAction)(ui::Object*)) {
  auto close = b.outlet(member, makeCloseButton(b.bounds()));
  b.action(*close, "actionOnCloseBtn:", closeAction);
  root.addSubview(close);
}

// A field's box: the field background, rounded, with a clear border.
template <class C>
ui::Ref<ui::View> addBox(ui::ScreenBuilder& b, ui::View& card, ui::Outlet<ui::View> C::*member) {
  auto box = b.outlet(member, ui::View::make());
  box->setBackgroundColor(account::kSubmitDisabledColor);
  box->layer().cornerRadius = 4;
  box->layer().borderWidth = 1;
  box->layer().borderColor = ui::Color::clear();
  card.addSubview(box);
  ui::constrain(*box, A::Height, kFieldHeight);
  return box;
}

// A text field filling its box up to `trailingRoom` points before the box's
// end; the owner is its delegate and hears every edit.
template <class C>
ui::Ref<ui::TextField> addField(ui::ScreenBuilder& b, ui::View& box,
                                ui::Outlet<ui::TextField> C::*member, bool secure,
                                double trailingRoom, void (C::*changed)(ui::Object*)) {
  auto field = b.outlet(member, ui::TextField::make());
  field->setFont(ui::Font::systemFontOfSize(14));
  field->setTextColor(account::kFieldTextColor);
  field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  field->clearButton().setImage(orvelImgWithNamed("Iconlogindelete"), ui::ControlState::Normal);
  field->setSecureTextEntry(secure);
  b.delegateToOwner(*field);
  b.action(*field, "actionOnTextFieldChanged:", changed, ui::ControlEvent::EditingChanged);
  box.addSubview(field);
  ui::constrain(*field, A::Leading, &box, A::Leading, 12);
  ui::constrain(*field, A::Trailing, &box, A::Trailing, -trailingRoom);
  ui::constrain(*field, A::Top, &box, A::Top, 0);
  ui::constrain(*field, A::Bottom, &box, A::Bottom, 0);
  return field;
}

// The error line under `below` (addErrorRow, as many lines as its text
// needs) with its outlets. Returns the label, whose bottom the next row
// follows.
template <class C>
ui::Ref<ui::Label> addErrorLine(ui::ScreenBuilder& b, ui::View& card, ui::View& below,
                                ui::Outlet<ui::Label> C::*label,
                                ui::Outlet<ui::LayoutConstraint> C::*iconTop,
                                ui::Outlet<ui::LayoutConstraint> C::*iconHeight) {
  account::ErrorRow row = account::addErrorRow(card, below, kInset, 0);
  b.outlet(iconTop, std::move(row.iconTop));
  b.outlet(iconHeight, std::move(row.iconHeight));
  return b.outlet(label, std::move(row.label));
}

// The submit button below `above`; the card ends 20 points under it.
template <class C>
ui::Ref<ui::Button> addSubmit(ui::ScreenBuilder& b, ui::View& card, ui::View& above, double gap,
                              ui::Outlet<ui::Button> C::*member, const char* selector,
                              void (C::*action)(ui::Object*)) {
  auto submit = b.outlet(member, ui::Button::make());
  submit->titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
  submit->layer().cornerRadius = 4;
  b.action(*submit, selector, action);
  card.addSubview(submit);
  pinSides(*submit, card, kInset);
  ui::constrain(*submit, A::Top, &above, A::Bottom, gap);
  ui::constrain(*submit, A::Height, kFieldHeight);
  ui::constrain(card, A::Bottom, submit.get(), A::Bottom, 20);
  return submit;
}

}  // namespace sdk::account::forgot
