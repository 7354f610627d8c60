/*
 * Builds and styles the individual views of the code-built account forms. The make functions
 * return new views, the style functions only set looks, and the place functions add constraints. A
 * field box is therefore styled first, then its field and eye button are added as subviews, and
 * only then are they placed against it. addErrorRow does all three steps for an error line and
 * hands back its collapsed constraints.
 */
#include "sdk/account_screens/form_pieces.h"

#include "platform/ui/text/font.h"
#include "sdk/ui/orvel_image.h"

namespace sdk::account {

namespace {
using A = ui::LayoutAttribute;
}  // namespace

ui::Ref<ui::Button> makeTextButton(double size, ui::Color color) {
  auto button = ui::Button::make();
  button->titleLabel().setFont(ui::Font::systemFontOfSize(size));
  button->setTitleColor(color, ui::ControlState::Normal);
  return button;
}

ui::Ref<ui::Button> makeBackButton() {
  // A 44-point square at 12, 28; the flexible right and bottom margins keep it at the top left
  // when the parent resizes.
  auto back = ui::Button::make({12, 28, 44, 44});
  back->setImage(orvelImgWithNamed("icon_back"), ui::ControlState::Normal);
  back->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin |
                            ui::Autoresizing::FlexibleBottomMargin);
  return back;
}

ui::Ref<ui::ImageView> makeLogo() {
  auto logo = ui::ImageView::make();
  logo->setImage(orvelImgWithNamed("velmora_logo"));
  logo->setContentMode(ui::ContentMode::ScaleAspectFit);
  return logo;
}

void styleSubmitButton(ui::Button& button, bool bordered) {
  button.titleLabel().setFont(ui::Font::boldSystemFontOfSize(16));
  button.layer().cornerRadius = 4;
  if (bordered) button.layer().borderWidth = 1;
}

void styleFieldBox(ui::View& box) {
  box.setBackgroundColor(kFieldBoxBackground);
  box.layer().cornerRadius = 4;
  box.layer().borderWidth = 1;
  // The border is laid out 1 point wide but drawn clear.
  box.layer().borderColor = ui::Color::clear();
}

void styleFormField(ui::TextField& field, bool password) {
  field.setFont(ui::Font::systemFontOfSize(14));
  field.setTextColor(kFieldTextColor);
  field.setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
  field.clearButton().setImage(orvelImgWithNamed("Iconlogindelete"), ui::ControlState::Normal);
  field.setSecureTextEntry(password);
}

void placeFieldInBox(ui::TextField& field, ui::View& box, bool password) {
  ui::constrain(field, A::Leading, &box, A::Leading, 12);
  // The eye button ends 4 points in and is 36 wide, covering the last 40 points, so -44 leaves a
  // 4-point gap before it; other fields keep 8 at the end.
  ui::constrain(field, A::Trailing, &box, A::Trailing, password ? -44 : -8);
  ui::constrain(field, A::Top, &box, A::Top, 0);
  ui::constrain(field, A::Bottom, &box, A::Bottom, 0);
}

void styleEyeButton(ui::Button& eye) {
  eye.setImage(orvelImgWithNamed("icon_eye_open"), ui::ControlState::Normal);
  eye.setImage(orvelImgWithNamed("icon_eye_closed"), ui::ControlState::Selected);
  // Starting selected shows the closed-eye image, matching the hidden text that styleFormField
  // sets on a password field.
  eye.setSelected(true);
}

void placeEyeButton(ui::Button& eye, ui::View& box) {
  ui::constrain(eye, A::Trailing, &box, A::Trailing, -4);
  ui::constrain(eye, A::CenterY, &box, A::CenterY);
  ui::constrain(eye, A::Width, 36);
  ui::constrain(eye, A::Height, 36);
}

ErrorRow addErrorRow(ui::View& parent, ui::View& below, double inset, int lines) {
  auto icon = ui::ImageView::make();
  icon->setImage(orvelImgWithNamed("icon_error"));
  icon->setContentMode(ui::ContentMode::ScaleAspectFit);
  parent.addSubview(icon);
  auto iconTop = ui::constrain(*icon, A::Top, &below, A::Bottom, 0);
  // A zero height and a zero top gap keep the row closed; the two constraints are returned so a
  // screen can open it.
  auto iconHeight = ui::constrain(*icon, A::Height, 0);
  ui::constrain(*icon, A::Width, 12);
  ui::constrain(*icon, A::Leading, &parent, A::Leading, inset);

  auto label = makeLabel(11, kErrorColor, lines);
  // The icon stands at the left in every language: a right-to-left text
  // aligned to its own start would stand at the far end of the line.
  label->setTextAlignment(ui::TextAlignment::Left);
  parent.addSubview(label);
  // The label's top sits one point above the icon's top.
  ui::constrain(*label, A::Top, icon.get(), A::Top, -1);
  ui::constrain(*label, A::Leading, icon.get(), A::Trailing, 6);
  ui::constrain(*label, A::Trailing, &parent, A::Trailing, -inset);
  return {std::move(icon), std::move(label), std::move(iconTop), std::move(iconHeight)};
}

}  // namespace sdk::account
