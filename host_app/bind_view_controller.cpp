/*
 * Builds the binding screen: a translucent backdrop, a centred one-row table and a close button,
 * with the screen itself as the table's data source and delegate. reloadData reads HostFacade's
 * bind info and rebuilds bindStatusArr_ as the single Email entry of kind "1". Selecting that row
 * binds or unbinds that kind through HostFacade and closes the screen without reloading.
 */
#include "host_app/bind_view_controller.h"

#include <utility>

#include "host_app/host_facade.h"
#include "platform/foundation/log.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/table_view_cell.h"

namespace host {
namespace {

namespace ui = platform::ui;

constexpr double kCloseSide = 44;
constexpr double kRowHeight = 50;
constexpr double kTableWidth = 280;

// A missing key counts as unbound; a present one is read through boolValue.
bool flag(const platform::Dictionary& info, const char* key) {
  const platform::Value* value = info.get(key);
  return value != nullptr && value->boolValue();
}

}  // namespace

void BindViewController::viewDidLoad() {
  // Black (white level 0) at 40 % opacity, over whatever is presented beneath.
  view().setBackgroundColor(ui::Color::white(0, 0.4));
  const ui::Rect bounds = view().bounds();
  // Centred in the view's bounds. On 375x667, for example, x = (375 - 280) / 2 = 47.5 and y = (667
  // - 50) / 2 = 308.5. The four flexible margins keep it centred when the view resizes.
  auto table = ui::TableView::make({(bounds.width() - kTableWidth) / 2,
                                    (bounds.height() - kRowHeight) / 2, kTableWidth, kRowHeight});
  table->setOutletName("tableView");
  table->setRowHeight(kRowHeight);
  table->setBackgroundColor(ui::Color::whiteColor());
  table->setAutoresizingMask(
      ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin |
      ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
  auto self = std::dynamic_pointer_cast<BindViewController>(ui::refOf(this));
  table->setDataSource(self);
  table->setDelegate(self);
  view().addSubview(table);
  tableView_ = table;

  // Sits 16 points in from the right edge; the flexible left margin keeps it there on resize.
  auto close = ui::Button::make({bounds.width() - kCloseSide - 16, 40, kCloseSide, kCloseSide});
  close->setOutletName("closeBtn");
  close->setTitle(std::string("X"), ui::ControlState::Normal);
  close->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  close->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin);
  std::weak_ptr<BindViewController> weak = self;
  close->addTarget(
      self,
      [weak](ui::Control&) {
        if (auto screen = weak.lock()) screen->actionOnCloseBtn();
      },
      ui::ControlEvent::TouchUpInside, "actionOnCloseBtn:");
  // The same close action is also registered by name.
  addBoundAction("actionOnCloseBtn:", [weak](ui::Object*) {
    if (auto screen = weak.lock()) screen->actionOnCloseBtn();
  });
  view().addSubview(close);

  bindStatusArr_.clear();
  reloadData();
}

void BindViewController::reloadData() {
  const platform::Dictionary info = HostFacade::shared().getUserBindInfo();
  // The Facebook state is only logged; it never becomes a row.
  platform::logLine(flag(info, "USERCENTER_TYPE_FB") ? "绑定了Facebook" : "未绑定FaceBook");
  bindStatusArr_.clear();
  // The key is looked up exactly as spelled here; it must match the bind-info dictionary's key to
  // read as bound.
  bindStatusArr_.push_back({"1", flag(info, "USERCENTER_TYPE_EMAIl"), "Email"});
  if (auto table = tableView_.lock()) table->reloadData();
}

void BindViewController::actionOnCloseBtn() {
  dismissViewControllerAnimated(true);
}

// The section is ignored; the count is the entry count, which is 1 after reloadData.
int BindViewController::tableView(ui::TableView&, int) {
  return static_cast<int>(bindStatusArr_.size());
}

ui::Ref<ui::TableViewCell> BindViewController::tableView(ui::TableView& tableView,
                                                         ui::IndexPath indexPath) {
  auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
  if (!cell) cell = ui::TableViewCell::make(ui::TableViewCellStyle::Default, kCellIdentifier);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->textLabel().setTextAlignment(ui::TextAlignment::Center);
  // at() throws for a row outside bindStatusArr_.
  const Entry& entry = bindStatusArr_.at(static_cast<std::size_t>(indexPath.row));
  // Gives "BindEmail" or "unBindEmail".
  cell->textLabel().setText((entry.bound ? "unBind" : "Bind") + entry.name);
  return cell;
}

void BindViewController::didSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) {
  const Entry entry = bindStatusArr_.at(static_cast<std::size_t>(indexPath.row));
  // stoll turns "1" into 1; a kind that is not numeric would throw.
  const long long kind = std::stoll(entry.kind);
  if (entry.bound) {
    HostFacade::shared().unbindAccount(kind);
  } else {
    HostFacade::shared().bindAccountType(kind);
  }
  // Closes the screen at once, without waiting for the bind or unbind outcome.
  dismissViewControllerAnimated(true);
}

}  // namespace host
