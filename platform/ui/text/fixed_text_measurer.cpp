/*
 * Lays text out with fixed advances per code point, then answers size and hit queries from that
 * layout. layoutLines decodes the UTF-8 and reads attributes at each UTF-16 index. It builds
 * glyphs and wraps greedily, finishLine places each line's glyphs and sets its width and height,
 * and a last pass stacks the lines by y. measure takes the widest line and the bottom of the last
 * line. characterIndexAt reruns the layout with no line limit and scans the line under the point,
 * mirroring x for right-to-left text when the width is finite.
 */
#include "platform/ui/text/fixed_text_measurer.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/text/text_direction.h"

namespace platform::ui {
namespace {

constexpr double kDefaultFontSize = 12;
// Tolerance on the overflow test, so a line whose summed advances land a rounding error above
// maxWidth still fits.
constexpr double kEpsilon = 1e-9;

struct Glyph {
  char32_t cp = 0;
  // The UTF-16 offset of the glyph's code point, which is the unit characterIndexAt returns.
  std::size_t index16 = 0;
  double advance = 0;
  double fontSize = 0;
  // Set by finishLine to the sum of the advances before this glyph on its own line.
  double x = 0;
};

struct Line {
  std::vector<Glyph> glyphs;
  double width = 0;  // without trailing spaces
  double height = 0;
  double y = 0;
  double spacing = 0;  // the paragraph's line spacing after this line
};

bool isSpace(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// Size 10 with a multiple of 1.5 gives 10 × 1.2 × 1.5 = 18; with no style, or a multiple of zero
// or below, it gives 12.
double lineHeightFor(double fontSize, const ParagraphStyle* style) {
  double h = fontSize * FixedTextMeasurer::kLineHeight;
  if (style && style->lineHeightMultiple > 0) h *= style->lineHeightMultiple;
  return h;
}

// Runs after wrapping, so x restarts at 0 on each line. Width stops at the last non-space glyph:
// "ab " at size 10 is 11 wide, though x reaches 16.5. An empty line has no glyph sizes and takes
// the fallback size for its height.
void finishLine(Line& line, double fallbackSize, const ParagraphStyle* style) {
  double x = 0;
  double width = 0;
  double maxSize = 0;
  for (auto& g : line.glyphs) {
    g.x = x;
    x += g.advance;
    if (!isSpace(g.cp)) width = x;
    maxSize = std::max(maxSize, g.fontSize);
  }
  line.width = width;
  line.height = lineHeightFor(maxSize > 0 ? maxSize : fallbackSize, style);
  // The spacing comes from the latest paragraph style seen before the push, not necessarily one on
  // this line's glyphs.
  line.spacing = style ? style->lineSpacing : 0;
}

double contentWidth(const std::vector<Glyph>& glyphs) {
  double x = 0;
  double width = 0;
  for (const auto& g : glyphs) {
    x += g.advance;
    if (!isSpace(g.cp)) width = x;
  }
  return width;
}

std::vector<Line> layoutLines(const AttributedString& text, double maxWidth, int maxLines) {
  std::vector<Line> lines;
  // No lines, so measure returns a zero size and characterIndexAt finds nothing.
  if (text.length() == 0) return lines;
  const auto cps = decodeUtf8(text.string());
  Line current;
  // lastSize and lastStyle carry the most recent code point's attributes into push, which gives
  // empty lines their height; a run without a paragraph style does not clear lastStyle.
  double lastSize = kDefaultFontSize;
  std::optional<ParagraphStyle> lastStyle;
  std::size_t index16 = 0;
  auto push = [&](Line& line) {
    finishLine(line, lastSize, lastStyle ? &*lastStyle : nullptr);
    lines.push_back(std::move(line));
    line = Line{};
  };
  for (char32_t cp : cps) {
    const TextAttributes attrs = text.attributesAtIndex(index16);
    const double size = attrs.font ? attrs.font->size : kDefaultFontSize;
    lastSize = size;
    if (attrs.paragraphStyle) lastStyle = attrs.paragraphStyle;
    // Code points above U+FFFF take a surrogate pair, so index16 steps by 2 and stays aligned with
    // attributesAtIndex.
    const std::size_t units = cp >= 0x10000 ? 2 : 1;
    // A separator ends the current line even when it is empty, and it is not stored as a glyph;
    // text ending in "\n" therefore gets a final empty line from the push after the loop.
    if (cp == '\n' || cp == 0x2028 || cp == 0x2029) {
      push(current);
      index16 += units;
      continue;
    }
    // At size 10 a Latin letter advances 5.5 and a CJK ideograph 10, plus the kern: a kern of 1
    // makes the letter 6.5.
    Glyph glyph{cp, index16,
                size * (FixedTextMeasurer::isWide(cp) ? FixedTextMeasurer::kWideAdvance
                                                      : FixedTextMeasurer::kAdvance) +
                    attrs.kern.value_or(0),
                size, 0};
    index16 += units;
    current.glyphs.push_back(glyph);
    // A space never triggers a break, so trailing spaces pile onto the line; an infinite width
    // never wraps.
    if (isSpace(cp) || std::isinf(maxWidth)) continue;
    // A lone glyph wider than maxWidth stays on its own line instead of leaving an empty one
    // behind.
    if (contentWidth(current.glyphs) <= maxWidth + kEpsilon || current.glyphs.size() == 1) continue;
    // Overflow: break after the last space before this glyph, or before it.
    std::size_t breakAt = 0;
    // Scans back for the start of the last word, where a non-space follows a space; k stops at 1,
    // so index 0 is never a break point.
    for (std::size_t k = current.glyphs.size() - 1; k > 0; --k) {
      if (isSpace(current.glyphs[k - 1].cp) && !isSpace(current.glyphs[k].cp)) {
        breakAt = k;
        break;
      }
    }
    // With no space to break at, the new glyph alone moves down. At size 10 with maxWidth 12, "ab"
    // fits at 11; "c" brings it to 16.5, so "c" starts the next line.
    if (breakAt == 0) breakAt = current.glyphs.size() - 1;
    Line next;
    next.glyphs.assign(current.glyphs.begin() + static_cast<std::ptrdiff_t>(breakAt),
                       current.glyphs.end());
    current.glyphs.resize(breakAt);
    push(current);
    current = std::move(next);
  }
  push(current);
  // Lines past the limit are dropped with no ellipsis; a maxLines of 0 or below keeps them all.
  if (maxLines > 0 && lines.size() > static_cast<std::size_t>(maxLines)) lines.resize(maxLines);
  double y = 0;
  for (auto& line : lines) {
    line.y = y;
    // Each y adds height plus spacing, so the last line's spacing never reaches measure's height.
    y += line.height + line.spacing;
  }
  return lines;
}

}  // namespace

bool FixedTextMeasurer::isWide(char32_t c) {
  return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
         (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
         (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
         (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
         (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) ||
         (c >= 0x20000 && c <= 0x3FFFD) || c == 0x26A0;
}

Size FixedTextMeasurer::measure(const AttributedString& text, double maxWidth, int maxLines) {
  const auto lines = layoutLines(text, maxWidth, maxLines);
  if (lines.empty()) return {0, 0};
  double width = 0;
  for (const auto& line : lines) width = std::max(width, line.width);
  const Line& last = lines.back();
  // Two lines at size 10 with spacing 4 give 12 + 4 + 12 = 28.
  return {width, last.y + last.height};
}

std::optional<std::size_t> FixedTextMeasurer::characterIndexAt(const AttributedString& text,
                                                               double maxWidth, Point point) {
  // Mirroring measures from maxWidth, so it needs a finite width.
  const bool fromRight =
      std::isfinite(maxWidth) && paragraphDirection(text.string()) == WritingDirection::RightToLeft;
  for (const auto& line : layoutLines(text, maxWidth, 0)) {
    // A point in the spacing gap between two lines matches no band and ends as nullopt.
    if (point.y < line.y || point.y >= line.y + line.height) continue;
    // Right-to-left: the distance from the right edge is the logical x.
    const double x = fromRight ? maxWidth - point.x : point.x;
    for (const auto& g : line.glyphs) {
      const bool hit =
          fromRight ? (x > g.x && x <= g.x + g.advance) : (x >= g.x && x < g.x + g.advance);
      if (hit) return g.index16;
    }
    // A point on this line but before its first glyph or past its last gives nullopt rather than
    // the nearest index.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace platform::ui
