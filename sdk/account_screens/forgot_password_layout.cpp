/*
 * Runtime helpers the forgot-password screens share. ErrorLine opens or closes an error line
 * through outlets that may still be unbound, and markField colours a field's box and text for an
 * error or back to normal.
 */
#include "sdk/account_screens/forgot_password_layout.h"

#include "platform/ui/text/attributed_string.h"

namespace sdk::account::forgot {

void ErrorLine::show(const std::string& text) const {
  // Each outlet is checked, so a line whose views are not yet bound is skipped piece by piece.
  if (*iconTop) (*iconTop)->setConstant(8);
  if (*iconHeight) (*iconHeight)->setConstant(12);
  if (*label) (*label)->setText(text);
}

void ErrorLine::close() const {
  if (*iconTop) (*iconTop)->setConstant(0);
  if (*iconHeight) (*iconHeight)->setConstant(0);
  if (*label) (*label)->setText("");
}

void markField(ui::View* box, ui::TextField* field, bool error) {
  if (box) {
    box->layer().borderColor = error ? account::kErrorColor : ui::Color::clear();
    // Only an error sets the border width; clearing leaves the width as it is and relies on the
    // clear colour.
    if (error) box->layer().borderWidth = 1;
  }
  if (field) field->setTextColor(error ? account::kErrorColor : account::kFieldTextColor);
}

ui::AttributedString greyPlaceholder(const std::string& text) {
  ui::TextAttributes grey;
  grey.foregroundColor = account::kGreyColor;
  return ui::AttributedString(text, grey);
}

}  // namespace sdk::account::forgot
