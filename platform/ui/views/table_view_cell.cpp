/*
 * Builds a table cell as a 320 by 44 view with a text label and, in every style but Default, a
 * gray right-aligned detail label, then places both by hand in layoutSubviews.
 */
#include "platform/ui/views/table_view_cell.h"

namespace platform::ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      textLabel_(Label::make()) {
  setBackgroundColor(Color::whiteColor());
  textLabel_->setFont(Font::systemFontOfSize(17));
  addSubview(textLabel_);
  if (style != TableViewCellStyle::Default) {
    detailTextLabel_ = Label::make();
    detailTextLabel_->setFont(Font::systemFontOfSize(17));
    detailTextLabel_->setTextColor(Color::gray());
    detailTextLabel_->setTextAlignment(TextAlignment::Right);
    addSubview(detailTextLabel_);
  }
  // The base constructor sets the size without calling this hook, so the labels are placed here
  // once, before the cell is first used.
  didChangeSize({});
}

Ref<TableViewCell> TableViewCell::make(TableViewCellStyle style, std::string reuseIdentifier) {
  return std::make_shared<TableViewCell>(style, std::move(reuseIdentifier));
}

void TableViewCell::didChangeSize(Size /*oldSize*/) {
  layoutSubviews();
}

void TableViewCell::layoutSubviews() {
  const Rect b = bounds();
  if (detailTextLabel_) {
    // With a detail label the width is split in half, with 15-point outer margins: at 320 wide the
    // text spans 15 to 160 and the detail 160 to 305.
    textLabel_->setFrame({15, 0, b.width() / 2 - 15, b.height()});
    detailTextLabel_->setFrame({b.width() / 2, 0, b.width() / 2 - 15, b.height()});
  } else {
    textLabel_->setFrame({15, 0, b.width() - 30, b.height()});
  }
}

}  // namespace platform::ui
