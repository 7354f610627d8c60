// A one-section table: rows are cells stacked at the row height, asked from
// the data source on reloadData (and when the table first joins a window).
// A tap on a row calls the delegate's didSelectRowAtIndexPath. Cells given
// back by dequeueReusableCellWithIdentifier are the ones the last reload
// used. Main thread only; the data source and delegate are held weakly.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/table_view_cell.h"

namespace platform::ui {

class TableView;

struct IndexPath {
  int section = 0;
  int row = 0;
  bool operator==(const IndexPath&) const = default;
};

struct TableViewDataSource {
  virtual ~TableViewDataSource() = default;
  // tableView:numberOfRowsInSection:
  virtual int tableView(TableView& tableView, int numberOfRowsInSection) = 0;
  // tableView:cellForRowAtIndexPath:
  virtual Ref<TableViewCell> tableView(TableView& tableView, IndexPath cellForRowAtIndexPath) = 0;
};

struct TableViewDelegate {
  virtual ~TableViewDelegate() = default;
  // tableView:didSelectRowAtIndexPath: (named after its second part, so that
  // a class can be both data source and delegate).
  virtual void didSelectRowAtIndexPath(TableView& /*tableView*/, IndexPath /*indexPath*/) {}
};

enum class TableViewStyle { Plain = 0, Grouped = 1 };
enum class TableViewCellSeparatorStyle { None = 0, SingleLine = 1 };

class TableView : public ScrollView {
 public:
  explicit TableView(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);
  static Ref<TableView> make(Rect frame = {}, TableViewStyle style = TableViewStyle::Plain);

  Weak<TableViewDataSource> dataSource() const { return dataSource_; }
  void setDataSource(Weak<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  Weak<TableViewDelegate> delegate() const { return delegate_; }
  void setDelegate(Weak<TableViewDelegate> delegate) { delegate_ = std::move(delegate); }
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;

  void reloadData();
  Ref<TableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
  int numberOfRows() const { return static_cast<int>(cells_.size()); }
  // The cell shown for a row (null when out of range).
  TableViewCell* cellForRowAtIndexPath(IndexPath indexPath) const;
  // The row under a point in the table's coordinates.
  std::optional<IndexPath> indexPathForRowAtPoint(Point point) const;
  // What a tap on a row does.
  void selectRowAt(IndexPath indexPath);
  void deselectRowAtIndexPath(IndexPath /*indexPath*/, bool /*animated*/) {}

 protected:
  void didMoveToWindow() override;
  void didChangeSize(Size oldSize) override;

 private:
  void placeCells();

  Weak<TableViewDataSource> dataSource_;
  Weak<TableViewDelegate> delegate_;
  double rowHeight_ = 44;
  bool loaded_ = false;
  std::vector<Ref<TableViewCell>> cells_;
  std::multimap<std::string, Ref<TableViewCell>> reusable_;
};

}  // namespace platform::ui
