/*
 * Builds the cell in code. make() adds one button that covers the cell's bounds and keeps only a
 * weak handle to it, since the cell's subviews own it. It then runs awakeFromNib, which takes
 * three colours from the shared theme and gives the button a one-point border.
 */
#include "sdk/ui/btn_tabl_cell.h"

#include <memory>
#include <utility>

#include "platform/ui/views/control.h"
#include "sdk/ui/localized_color.h"

namespace sdk {

BtnTablCell::BtnTablCell(std::string reuseIdentifier)
    : TableViewCell(platform::ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

platform::ui::Ref<BtnTablCell> BtnTablCell::make(std::string reuseIdentifier) {
  auto cell = std::make_shared<BtnTablCell>(std::move(reuseIdentifier));
  auto button = platform::ui::Button::make(cell->bounds());
  button->setOutletName("titleBtn");
  // Flexible width and height keep the button filling the cell as the row resizes.
  button->setAutoresizingMask(platform::ui::Autoresizing::FlexibleWidth |
                              platform::ui::Autoresizing::FlexibleHeight);
  cell->addSubview(button);
  cell->titleBtn_ = button;
  cell->awakeFromNib();
  return cell;
}

void BtnTablCell::awakeFromNib() {
  auto button = titleBtn_.lock();
  if (!button) return;
  const auto& theme = LocalizedColor::sharedInstance();
  // Touches pass through to the cell, so a tap selects the row.
  button->setUserInteractionEnabled(false);
  button->setBackgroundColor(theme.colorForKey("退出按钮背景色"));
  button->setTitleColor(theme.colorForKey("退出按钮文字颜色"), platform::ui::ControlState::Normal);
  button->layer().borderWidth = 1;
  button->layer().borderColor = theme.colorForKey("主按钮不可点击状态按钮边框色");
}

}  // namespace sdk
