/*
 * Lays out, measures and draws attributed text with Pango on a cairo context. Each entry point
 * builds a fresh layout through makeLayout. makeLayout turns the string's attribute runs into
 * Pango attributes (font, colour, background, letter spacing) and sets the base direction from the
 * text's paragraph direction. It then applies the box's alignment, wrap width, truncation and line
 * or height limits. measure reads the layout's logical extents, draw paints it at an origin, and
 * missingGlyphCount lays the text out on a throwaway surface to count unknown glyphs; each
 * releases its layout before returning.
 */
#include "platform/render/text_painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/text/pango_text_measurer.h"
#include "platform/ui/text/text_direction.h"

namespace platform::render {
namespace {

// Point size used for any run that carries no font.
constexpr double kDefaultFontSize = 12;

PangoWeight pangoWeight(ui::FontWeight weight) {
  switch (weight) {
    case ui::FontWeight::UltraLight:
      return PANGO_WEIGHT_ULTRALIGHT;
    case ui::FontWeight::Thin:
      return PANGO_WEIGHT_THIN;
    case ui::FontWeight::Light:
      return PANGO_WEIGHT_LIGHT;
    case ui::FontWeight::Regular:
      return PANGO_WEIGHT_NORMAL;
    case ui::FontWeight::Medium:
      return PANGO_WEIGHT_MEDIUM;
    case ui::FontWeight::Semibold:
      return PANGO_WEIGHT_SEMIBOLD;
    case ui::FontWeight::Bold:
      return PANGO_WEIGHT_BOLD;
  }
  // Reached only for a weight value outside the listed enumerators.
  return PANGO_WEIGHT_NORMAL;
}

// Maps a 0–1 colour channel to Pango's 16-bit range after clamping; for example 0.5 gives
// lround(32767.5) = 32768, and 1.2 clamps to 65535.
guint16 channel16(double v) {
  return static_cast<guint16>(std::lround(std::clamp(v, 0.0, 1.0) * 65535));
}

// Pango attribute ranges are byte offsets into the UTF-8 string, so the index is converted by
// taking the prefix up to index16 and measuring its size in bytes.
guint byteIndex(const std::string& text, std::size_t index16) {
  return static_cast<guint>(ui::substringWithRange(text, {0, index16}).size());
}

// Sets the attribute's byte range before insertion, after which the list owns the attribute.
void insert(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end) {
  attribute->start_index = start;
  attribute->end_index = end;
  pango_attr_list_insert(list, attribute);
}

// A layout of the text; the caller unrefs it.
PangoLayout* makeLayout(cairo_t* cr, const ui::AttributedString& text, const TextBox& box) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  // Metric hinting is turned off and no hint style is used so glyph advances are not rounded to
  // the device grid, keeping measured and drawn sizes alike at any scale.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
  cairo_font_options_destroy(options);
  // The base direction is the text's paragraph direction, decided as layout
  // decides it. Natural (and justified) text lets each later paragraph take
  // its own direction, and Pango then mirrors the alignment for a paragraph
  // that runs the other way; left, right and centre stay as they are.
  const ui::WritingDirection direction = ui::paragraphDirection(text.string());
  pango_context_set_base_dir(
      pango_layout_get_context(layout),
      direction == ui::WritingDirection::RightToLeft ? PANGO_DIRECTION_RTL : PANGO_DIRECTION_LTR);
  // Needed so the layout picks up the base direction just set on its context.
  pango_layout_context_changed(layout);
  const bool natural =
      box.alignment == ui::TextAlignment::Natural || box.alignment == ui::TextAlignment::Justified;
  pango_layout_set_auto_dir(layout, natural ? TRUE : FALSE);

  const std::string& s = text.string();
  pango_layout_set_text(layout, s.c_str(), static_cast<int>(s.size()));
  PangoAttrList* list = pango_attr_list_new();
  const ui::ParagraphStyle* paragraph = nullptr;
  for (const auto& run : text.runs()) {
    const guint start = byteIndex(s, run.range.location);
    const guint end = byteIndex(s, run.range.end());
    const ui::TextAttributes& a = run.attributes;
    // Runs with no font fall back to the 12-point system font.
    const ui::Font font = a.font.value_or(ui::Font::systemFontOfSize(kDefaultFontSize));
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, ui::PangoTextMeasurer::familiesFor(font).c_str());
    pango_font_description_set_weight(desc, pangoWeight(font.weight));
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    insert(list, pango_attr_font_desc_new(desc), start, end);
    pango_font_description_free(desc);
    std::optional<ui::Color> color = a.foregroundColor;
    // Link runs take the box's link colour in place of their own when the box supplies one.
    if (a.link && box.linkColor) color = box.linkColor;
    if (color) {
      insert(
          list,
          pango_attr_foreground_new(channel16(color->r), channel16(color->g), channel16(color->b)),
          start, end);
      // Alpha is floored at 1 of 65535, so a fully clear colour still inserts a nonzero alpha
      // value.
      insert(list, pango_attr_foreground_alpha_new(std::max<guint16>(1, channel16(color->a))),
             start, end);
    }
    // Clear backgrounds add no attribute at all.
    if (a.backgroundColor && !a.backgroundColor->isClear()) {
      const ui::Color& bg = *a.backgroundColor;
      insert(list, pango_attr_background_new(channel16(bg.r), channel16(bg.g), channel16(bg.b)),
             start, end);
    }
    if (a.kern) {
      // Kern in points becomes letter spacing in Pango units; the cast truncates toward zero.
      insert(list, pango_attr_letter_spacing_new(static_cast<int>(*a.kern * PANGO_SCALE)), start,
             end);
    }
    // Only the first run that has a paragraph style sets layout-wide spacing; styles on later runs
    // are ignored.
    if (a.paragraphStyle && !paragraph) paragraph = &*a.paragraphStyle;
  }
  pango_layout_set_attributes(layout, list);
  pango_attr_list_unref(list);

  if (paragraph) {
    pango_layout_set_spacing(layout, static_cast<int>(paragraph->lineSpacing * PANGO_SCALE));
    if (paragraph->lineHeightMultiple > 0) {
      pango_layout_set_line_spacing(layout, static_cast<float>(paragraph->lineHeightMultiple));
    }
  }
  // The alignment resolved against the paragraph direction picks Pango's alignment; anything but
  // centre or right, justified included, aligns left.
  switch (ui::resolvedAlignment(box.alignment, direction)) {
    case ui::TextAlignment::Center:
      pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
      break;
    case ui::TextAlignment::Right:
      pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
      break;
    default:
      pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
      break;
  }
  if (box.alignment == ui::TextAlignment::Justified) pango_layout_set_justify(layout, TRUE);
  // Wrapping, truncation and line or height limits apply only with a positive width; with zero
  // width lines break only where the text itself breaks.
  if (box.width > 0) {
    pango_layout_set_width(layout, static_cast<int>(box.width * PANGO_SCALE));
    // Character wrap breaks between any characters; every other mode wraps at words and falls back
    // to characters for a word wider than the line.
    pango_layout_set_wrap(layout, box.lineBreakMode == ui::LineBreakMode::CharWrap
                                      ? PANGO_WRAP_CHAR
                                      : PANGO_WRAP_WORD_CHAR);
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    switch (box.lineBreakMode) {
      case ui::LineBreakMode::TruncateHead:
        ellipsize = PANGO_ELLIPSIZE_START;
        break;
      case ui::LineBreakMode::TruncateMiddle:
        ellipsize = PANGO_ELLIPSIZE_MIDDLE;
        break;
      case ui::LineBreakMode::TruncateTail:
        ellipsize = PANGO_ELLIPSIZE_END;
        break;
      default:
        break;
    }
    if (box.maxLines > 0) {
      // A negative height limits the layout to that many lines, so maxLines 2 passes -2; modes
      // that do not truncate get a tail ellipsis here.
      pango_layout_set_height(layout, -box.maxLines);
      if (ellipsize == PANGO_ELLIPSIZE_NONE) ellipsize = PANGO_ELLIPSIZE_END;
    } else if (box.maxHeight > 0) {
      // Without a line limit, a positive maxHeight caps the height, converted from points to Pango
      // units.
      pango_layout_set_height(layout, static_cast<int>(box.maxHeight * PANGO_SCALE));
    }
    pango_layout_set_ellipsize(layout, ellipsize);
  }
  return layout;
}

}  // namespace

ui::Size TextPainter::measure(cairo_t* cr, const ui::AttributedString& text, const TextBox& box) {
  // Empty text measures as zero without building a layout.
  if (text.length() == 0) return {0, 0};
  PangoLayout* layout = makeLayout(cr, text, box);
  PangoRectangle logical{};
  // Logical extents rather than ink extents give the size, converted from Pango units back to
  // points.
  pango_layout_get_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  return {static_cast<double>(logical.width) / PANGO_SCALE,
          static_cast<double>(logical.height) / PANGO_SCALE};
}

void TextPainter::draw(cairo_t* cr, const ui::AttributedString& text, const TextBox& box,
                       ui::Point origin) {
  if (text.length() == 0) return;
  PangoLayout* layout = makeLayout(cr, text, box);
  cairo_save(cr);
  // Opaque black is the colour for runs with no foreground colour; the save and restore keep the
  // caller's source and current point.
  cairo_set_source_rgba(cr, 0, 0, 0, 1);
  cairo_move_to(cr, origin.x, origin.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

int TextPainter::missingGlyphCount(const ui::AttributedString& text) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
  cairo_t* cr = cairo_create(surface);
  // A default box means no width, so the text is laid out unwrapped before counting.
  PangoLayout* layout = makeLayout(cr, text, {});
  const int missing = pango_layout_get_unknown_glyphs_count(layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return missing;
}

}  // namespace platform::render
