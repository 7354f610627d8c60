// BtnTablCell: a table cell holding one themed button (the exit-button
// colours of the theme with the disabled primary border). The button takes
// no touches: the row's selection acts for it. Main thread only.
#pragma once

#include <string>

#include "platform/ui/views/button.h"
#include "platform/ui/views/table_view_cell.h"

namespace sdk {

class BtnTablCell : public platform::ui::TableViewCell {
 public:
  explicit BtnTablCell(std::string reuseIdentifier);
  static platform::ui::Ref<BtnTablCell> make(std::string reuseIdentifier);
  std::string className() const override { return "BtnTablCell"; }

  // Applies the theme to the button (called once the cell is built).
  void awakeFromNib();
  platform::ui::Button* titleBtn() const { return titleBtn_.lock().get(); }

 private:
  platform::ui::Weak<platform::ui::Button> titleBtn_;
};

}  // namespace sdk
