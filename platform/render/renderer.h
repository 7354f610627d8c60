// Draws what the screen shows: the visible windows of the application, back
// to front by level, then the status bar (its time and battery straight over
// the content, dark over light content and white over dark), the keyboard
// and its keys while it is shown and (optionally) the device's notch and home
// indicator. Text takes its direction and natural alignment from its first
// strong character, as layout does.
//
// Per view, in order: background colour, layer contents (stretched), the
// view's own content (label text, button background image, field text or
// placeholder with a caret, text view text, image, progress bar, the web
// view's placeholder page), shape sublayers, subviews, then the border
// inside the bounds following the corner radius; clipping to the rounded
// bounds when the view clips. Opacity multiplies down the tree; transforms
// apply about the centre; running view animations and layer animations
// (rotation, stroke end, opacity) are drawn as they stand on the scheduler
// clock. Main thread only.
#pragma once

#include <filesystem>
#include <map>
#include <memory>

#include "platform/render/rendered_image.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/graphics/geometry.h"

typedef struct _cairo cairo_t;

namespace platform::ui {
class View;
}

namespace platform::render {

struct RenderOptions {
  // Pixels per point; 0 takes the main screen's scale.
  double scale = 0;
  bool drawStatusBar = true;
  bool drawKeyboard = true;
  bool drawDeviceChrome = false;
  // Under every window.
  ui::Color background = ui::Color::black();
};

class Renderer {
 public:
  explicit Renderer(RenderOptions options = {});
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  const RenderOptions& options() const { return options_; }
  // The pixels per point in use.
  double scale() const;

  // The whole screen (its bounds in the current interface orientation).
  RenderedImage renderScreen() const;
  bool writeScreenPNG(const std::filesystem::path& path) const;
  // One view tree on its own, at its bounds' size.
  RenderedImage renderView(const ui::View& view) const;

  // Draws the screen into a cairo context whose user space is in points.
  void drawScreen(cairo_t* cr) const;
  void drawView(cairo_t* cr, const ui::View& view) const;

 private:
  struct Impl;
  RenderOptions options_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform::render
