/*
 * Draws the simulated screen and single views with cairo, main thread only, timing every animation
 * by the scheduler's uptime. drawScreen fills the background, draws each window's view tree
 * through Impl::drawView, then lays the status bar, keyboard and device chrome over it. drawView
 * works out how each view looks now from its running view and layer animations, applies its
 * transform about the frame's centre, and draws background, layer contents, type-specific content,
 * sublayers, subviews and border in that order. Image surfaces are cached in Impl per ui::Image
 * and rebuilt only when that image changes or dies. paint() draws straight into the memory of the
 * returned RenderedImage.
 */
#include "platform/render/renderer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/foundation/dispatch.h"
#include "platform/render/text_painter.h"
#include "platform/ui/graphics/image.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/text/keyboard.h"
#include "platform/ui/text/text_direction.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/text_view.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/progress_view.h"
#include "platform/ui/views/scroll_view.h"
#include "platform/ui/views/window.h"
#include "platform/web/web_page_layout.h"
#include "platform/web/web_view.h"

namespace platform::render {
namespace {

using ui::Color;
using ui::Point;
using ui::Rect;
using ui::Size;

// Fixed colours for web-page links, the keyboard's background and function keys, and the text
// caret.
const Color kLinkColor = Color::rgb255(80, 153, 252);
const Color kKeyboardColor = Color::rgb255(209, 212, 217);
const Color kFunctionKeyColor = Color::rgb255(172, 179, 188);
const Color kCaretColor = Color::systemBlue();

// Colours are handed to cairo unpremultiplied; `alpha` scales the colour's own alpha on top.
void setColor(cairo_t* cr, const Color& c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a * alpha);
}

void roundedRect(cairo_t* cr, Rect r, double radius) {
  // The radius is clamped to half the shorter side so opposite arcs never overlap: a 40×20 rect
  // asked for radius 15 gets 10. A radius of zero or less gives a plain rectangle.
  radius = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
  if (radius <= 0) {
    cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
    return;
  }
  const double pi = std::numbers::pi;
  // The sub-path keeps the first arc from being joined by a line to whatever point is current. The
  // arcs then run top-right, bottom-right, bottom-left, top-left, which is clockwise in cairo's
  // y-down space.
  cairo_new_sub_path(cr);
  cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
  cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
  cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
  cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

void fillRounded(cairo_t* cr, Rect r, double radius, const Color& color) {
  // Clear colours and empty rects draw nothing and leave the current path as it was.
  if (color.isClear() || r.isEmpty()) return;
  roundedRect(cr, r, radius);
  setColor(cr, color);
  cairo_fill(cr);
}

double easeInOut(double t) {
  // Smoothstep: 0 gives 0, 0.5 gives 0.5, 1 gives 1, with zero slope at both ends; 0.25 gives
  // 0.15625.
  return t * t * (3 - 2 * t);
}

double lerp(double a, double b, double t) {
  return a + (b - a) * t;
}

Rect lerp(const Rect& a, const Rect& b, double t) {
  // Origin and size are blended separately, component by component.
  return {lerp(a.minX(), b.minX(), t), lerp(a.minY(), b.minY(), t), lerp(a.width(), b.width(), t),
          lerp(a.height(), b.height(), t)};
}

// The value of a layer animation now, if it is in effect.
std::optional<double> layerValue(const ui::LayerAnimation& a, double now) {
  const double elapsed = now - a.beginTime;
  // Before its begin time, or with no duration, an animation shows its from value.
  if (elapsed < 0 || a.duration <= 0) return a.fromValue;
  const double span = a.toValue - a.fromValue;
  // Once past every repeat, a removed animation gives no value, so the model value shows again; a
  // kept one holds its end. Cumulative ones keep their growth: 0 to 2π repeated 3 times ends at
  // 6π.
  if (elapsed >= a.totalDuration()) {
    if (a.removedOnCompletion) return std::nullopt;
    return a.cumulative ? a.fromValue + span * std::max(1.0, a.repeatCount) : a.toValue;
  }
  // Linear within each cycle: duration 2 and 5 seconds elapsed give cycle 2 at fraction 0.5, so
  // from plus half the span, plus two whole spans when cumulative.
  const double cycles = std::floor(elapsed / a.duration);
  const double fraction = (elapsed - cycles * a.duration) / a.duration;
  return a.fromValue + span * fraction + (a.cumulative ? cycles * span : 0);
}

std::optional<double> layerAnimated(const ui::Layer& layer, std::string_view keyPath, double now) {
  // The first key, in animationKeys order, whose key path matches decides the value; nullopt when
  // none matches or that animation has finished and been removed.
  for (const std::string& key : layer.animationKeys()) {
    const ui::LayerAnimation* a = layer.animationForKey(key);
    if (a && a->keyPath == keyPath) return layerValue(*a, now);
  }
  return std::nullopt;
}

// How a view looks now: its model values, moved back along the view
// animations still running.
struct Presentation {
  Rect frame;
  ui::Transform transform;
  double alpha = 1;
  Color background;
  // Filled only for progress views; stays 0 for every other view.
  double progress = 0;
};

Presentation present(const ui::View& view, double now) {
  // Starts from the model values, which already hold where animations end; each running animation
  // blends from its `from` value toward them.
  Presentation p{view.frame(), view.transform(), view.alpha(), view.backgroundColor(), 0};
  if (auto* bar = dynamic_cast<const ui::ProgressView*>(&view)) p.progress = bar->progress();
  for (const ui::PropertyAnimation& a : view.runningAnimations()) {
    // Animations without duration, or already finished, are skipped and leave the model value.
    if (a.duration <= 0) continue;
    // Before the begin time t is negative and is clamped to 0, so the from value shows.
    const double t = (now - a.beginTime) / a.duration;
    if (t >= 1) continue;
    const double k = easeInOut(std::clamp(t, 0.0, 1.0));
    // A from value of the wrong type for its property is ignored. A frame animation from x 0 to
    // model x 100 at t 0.5 eases to k 0.5 and shows x 50. Several animations of one property
    // chain: each blends toward the value the ones before it left.
    if (a.property == "frame" && std::holds_alternative<Rect>(a.from)) {
      p.frame = lerp(std::get<Rect>(a.from), p.frame, k);
    } else if (a.property == "alpha" && std::holds_alternative<double>(a.from)) {
      p.alpha = lerp(std::get<double>(a.from), p.alpha, k);
    } else if (a.property == "progress" && std::holds_alternative<double>(a.from)) {
      p.progress = lerp(std::get<double>(a.from), p.progress, k);
    } else if (a.property == "transform" && std::holds_alternative<ui::Transform>(a.from)) {
      const auto& f = std::get<ui::Transform>(a.from);
      const auto& m = p.transform;
      // The six matrix entries are blended one by one, not decomposed into rotation and scale.
      p.transform = {lerp(f.a, m.a, k), lerp(f.b, m.b, k),   lerp(f.c, m.c, k),
                     lerp(f.d, m.d, k), lerp(f.tx, m.tx, k), lerp(f.ty, m.ty, k)};
    } else if (a.property == "backgroundColor" && std::holds_alternative<Color>(a.from)) {
      const auto& f = std::get<Color>(a.from);
      const auto& m = p.background;
      p.background = {lerp(f.r, m.r, k), lerp(f.g, m.g, k), lerp(f.b, m.b, k), lerp(f.a, m.a, k)};
    }
  }
  return p;
}

// Where an image of `image` points goes in `bounds` for a content mode.
Rect placeImage(Size image, Rect bounds, ui::ContentMode mode) {
  // An image without a positive size fills the bounds.
  if (image.width <= 0 || image.height <= 0) return bounds;
  const double cx = bounds.midX();
  const double cy = bounds.midY();
  switch (mode) {
    case ui::ContentMode::ScaleAspectFit:
    case ui::ContentMode::ScaleAspectFill: {
      // Fit takes the smaller scale, fill the larger: a 100×50 image in 200×200 bounds has sx 2
      // and sy 4, so fit gives 200×100 at y 50 and fill gives 400×200 at x −100, both centred.
      const double sx = bounds.width() / image.width;
      const double sy = bounds.height() / image.height;
      const double s =
          mode == ui::ContentMode::ScaleAspectFit ? std::min(sx, sy) : std::max(sx, sy);
      return {cx - image.width * s / 2, cy - image.height * s / 2, image.width * s,
              image.height * s};
    }
    case ui::ContentMode::Center:
      // Center and the edge modes keep the image's natural size in points and only move it.
      return {cx - image.width / 2, cy - image.height / 2, image.width, image.height};
    case ui::ContentMode::Top:
      return {cx - image.width / 2, bounds.minY(), image.width, image.height};
    case ui::ContentMode::Bottom:
      return {cx - image.width / 2, bounds.maxY() - image.height, image.width, image.height};
    case ui::ContentMode::Left:
      return {bounds.minX(), cy - image.height / 2, image.width, image.height};
    case ui::ContentMode::Right:
      return {bounds.maxX() - image.width, cy - image.height / 2, image.width, image.height};
    default:
      // Any other mode stretches the image to the bounds.
      return bounds;
  }
}

bool isDark(const Color& c) {
  // Dark means visibly opaque (alpha above 0.3) with Rec. 601 luma under 0.5; mid grey 0.4 is
  // dark.
  return c.a > 0.3 && (0.299 * c.r + 0.587 * c.g + 0.114 * c.b) < 0.5;
}

// One font and one colour for the whole string.
ui::AttributedString plain(const std::string& text, ui::Font font, Color color) {
  ui::TextAttributes attributes;
  attributes.font = std::move(font);
  attributes.foregroundColor = color;
  return ui::AttributedString(text, attributes);
}

}  // namespace

// Holds the per-image cache of cairo surfaces that outlives single draws.
struct Renderer::Impl {
  struct CachedImage {
    // Tells whether the pointer key still names the same live image.
    std::weak_ptr<const ui::Image> image;
    // One slot per image frame, filled lazily; null until that frame is first drawn.
    std::vector<cairo_surface_t*> frames;
  };
  // Keyed by address, so a new image allocated where a dead one lived is caught by the weak
  // pointer check.
  std::map<const ui::Image*, CachedImage> images;

  // Every cached surface is destroyed with the renderer.
  ~Impl() { clearImages(); }

  void clearImages() {
    for (auto& [key, cached] : images) {
      for (cairo_surface_t* s : cached.frames) {
        if (s) cairo_surface_destroy(s);
      }
    }
    images.clear();
  }

  // The image frame as a cairo surface (premultiplied), cached per image.
  cairo_surface_t* surfaceFor(const std::shared_ptr<ui::Image>& image, std::size_t frame) {
    // Null or zero-sized images give no surface, and drawImage then draws nothing.
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0) return nullptr;
    auto it = images.find(image.get());
    // The same address holding a different or expired image drops the stale surfaces before
    // rebuilding.
    if (it != images.end() && it->second.image.lock() != image) {
      for (cairo_surface_t* s : it->second.frames) {
        if (s) cairo_surface_destroy(s);
      }
      images.erase(it);
      it = images.end();
    }
    if (it == images.end()) {
      // Forget images that have died.
      std::erase_if(images, [](auto& entry) {
        if (!entry.second.image.expired()) return false;
        for (cairo_surface_t* s : entry.second.frames) {
          if (s) cairo_surface_destroy(s);
        }
        return true;
      });
      CachedImage cached;
      cached.image = image;
      cached.frames.assign(image->frameCount(), nullptr);
      it = images.emplace(image.get(), std::move(cached)).first;
    }
    // An out-of-range frame index draws the last frame.
    frame = std::min(frame, it->second.frames.size() - 1);
    cairo_surface_t*& surface = it->second.frames[frame];
    // Each frame's surface is built once and reused on every later draw.
    if (!surface) surface = makeSurface(*image, frame);
    return surface;
  }

  static cairo_surface_t* makeSurface(const ui::Image& image, std::size_t frame) {
    const int w = image.pixelWidth();
    const int h = image.pixelHeight();
    // Converts the image's straight RGBA bytes, rows packed without padding, into premultiplied
    // ARGB32 words in native byte order.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    // Flush before writing into the surface's memory directly, and mark it dirty afterwards so
    // cairo reads the new pixels.
    cairo_surface_flush(surface);
    unsigned char* out = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const auto& rgba = image.pixels(frame);
    for (int y = 0; y < h; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * stride);
      for (int x = 0; x < w; ++x) {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
        const std::uint32_t a = rgba[i + 3];
        // Premultiplies with rounding: channel 255 at alpha 128 gives 128, channel 200 at alpha
        // 100 gives 78.
        const auto pre = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        row[x] = (a << 24) | (pre(rgba[i]) << 16) | (pre(rgba[i + 1]) << 8) | pre(rgba[i + 2]);
      }
    }
    cairo_surface_mark_dirty(surface);
    return surface;
  }

  void drawImage(cairo_t* cr, const std::shared_ptr<ui::Image>& image, std::size_t frame,
                 Rect rect) {
    cairo_surface_t* surface = surfaceFor(image, frame);
    if (!surface || rect.isEmpty()) return;
    cairo_save(cr);
    // The clip keeps filtering from bleeding outside the rect; the scale then maps the image's
    // pixel grid onto the rect.
    cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    cairo_clip(cr);
    cairo_translate(cr, rect.minX(), rect.minY());
    cairo_scale(cr, rect.width() / image->pixelWidth(), rect.height() / image->pixelHeight());
    cairo_set_source_surface(cr, surface, 0, 0);
    // PAD repeats edge pixels under filtering, so the image's borders do not fade towards
    // transparent.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
  }

  // --- views ---------------------------------------------------------------

  void drawView(cairo_t* cr, const ui::View& view, double now) {
    // A hidden view draws nothing, subviews included.
    if (view.isHidden()) return;
    const Presentation p = present(view, now);
    // The alpha drawn is the presented alpha times the layer's opacity times any running opacity
    // animation; almost invisible subtrees are skipped whole.
    double alpha = p.alpha * view.layer().opacity;
    if (auto opacity = layerAnimated(view.layer(), "opacity", now)) alpha *= *opacity;
    if (alpha <= 0.001) return;
    const Rect bounds = view.bounds();
    // `local` is the frame's size at the origin; the bounds origin is applied later and only to
    // content.
    const Rect local(0, 0, p.frame.width(), p.frame.height());
    const ui::Layer& layer = view.layer();

    cairo_save(cr);
    // Transforms act about the frame's centre: move there, transform, rotate and scale from layer
    // animations, then move back by half the size. A 100×40 frame at (10, 20) is centred at (60,
    // 40) and drawn from (10, 20).
    cairo_translate(cr, p.frame.midX(), p.frame.midY());
    if (!p.transform.isIdentity()) {
      cairo_matrix_t m;
      cairo_matrix_init(&m, p.transform.a, p.transform.b, p.transform.c, p.transform.d,
                        p.transform.tx, p.transform.ty);
      cairo_transform(cr, &m);
    }
    if (auto angle = layerAnimated(layer, "transform.rotation.z", now)) cairo_rotate(cr, *angle);
    if (auto s = layerAnimated(layer, "transform.scale", now)) cairo_scale(cr, *s, *s);
    cairo_translate(cr, -local.width() / 2, -local.height() / 2);
    // A translucent view is drawn into a group and faded once, so its overlapping children do not
    // show through one another as they would if each were faded on its own.
    const bool group = alpha < 0.999;
    if (group) cairo_push_group(cr);

    fillRounded(cr, local, layer.cornerRadius, p.background);
    // The mask clip is set after the background, so it clips contents, content, sublayers,
    // subviews and the border.
    if (layer.masksToBounds) {
      roundedRect(cr, local, layer.cornerRadius);
      cairo_clip(cr);
    }
    if (layer.contents) drawImage(cr, layer.contents, 0, local);

    cairo_save(cr);
    // Content is offset by the bounds origin: a scroll view whose bounds start at y 300 shows its
    // content's y 300 at its top.
    cairo_translate(cr, -bounds.minX(), -bounds.minY());
    drawContent(cr, view, p, now);
    // Sublayers are drawn before subviews, so subviews cover them.
    for (const auto& sublayer : layer.sublayers()) drawSublayer(cr, *sublayer, now);
    for (const auto& child : view.subviews()) drawView(cr, *child, now);
    cairo_restore(cr);

    // The stroke is inset by half its width to stay inside the frame, and the radius shrinks by
    // the same amount to follow the corners: width 2 strokes the rect (1, 1, w−2, h−2).
    if (layer.borderWidth > 0 && !layer.borderColor.isClear()) {
      const double w = layer.borderWidth;
      roundedRect(cr, Rect(w / 2, w / 2, local.width() - w, local.height() - w),
                  std::max(0.0, layer.cornerRadius - w / 2));
      setColor(cr, layer.borderColor);
      cairo_set_line_width(cr, w);
      cairo_stroke(cr);
    }
    if (group) {
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, alpha);
    }
    cairo_restore(cr);
  }

  void drawContent(cairo_t* cr, const ui::View& view, const Presentation& p, double now) {
    // The first matching type decides what is drawn; a view of none of these types draws only what
    // drawView draws.
    const Rect b = view.bounds();
    if (auto* field = dynamic_cast<const ui::TextField*>(&view)) {
      drawTextField(cr, *field);
    } else if (auto* textView = dynamic_cast<const ui::TextView*>(&view)) {
      drawTextView(cr, *textView);
    } else if (auto* label = dynamic_cast<const ui::Label*>(&view)) {
      drawLabel(cr, *label);
    } else if (auto* imageView = dynamic_cast<const ui::ImageView*>(&view)) {
      // The highlighted image is used only while highlighted and when one is set, and always at
      // its first frame.
      const bool highlighted = imageView->isHighlighted() && imageView->highlightedImage();
      const auto& image = highlighted ? imageView->highlightedImage() : imageView->image();
      if (image) {
        const std::size_t frame = highlighted ? 0 : imageView->currentFrameIndex();
        drawImage(cr, image, frame, placeImage(image->size(), b, view.contentMode()));
      }
    } else if (auto* bar = dynamic_cast<const ui::ProgressView*>(&view)) {
      // Track and fill are pills with radius half the height; the fill covers the clamped progress
      // of the width, so 0.25 of 200 points is 50.
      const double r = b.height() / 2;
      fillRounded(cr, b, r, bar->trackTintColor);
      fillRounded(
          cr, Rect(b.minX(), b.minY(), b.width() * std::clamp(p.progress, 0.0, 1.0), b.height()), r,
          bar->progressTintColor);
    } else if (auto* button = dynamic_cast<const ui::Button*>(&view)) {
      if (auto background = const_cast<ui::Button*>(button)->currentBackgroundImage()) {
        drawImage(cr, background, 0, b);
      }
      drawClearGlyphIfNeeded(cr, *button);
    } else if (dynamic_cast<const ui::ScrollView*>(&view)) {
      // A scroll view draws a page only when it is the scroll view of a web view, so the page is
      // drawn in its scrolled content coordinates.
      if (auto* web = dynamic_cast<const web::WebView*>(view.superview());
          web && &web->scrollView() == &view) {
        drawWebPage(cr, *web, view.backgroundColor());
      }
    }
    (void)now;
  }

  // A field's clear button without an image of its own: a grey circled cross.
  static void drawClearGlyphIfNeeded(cairo_t* cr, const ui::Button& button) {
    // Only the clear button of the text field it sits in gets the glyph, and only when it has no
    // image of its own.
    auto* field = dynamic_cast<const ui::TextField*>(button.superview());
    if (!field || &const_cast<ui::TextField*>(field)->clearButton() != &button) return;
    if (const_cast<ui::Button&>(button).currentImage()) return;
    const Rect b = button.bounds();
    // A radius of at most 7 points, smaller in tight buttons; the cross arms reach 0.4 of it from
    // the centre.
    const double r = std::min(7.0, std::min(b.width(), b.height()) / 2);
    cairo_arc(cr, b.midX(), b.midY(), r, 0, 2 * std::numbers::pi);
    setColor(cr, Color::white(0.6, 0.9));
    cairo_fill(cr);
    const double k = r * 0.4;
    cairo_move_to(cr, b.midX() - k, b.midY() - k);
    cairo_line_to(cr, b.midX() + k, b.midY() + k);
    cairo_move_to(cr, b.midX() + k, b.midY() - k);
    cairo_line_to(cr, b.midX() - k, b.midY() + k);
    cairo_set_line_width(cr, 1.5);
    setColor(cr, Color::whiteColor());
    cairo_stroke(cr);
  }

  static void drawLabel(cairo_t* cr, const ui::Label& label) {
    const ui::AttributedString text = label.displayedText();
    // Empty text draws nothing.
    if (text.length() == 0) return;
    const Rect b = label.bounds();
    TextBox box;
    box.width = b.width();
    box.maxLines = label.numberOfLines();
    // A maximum height applies only with unlimited lines (0); otherwise the line count limits the
    // text.
    box.maxHeight = label.numberOfLines() == 0 ? b.height() : 0;
    box.alignment = label.textAlignment();
    box.lineBreakMode = label.lineBreakMode();
    const Size size = TextPainter::measure(cr, text, box);
    // Centred vertically: text 20 high in bounds 44 high starts 12 points down.
    TextPainter::draw(cr, text, box, {b.minX(), b.minY() + (b.height() - size.height) / 2});
  }

  static void drawTextField(cairo_t* cr, const ui::TextField& field) {
    const Rect b = field.bounds();
    // Bordered fields keep 8 points of padding at each side; borderless ones none.
    const double pad = field.layer().borderWidth > 0 ? 8 : 0;
    double right = b.maxX() - pad;
    auto& clear = const_cast<ui::TextField&>(field).clearButton();
    if (!clear.isHidden() && !clear.frame().isEmpty()) {
      // The text area ends 4 points left of a visible clear button.
      right = std::min(right, clear.frame().minX() - 4);
    }
    const Rect area(b.minX() + pad, b.minY(), std::max(0.0, right - b.minX() - pad), b.height());
    TextBox box;
    box.alignment = field.textAlignment();
    ui::AttributedString text;
    // An empty field shows its placeholder in 0.7 white; an attributed placeholder gets the
    // field's font and that colour wherever it sets none.
    if (field.text().empty()) {
      if (field.attributedPlaceholder()) {
        ui::TextAttributes defaults;
        defaults.font = field.font();
        defaults.foregroundColor = Color::white(0.7);
        text = field.attributedPlaceholder()->withDefaults(defaults);
      } else {
        text = plain(field.placeholder(), field.font(), Color::white(0.7));
      }
    } else {
      std::string shown = field.text();
      if (field.isSecureTextEntry()) {
        shown.clear();
        // Secure entry shows one bullet per code point, so a character of several UTF-8 bytes
        // still gives one bullet.
        for (std::size_t i = 0; i < ui::splitCodePoints(field.text()).size(); ++i)
          shown += "\u2022";
      }
      text = plain(shown, field.font(), field.textColor());
    }
    const Size size = TextPainter::measure(cr, text, box);
    // At least 1.2 times the font size, so the caret keeps its height over an empty field.
    const double lineHeight = std::max(size.height, field.font().size * 1.2);
    const double y = area.midY() - lineHeight / 2;
    // Natural alignment is resolved from the text's direction before the x position is picked.
    const ui::TextAlignment alignment = ui::resolvedAlignment(box.alignment, text.string());
    double x = area.minX();
    if (alignment == ui::TextAlignment::Center) x = area.midX() - size.width / 2;
    if (alignment == ui::TextAlignment::Right) x = area.maxX() - size.width;
    const bool editing = field.isFirstResponder();
    // While editing, long text scrolls so that its end stays in view.
    if (editing && !field.text().empty() && x + size.width > area.maxX() - 2) {
      x = area.maxX() - 2 - size.width;
    }
    cairo_save(cr);
    cairo_rectangle(cr, area.minX(), area.minY(), area.width(), area.height());
    cairo_clip(cr);
    TextPainter::draw(cr, text, box, {x, y});
    cairo_restore(cr);
    if (editing) {
      // The caret sits 1 point after the text, at x for an empty field, is 2 points wide and never
      // passes area.maxX − 2.
      const double caretX = field.text().empty() ? x : x + size.width + 1;
      setColor(cr, kCaretColor);
      cairo_rectangle(cr, std::min(caretX, area.maxX() - 2), y + 1, 2, lineHeight - 2);
      cairo_fill(cr);
    }
  }

  static void drawTextView(cairo_t* cr, const ui::TextView& view) {
    const ui::AttributedString text = view.displayedText();
    if (text.length() == 0) return;
    const ui::Insets inset = view.textContainerInset();
    const double padding = view.lineFragmentPadding();
    TextBox box;
    // Width is what the insets and the padding on both sides leave, at least 1 point.
    box.width = std::max(1.0, view.bounds().width() - inset.left - inset.right - 2 * padding);
    box.alignment = view.textAlignment();
    box.linkColor = view.linkTextAttributes().foregroundColor.value_or(Color::systemBlue());
    TextPainter::draw(cr, text, box, {inset.left + padding, inset.top});
  }

  // The page as the web engine drew it, scaled to the view's bounds.
  static void drawWebSnapshot(cairo_t* cr, const web::WebSnapshot& picture, const Rect& b) {
    // An empty snapshot draws nothing.
    if (picture.width <= 0 || picture.height <= 0) return;
    // The surface wraps the snapshot's own pixels in place and is destroyed before returning.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(picture.pixels.data()), CAIRO_FORMAT_ARGB32, picture.width,
        picture.height, picture.stride);
    cairo_save(cr);
    cairo_rectangle(cr, b.minX(), b.minY(), b.width(), b.height());
    cairo_clip(cr);
    cairo_translate(cr, b.minX(), b.minY());
    cairo_scale(cr, b.width() / picture.width, b.height() / picture.height);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(surface);
  }

  static void drawWebPage(cairo_t* cr, const web::WebView& web, const Color& background) {
    // A picture from the page engine is drawn when there is one; otherwise the page is laid out
    // and drawn here.
    if (auto picture = web.snapshot()) {
      drawWebSnapshot(cr, *picture, web.bounds());
      return;
    }
    const web::WebPage* page = web.currentPage();
    if (!page) return;
    using L = web::WebPageLayout;
    const L layout = L::make(web.bounds().size, *page);
    // Ink follows the scroll view's background, or the web view's when that is clear.
    const bool dark = isDark(background) || (background.isClear() && isDark(web.backgroundColor()));
    const Color text = dark ? Color::white(0.95) : Color::white(0.1);
    const Color secondary = dark ? Color::white(0.65) : Color::white(0.45);
    const Color line = dark ? Color::white(1, 0.15) : Color::white(0, 0.12);
    TextBox oneLine;
    oneLine.width = layout.titleFrame.width();
    oneLine.maxLines = 1;
    oneLine.lineBreakMode = ui::LineBreakMode::TruncateTail;
    // A page without a title shows its URL in the title line.
    TextPainter::draw(cr,
                      plain(page->title.empty() ? web.URL() : page->title,
                            ui::Font::boldSystemFontOfSize(L::kTitleFontSize), text),
                      oneLine, layout.titleFrame.origin);
    // The address truncates in the middle, keeping both ends visible.
    oneLine.lineBreakMode = ui::LineBreakMode::TruncateMiddle;
    TextPainter::draw(cr,
                      plain(web.URL(), ui::Font::systemFontOfSize(L::kAddressFontSize), secondary),
                      oneLine, layout.addressFrame.origin);
    setColor(cr, line);
    cairo_rectangle(cr, 0, layout.separatorY, web.bounds().width(), 1);
    cairo_fill(cr);
    for (const L::Row& row : layout.rows) {
      const Rect f = row.frame;
      TextBox rowBox;
      // Row text leaves room for the padding at both sides and 16 points for the chevron.
      rowBox.width = f.width() - 2 * L::kPadding - 16;
      rowBox.maxLines = 1;
      rowBox.lineBreakMode = ui::LineBreakMode::TruncateTail;
      const ui::Font font = ui::Font::systemFontOfSize(L::kRowFontSize);
      // Link rows get left-aligned text with a chevron at the right; other rows get an outlined
      // pill with centred bold text.
      if (row.kind == L::Row::Kind::Link) {
        const auto label = plain(row.text, font, kLinkColor);
        const Size s = TextPainter::measure(cr, label, rowBox);
        TextPainter::draw(cr, label, rowBox, {L::kPadding, f.midY() - s.height / 2});
        const auto chevron = plain("\u203A", ui::Font::systemFontOfSize(20), secondary);
        const Size c = TextPainter::measure(cr, chevron, {});
        TextPainter::draw(cr, chevron, {},
                          {f.maxX() - L::kPadding - c.width, f.midY() - c.height / 2});
      } else {
        const Rect pill(L::kPadding, f.minY() + 6, f.width() - 2 * L::kPadding, f.height() - 12);
        roundedRect(cr, pill, 6);
        setColor(cr, kLinkColor);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        TextBox centred = rowBox;
        centred.width = pill.width();
        centred.alignment = ui::TextAlignment::Center;
        const auto label =
            plain(row.text, ui::Font::boldSystemFontOfSize(L::kRowFontSize), kLinkColor);
        const Size s = TextPainter::measure(cr, label, centred);
        TextPainter::draw(cr, label, centred, {pill.minX(), pill.midY() - s.height / 2});
      }
      setColor(cr, line);
      // A half-point line at each row's bottom, indented by the padding on the left.
      cairo_rectangle(cr, L::kPadding, f.maxY() - 0.5, f.width() - L::kPadding, 0.5);
      cairo_fill(cr);
    }
  }

  void drawSublayer(cairo_t* cr, const ui::Layer& layer, double now) {
    cairo_save(cr);
    // Sublayers are placed by their frame origin only.
    cairo_translate(cr, layer.frame.minX(), layer.frame.minY());
    if (auto* shape = dynamic_cast<const ui::ShapeLayer*>(&layer)) {
      drawShape(cr, *shape, now);
    } else if (layer.contents) {
      drawImage(cr, layer.contents, 0, {0, 0, layer.frame.width(), layer.frame.height()});
    }
    for (const auto& sub : layer.sublayers()) drawSublayer(cr, *sub, now);
    cairo_restore(cr);
  }

  static void drawShape(cairo_t* cr, const ui::ShapeLayer& shape, double now) {
    // Stroke start and end come from running animations or the model values, clamped to 0…1.
    const double start =
        std::clamp(layerAnimated(shape, "strokeStart", now).value_or(shape.strokeStart), 0.0, 1.0);
    const double end =
        std::clamp(layerAnimated(shape, "strokeEnd", now).value_or(shape.strokeEnd), 0.0, 1.0);
    // The fill uses the whole path; the stroke the part between start and end
    // (measured on arcs by angle, rectangles count as one unit each).
    auto addPath = [&](double from, double to) {
      // Path length: arcs count their swept angle, each rectangle one unit. A full circle plus one
      // rect totals 2π + 1 ≈ 7.28, so strokeEnd 0.5 gives hi ≈ 3.64: the arc is stroked for 3.64
      // radians and the rect is left out.
      double total = 0;
      for (const auto& e : shape.path.elements) {
        total += std::holds_alternative<ui::Path::Arc>(e)
                     ? std::abs(std::get<ui::Path::Arc>(e).endAngle -
                                std::get<ui::Path::Arc>(e).startAngle)
                     : 1.0;
      }
      double at = 0;
      const double lo = from * total;
      const double hi = to * total;
      for (const auto& e : shape.path.elements) {
        if (std::holds_alternative<Rect>(e)) {
          // A rectangle is added only whole, when its unit lies entirely inside the range; the
          // tolerance keeps an end of exactly 1 from losing it to rounding.
          if (at >= lo && at + 1 <= hi + 1e-9) {
            const Rect& r = std::get<Rect>(e);
            cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
          }
          at += 1;
          continue;
        }
        const auto& arc = std::get<ui::Path::Arc>(e);
        const double length = std::abs(arc.endAngle - arc.startAngle);
        // a0 and a1 are the part of this arc inside the range, measured from its start.
        const double a0 = std::max(lo, at) - at;
        const double a1 = std::min(hi, at + length) - at;
        at += length;
        if (a1 <= a0) continue;
        // The part is measured from startAngle in the direction the angles run.
        const double dir = arc.endAngle >= arc.startAngle ? 1 : -1;
        const double s = arc.startAngle + dir * a0;
        const double t = arc.startAngle + dir * a1;
        cairo_new_sub_path(cr);
        // The phone platform's "clockwise" is in its flipped y space, which
        // is cairo's positive direction here.
        if (arc.clockwise == (dir > 0)) {
          cairo_arc(cr, arc.center.x, arc.center.y, arc.radius, s, t);
        } else {
          cairo_arc_negative(cr, arc.center.x, arc.center.y, arc.radius, s, t);
        }
      }
    };
    // The fill always uses the whole path, whatever the stroke range.
    if (shape.fillColor && !shape.fillColor->isClear()) {
      addPath(0, 1);
      cairo_set_fill_rule(cr,
                          shape.evenOddFill ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      setColor(cr, *shape.fillColor);
      cairo_fill(cr);
    }
    if (shape.strokeColor && !shape.strokeColor->isClear() && shape.lineWidth > 0 && end > start) {
      // A fresh path, so the stroke does not include anything left from before.
      cairo_new_path(cr);
      addPath(start, end);
      cairo_set_line_width(cr, shape.lineWidth);
      cairo_set_line_cap(cr, shape.lineCap == ui::LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                             : shape.lineCap == ui::LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                                    : CAIRO_LINE_CAP_BUTT);
      setColor(cr, *shape.strokeColor);
      cairo_stroke(cr);
    }
  }

  // --- the screen around the windows ------------------------------------------

  // The status bar as the phone draws it: no band of its own, its time and
  // battery straight over the content, in white over dark content and in
  // black over light content (read from what is drawn under it).
  static void drawStatusBar(cairo_t* cr) {
    auto& app = ui::Application::sharedApplication();
    const Rect bar = app.statusBarFrame();
    if (app.isStatusBarHidden() || bar.height() <= 0) return;
    // The ink is read from what the windows already drew under the bar.
    const Color ink = statusBarInk(cr, bar);
    const auto time = plain("9:41", ui::Font::boldSystemFontOfSize(13), ink);
    const Size t = TextPainter::measure(cr, time, {});
    // Text is centred in the bottom 20 points of the bar, or the whole bar when shorter: a bar
    // from 0 to 44 centres it at y 34.
    const double textY = bar.maxY() - std::min(bar.height(), 20.0) / 2 - t.height / 2;
    TextPainter::draw(cr, time, {}, {bar.midX() - t.width / 2, textY});
    // A battery at the right.
    const Rect battery(bar.maxX() - 36, textY + t.height / 2 - 5, 22, 10);
    roundedRect(cr, battery, 2);
    setColor(cr, ink);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    fillRounded(cr, Rect(battery.minX() + 2, battery.minY() + 2, 14, 6), 1, ink);
    fillRounded(cr, Rect(battery.maxX() + 1, battery.midY() - 2, 2, 4), 1, ink);
  }

  // White over dark content, black over light content: the mean luminance of
  // the bar's pixels when drawing into an image; white otherwise.
  static Color statusBarInk(cairo_t* cr, Rect bar) {
    cairo_surface_t* target = cairo_get_target(cr);
    // Only image surfaces can be read back; any other target gets white.
    if (cairo_surface_get_type(target) != CAIRO_SURFACE_TYPE_IMAGE) return Color::whiteColor();
    cairo_surface_flush(target);
    const unsigned char* data = cairo_image_surface_get_data(target);
    const int width = cairo_image_surface_get_width(target);
    const int height = cairo_image_surface_get_height(target);
    const int stride = cairo_image_surface_get_stride(target);
    double x0 = bar.minX(), y0 = bar.minY(), x1 = bar.maxX(), y1 = bar.maxY();
    // The bar is mapped to device pixels through the current matrix, so at scale 3 a 390×47 bar
    // covers 1170×141 pixels.
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    const int left = std::clamp(static_cast<int>(std::min(x0, x1)), 0, width);
    const int right = std::clamp(static_cast<int>(std::max(x0, x1)), 0, width);
    const int top = std::clamp(static_cast<int>(std::min(y0, y1)), 0, height);
    const int bottom = std::clamp(static_cast<int>(std::max(y0, y1)), 0, height);
    if (!data || left >= right || top >= bottom) return Color::whiteColor();
    double sum = 0;
    long count = 0;
    // Every second pixel in both directions is sampled.
    for (int y = top; y < bottom; y += 2) {
      const auto* row =
          reinterpret_cast<const std::uint32_t*>(data + static_cast<long>(y) * stride);
      for (int x = left; x < right; x += 2) {
        const std::uint32_t p = row[x];
        // Luma is taken from the premultiplied channels, so transparent pixels count as black; a
        // mean above 140 of 255 gives black ink.
        sum += 0.299 * ((p >> 16) & 0xFF) + 0.587 * ((p >> 8) & 0xFF) + 0.114 * (p & 0xFF);
        ++count;
      }
    }
    return count > 0 && sum / count > 140 ? Color::black() : Color::whiteColor();
  }

  static void drawKeyboard(cairo_t* cr) {
    auto& keyboard = ui::Keyboard::shared();
    // The keyboard is drawn only while shown, filling its end frame.
    if (!keyboard.isShown()) return;
    const Rect k = keyboard.endFrame();
    setColor(cr, kKeyboardColor);
    cairo_rectangle(cr, k.minX(), k.minY(), k.width(), k.height());
    cairo_fill(cr);
    for (const ui::KeyboardKey& key : keyboard.keys()) {
      // Character and space keys are white, every other kind grey.
      const bool letterLike =
          key.kind == ui::KeyboardKeyKind::Character || key.kind == ui::KeyboardKeyKind::Space;
      fillRounded(cr, key.frame, 5, letterLike ? Color::whiteColor() : kFunctionKeyColor);
      // Labels scale with key height: characters up to 18 points, other keys up to 15.
      const double size = key.kind == ui::KeyboardKeyKind::Character
                              ? std::min(18.0, key.frame.height() * 0.5)
                              : std::min(15.0, key.frame.height() * 0.4);
      const auto label = plain(key.label, ui::Font::systemFontOfSize(size), Color::black());
      const Size s = TextPainter::measure(cr, label, {});
      TextPainter::draw(cr, label, {},
                        {key.frame.midX() - s.width / 2, key.frame.midY() - s.height / 2});
    }
  }

  static void drawDeviceChrome(cairo_t* cr) {
    auto& screen = ui::Screen::mainScreen();
    const ui::ScreenMetrics metrics = screen.metrics();
    const Rect bounds = screen.bounds();
    const auto orientation = screen.interfaceOrientation();
    // Only profiles whose portrait safe area top exceeds 24 get a notch and home bar.
    const bool notch = metrics.safeAreaPortrait.top > 24;
    if (!notch) return;
    const double notchLength = 210;
    const double notchDepth = 30;
    setColor(cr, Color::black());
    if (!ui::isLandscape(orientation)) {
      // The notch rect starts 20 points off screen, so only its inner corners show rounded;
      // landscape right puts it at the left edge, landscape left at the right.
      roundedRect(cr, Rect(bounds.midX() - notchLength / 2, -20, notchLength, notchDepth + 20), 18);
    } else if (orientation == ui::InterfaceOrientation::LandscapeRight) {
      roundedRect(cr, Rect(-20, bounds.midY() - notchLength / 2, notchDepth + 20, notchLength), 18);
    } else {
      roundedRect(cr,
                  Rect(bounds.maxX() - notchDepth, bounds.midY() - notchLength / 2, notchDepth + 20,
                       notchLength),
                  18);
    }
    cairo_fill(cr);
    const double barWidth = 134;
    // The home bar, 134×5, 8 points above the bottom edge in every orientation.
    fillRounded(cr, Rect(bounds.midX() - barWidth / 2, bounds.maxY() - 8 - 5, barWidth, 5), 2.5,
                Color::white(0.8, 0.9));
  }
};

Renderer::Renderer(RenderOptions options) : options_(options), impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;

double Renderer::scale() const {
  // A positive scale in the options wins over the main screen's.
  return options_.scale > 0 ? options_.scale : ui::Screen::mainScreen().scale();
}

void Renderer::drawView(cairo_t* cr, const ui::View& view) const {
  UI_ASSERT_MAIN_THREAD();
  // Animations are timed by the scheduler's uptime.
  impl_->drawView(cr, view, Scheduler::shared().uptime());
}

void Renderer::drawScreen(cairo_t* cr) const {
  UI_ASSERT_MAIN_THREAD();
  const Rect screen = ui::Screen::mainScreen().bounds();
  // The background is filled first; windows follow in the application's order, each later one
  // drawn over the earlier.
  setColor(cr, options_.background);
  cairo_rectangle(cr, 0, 0, screen.width(), screen.height());
  cairo_fill(cr);
  const double now = Scheduler::shared().uptime();
  for (ui::Window* window : ui::Application::sharedApplication().windows()) {
    impl_->drawView(cr, *window, now);
  }
  // Overlays come after the windows, so the status bar can read the content under it.
  if (options_.drawStatusBar) Impl::drawStatusBar(cr);
  if (options_.drawKeyboard) Impl::drawKeyboard(cr);
  if (options_.drawDeviceChrome) Impl::drawDeviceChrome(cr);
}

namespace {

template <class Draw>
RenderedImage paint(Size points, double scale, Draw draw) {
  // Pixel size is the point size times the scale, rounded, at least 1×1: 390×844 points at scale 3
  // give 1170×2532.
  const int width = std::max(1, static_cast<int>(std::lround(points.width * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(points.height * scale)));
  // Drawn straight into the picture's own (cleared) memory: a screen's
  // pixels are megabytes, not worth a second buffer and a copy.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  // The buffer starts zeroed, which is transparent black in ARGB32.
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
  cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels.data(), CAIRO_FORMAT_ARGB32,
                                                                 width, height, stride);
  cairo_t* cr = cairo_create(surface);
  // Drawing then happens in points.
  cairo_scale(cr, scale, scale);
  draw(cr);
  cairo_destroy(cr);
  // Flush before the surface goes; it does not own the memory, which moves into the image.
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
  return RenderedImage(width, height, stride, std::move(pixels));
}

}  // namespace

RenderedImage Renderer::renderScreen() const {
  return paint(ui::Screen::mainScreen().bounds().size, scale(),
               [this](cairo_t* cr) { drawScreen(cr); });
}

bool Renderer::writeScreenPNG(const std::filesystem::path& path) const {
  // Renders a fresh picture of the screen; false when the PNG cannot be written.
  return renderScreen().writePNG(path);
}

RenderedImage Renderer::renderView(const ui::View& view) const {
  // The picture has the bounds' size in points times the scale.
  return paint(view.bounds().size, scale(), [this, &view](cairo_t* cr) {
    // Drawn at the origin whatever its frame.
    const Rect f = view.frame();
    // drawView places the view by its frame, so shifting by the frame's origin puts it at the
    // picture's top left.
    cairo_translate(cr, -f.minX(), -f.minY());
    drawView(cr, view);
  });
}

}  // namespace platform::render
