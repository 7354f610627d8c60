// Helpers of the renderer's tests: where PNG artefacts go, the host that
// shows the sample form, and pixel questions about a rendered image.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/app/application.h"
#include "platform/render/rendered_image.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/window.h"
#include "sample_form_screen.h"
#include "tests/support/game_stand_in.h"

namespace platform::render::testing {

// ${build}/artifacts, where the tests leave PNGs for people to look at.
inline std::filesystem::path artifactsDir() {
  return SDK_ARTIFACTS_DIR;
}

// The game stand-in whose window shows the sample form.
class SampleHost : public test_support::GameStandIn {
 public:
  SampleHost()
      : GameStandIn([this] {
          form = std::make_shared<ui::sample::SampleFormViewController>();
          return form;
        }) {}

  std::shared_ptr<ui::sample::SampleFormViewController> form;
};

inline double colourDistance(const ui::Color& a, const ui::Color& b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

// Pixels of a rectangle (in points) whose colour is near `colour`.
inline int countNear(const RenderedImage& image, double scale, ui::Rect points,
                     const ui::Color& colour, double tolerance = 0.12) {
  int count = 0;
  for (int y = static_cast<int>(points.minY() * scale); y < static_cast<int>(points.maxY() * scale);
       ++y) {
    for (int x = static_cast<int>(points.minX() * scale);
         x < static_cast<int>(points.maxX() * scale); ++x) {
      if (colourDistance(image.pixel(x, y), colour) < tolerance) ++count;
    }
  }
  return count;
}

// Pixels of a rectangle that differ from `background` (text, lines ...).
inline int countInk(const RenderedImage& image, double scale, ui::Rect points,
                    const ui::Color& background) {
  int count = 0;
  for (int y = static_cast<int>(points.minY() * scale); y < static_cast<int>(points.maxY() * scale);
       ++y) {
    for (int x = static_cast<int>(points.minX() * scale);
         x < static_cast<int>(points.maxX() * scale); ++x) {
      if (colourDistance(image.pixel(x, y), background) > 0.3) ++count;
    }
  }
  return count;
}

inline ui::Color at(const RenderedImage& image, double scale, ui::Point p) {
  return image.pixel(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
}

}  // namespace platform::render::testing
