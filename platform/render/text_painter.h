// Attributed text through Pango onto a cairo context, with the same font
// families the Pango text measurer uses (so drawn text matches the sizes
// layout computed). Runs keep their fonts, colours, kerning and paragraph
// spacing; link runs can take a link colour. The paragraph direction comes
// from the first strong character (platform/ui/text/text_direction.h), so Arabic
// text runs right-to-left and natural alignment puts it at the right.
// Main thread only (Pango layouts are not shared).
#pragma once

#include <optional>

#include "platform/ui/graphics/geometry.h"
#include "platform/ui/text/attributed_string.h"

typedef struct _cairo cairo_t;

namespace platform::render {

struct TextBox {
  double width = 0;      // wrap width; 0 or less: one unbounded line
  double maxHeight = 0;  // with wrapping: lines past it are cut (ellipsized)
  int maxLines = 0;      // 0: any
  ui::TextAlignment alignment = ui::TextAlignment::Natural;
  ui::LineBreakMode lineBreakMode = ui::LineBreakMode::WordWrap;
  std::optional<ui::Color> linkColor;
};

class TextPainter {
 public:
  // The laid-out size (logical extents).
  static ui::Size measure(cairo_t* cr, const ui::AttributedString& text, const TextBox& box);
  // Draws with the layout's top-left corner at `origin` (user space).
  static void draw(cairo_t* cr, const ui::AttributedString& text, const TextBox& box,
                   ui::Point origin);
  // How many characters of the text no installed font can show (drawn as
  // boxes): 0 when the fonts cover it.
  static int missingGlyphCount(const ui::AttributedString& text);
};

}  // namespace platform::render
