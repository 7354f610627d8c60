// Table cells: a text label (and a detail label in the value-1 style) over
// the cell's width. Main thread only.
#pragma once

#include <string>

#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace platform::ui {

enum class TableViewCellStyle { Default = 0, Value1 = 1, Value2 = 2, Subtitle = 3 };
enum class TableViewCellSelectionStyle { None = 0, Blue = 1, Gray = 2, Default = 3 };

class TableViewCell : public View {
 public:
  // initWithStyle:reuseIdentifier:
  TableViewCell(TableViewCellStyle style, std::string reuseIdentifier);
  static Ref<TableViewCell> make(TableViewCellStyle style, std::string reuseIdentifier);

  TableViewCellStyle style() const { return style_; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  Label& textLabel() { return *textLabel_; }
  // Null in the default style.
  Label* detailTextLabel() { return detailTextLabel_.get(); }
  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
  Ref<View> accessoryView;
  int accessoryType = 0;
  // Called before a dequeued cell is handed out again.
  virtual void prepareForReuse() {}

  void layoutSubviews() override;

 protected:
  void didChangeSize(Size oldSize) override;

 private:
  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  Ref<Label> textLabel_;
  Ref<Label> detailTextLabel_;
};

}  // namespace platform::ui
