// Text measurement behind an interface, apart from drawing: layout code asks
// the installed measurer, never a drawing context. Tests use the fixed-metrics
// measurer (the default); programs that draw install the Pango measurer.
// Main thread only.
#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/graphics/geometry.h"
#include "platform/ui/text/attributed_string.h"
#include "platform/ui/text/font.h"

namespace platform::ui {

constexpr double kUnboundedWidth = std::numeric_limits<double>::infinity();

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;

  // The bounding size of `text` laid out at most `maxWidth` wide with
  // unbounded height, from the first line's top (line-fragment-origin
  // layout); fractional, not rounded. `maxLines` 0 means any number of lines.
  // Runs without a font use the system font of size 12.
  virtual Size measure(const AttributedString& text, double maxWidth, int maxLines = 0) = 0;

  // The UTF-16 index of the character under `point` (text origin at 0,0) when
  // the text is laid out `maxWidth` wide; empty when no character is there.
  virtual std::optional<std::size_t> characterIndexAt(const AttributedString& text, double maxWidth,
                                                      Point point) = 0;

  // Prepares `fonts` ahead of their first measurement, where that first
  // measurement costs much (finding fall-back fonts, opening font files):
  // a measurer may do it later and off the main thread, leaving the main
  // queue only short tasks. It changes no measurement. Default: nothing to
  // prepare.
  virtual void warmUp(const std::vector<Font>& fonts) { (void)fonts; }
  // Prepares the glyphs of `characters` (UTF-8; once each is enough) in
  // every font warmed up, before or after, ahead of the first text that
  // needs them: a screen's first texts in a script such as Chinese load
  // glyphs one by one as they are measured. Like warmUp(): a measurer may do
  // it later, off the main thread, and it changes no measurement. Default:
  // nothing to prepare.
  virtual void warmUpCharacters(std::string_view characters) { (void)characters; }

  // The installed measurer (the fixed-metrics one unless another was installed).
  static TextMeasurer& current();
  // Installs a measurer; null goes back to the fixed-metrics one.
  static void install(std::shared_ptr<TextMeasurer> measurer);
};

// Options of boundingRectWithSize:options:attributes:.
struct TextDrawingOptions {
  static constexpr unsigned UsesLineFragmentOrigin = 1u << 0;
  static constexpr unsigned UsesFontLeading = 1u << 1;
};

// boundingRectWithSize:options:attributes: on a plain string: the measured
// rectangle at origin (0,0), fractional. Only the width of `size` bounds the
// layout; line-fragment-origin layout is always used.
Rect boundingRectWithSize(std::string_view text, Size size, unsigned options,
                          const TextAttributes& attributes);
// The same for attributed text.
Rect boundingRectWithSize(const AttributedString& text, Size size, unsigned options);

}  // namespace platform::ui
