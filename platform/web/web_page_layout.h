// Where the placeholder page of a web view puts its parts: the title, the
// address, then one row per link and per button. The renderer draws by it
// and the web view finds tapped rows by it, so both always agree.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/graphics/geometry.h"
#include "platform/web/web_page.h"

namespace platform::web {

struct WebPageLayout {
  static constexpr double kPadding = 16;
  static constexpr double kTitleTop = 14;
  static constexpr double kTitleHeight = 24;
  static constexpr double kAddressHeight = 16;
  static constexpr double kRowsTop = 76;
  static constexpr double kRowHeight = 44;
  static constexpr double kTitleFontSize = 18;
  static constexpr double kAddressFontSize = 12;
  static constexpr double kRowFontSize = 15;

  struct Row {
    enum class Kind { Link, Button };
    Kind kind = Kind::Link;
    std::size_t index = 0;  // into the page's links or buttons
    std::string text;
    ui::Rect frame;
  };

  ui::Rect titleFrame;
  ui::Rect addressFrame;
  double separatorY = 0;
  std::vector<Row> rows;

  // The layout of `page` shown at `url` in a view of `size`.
  static WebPageLayout make(ui::Size size, const WebPage& page);
  // The row under a point of the view, if any.
  std::optional<Row> rowAt(ui::Point point) const;
};

}  // namespace platform::web
