/*
 * TableView loads every row's cell at once in reloadData, stacks the cells at rowHeight in
 * placeCells and sets the content size to match. A tap recogniser installed by the constructor
 * maps the touch to a row and forwards it to the delegate. Cells from the previous reload sit in a
 * reuse pool only while the data source builds the new rows.
 */
#include "platform/ui/views/table_view.h"

#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/window.h"

namespace platform::ui {

TableView::TableView(Rect frame, TableViewStyle /*style*/) : ScrollView(frame) {
  addGestureRecognizer(std::make_shared<TapGestureRecognizer>(nullptr, [](GestureRecognizer& g) {
    auto* table = dynamic_cast<TableView*>(g.view());
    if (!table) return;
    if (auto path = table->indexPathForRowAtPoint(g.locationInView(table))) {
      table->selectRowAt(*path);
    }
  }));
}

Ref<TableView> TableView::make(Rect frame, TableViewStyle style) {
  return std::make_shared<TableView>(frame, style);
}

void TableView::setRowHeight(double height) {
  rowHeight_ = height;
  placeCells();
}

void TableView::reloadData() {
  loaded_ = true;
  for (auto& cell : cells_) {
    cell->removeFromSuperview();
    // Old cells go into the pool only for this reload, so the data source's dequeue calls can take
    // them back.
    reusable_.emplace(cell->reuseIdentifier(), cell);
  }
  cells_.clear();
  auto source = dataSource_.lock();
  if (!source) return;
  const int rows = source->tableView(*this, 0);
  for (int row = 0; row < rows; ++row) {
    Ref<TableViewCell> cell = source->tableView(*this, IndexPath{0, row});
    if (!cell) cell = TableViewCell::make(TableViewCellStyle::Default, "");
    cells_.push_back(cell);
    addSubview(cell);
  }
  // Cells not dequeued during the reload are dropped here.
  reusable_.clear();
  placeCells();
}

Ref<TableViewCell> TableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
  auto it = reusable_.find(identifier);
  if (it == reusable_.end()) return nullptr;
  Ref<TableViewCell> cell = it->second;
  reusable_.erase(it);
  cell->prepareForReuse();
  return cell;
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath indexPath) const {
  if (indexPath.section != 0 || indexPath.row < 0 ||
      indexPath.row >= static_cast<int>(cells_.size())) {
    return nullptr;
  }
  return cells_[static_cast<std::size_t>(indexPath.row)].get();
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const {
  if (rowHeight_ <= 0 || point.y < 0) return std::nullopt;
  // Truncation picks the row: with row height 44, y 100 gives row 2; rows past the last cell give
  // no index path.
  const int row = static_cast<int>(point.y / rowHeight_);
  if (row >= static_cast<int>(cells_.size())) return std::nullopt;
  return IndexPath{0, row};
}

void TableView::selectRowAt(IndexPath indexPath) {
  // Keeps the table alive while the delegate runs, in case the delegate releases it.
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  if (auto d = delegate_.lock()) d->didSelectRowAtIndexPath(*this, indexPath);
}

void TableView::didMoveToWindow() {
  // Loads only on the first arrival in a window; later moves keep the rows until reloadData is
  // called.
  if (window() && !loaded_) reloadData();
}

void TableView::didChangeSize(Size /*oldSize*/) {
  placeCells();
}

void TableView::placeCells() {
  const double width = bounds().width();
  for (std::size_t row = 0; row < cells_.size(); ++row) {
    cells_[row]->setFrame({0, rowHeight_ * static_cast<double>(row), width, rowHeight_});
  }
  setContentSize({width, rowHeight_ * static_cast<double>(cells_.size())});
}

}  // namespace platform::ui
