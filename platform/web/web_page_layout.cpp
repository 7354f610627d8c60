/*
 * Computes the placeholder page's frames from the view size and finds the row under a point.
 */
#include "platform/web/web_page_layout.h"

#include <algorithm>

namespace platform::web {

WebPageLayout WebPageLayout::make(ui::Size size, const WebPage& page) {
  WebPageLayout layout;
  // Clamped at zero, so a view narrower than twice the padding (32 points) gets zero-width title
  // and address frames rather than negative ones.
  const double width = std::max(0.0, size.width - 2 * kPadding);
  layout.titleFrame = {kPadding, kTitleTop, width, kTitleHeight};
  // The frames are chained: the address top is 14 + 24 + 4 = 42, and the separator is 42 + 16 + 12
  // = 70, just above the first row at 76.
  layout.addressFrame = {kPadding, layout.titleFrame.maxY() + 4, width, kAddressHeight};
  layout.separatorY = layout.addressFrame.maxY() + 12;
  double y = kRowsTop;
  // Link rows come first, then button rows; each row's index points into its own list.
  for (std::size_t i = 0; i < page.links.size(); ++i) {
    const WebLink& link = page.links[i];
    layout.rows.push_back({Row::Kind::Link,
                           i,
                           link.title.empty() ? link.url : link.title,
                           {0, y, size.width, kRowHeight}});
    y += kRowHeight;
  }
  for (std::size_t i = 0; i < page.buttons.size(); ++i) {
    layout.rows.push_back(
        {Row::Kind::Button, i, page.buttons[i].title, {0, y, size.width, kRowHeight}});
    y += kRowHeight;
  }
  return layout;
}

std::optional<WebPageLayout::Row> WebPageLayout::rowAt(ui::Point point) const {
  for (const Row& row : rows) {
    if (row.frame.contains(point)) return row;
  }
  return std::nullopt;
}

}  // namespace platform::web
