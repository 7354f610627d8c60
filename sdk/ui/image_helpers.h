// Small image and button helpers of the SDK's UI:
//   - buttonImgFromColor: a 10 x 10 image of one colour (button backgrounds);
//   - imgArrayWithName: the numbered frames 1.png ... k.png of a folder of
//     "KQBundle.bundle", k being the number of entries in the folder;
//   - rt_tintedImageWithColor: an image tinted with a colour (source-atop);
//   - beginClip: an image clipped to a circle in its top-left corner;
//   - verticalImageAndTitle: a button's image placed above its title.
// Images are immutable, so every helper returns a new one. Any thread for the
// image helpers; the button helper on the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/ui/graphics/color.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/graphics/image.h"
#include "platform/ui/views/button.h"

namespace sdk {

using ImageRef = std::shared_ptr<platform::ui::Image>;

// A 10 x 10 image at scale 1 filled with `color`.
ImageRef buttonImgFromColor(platform::ui::Color color);

// The images "<folder>/1.png" to "<folder>/<k>.png" of the folder `name` in
// "KQBundle.bundle" (k: the number of entries in the folder), in that order,
// leaving out the numbers that do not load. Nothing when the folder is
// missing or empty.
std::optional<std::vector<ImageRef>> imgArrayWithName(std::string_view name);

// `image` drawn, then `rect` (in points) filled with `color` at alpha
// `level` where the image is not transparent (source-atop); same size,
// scale and frames count 1. Null for a null image.
ImageRef rt_tintedImageWithColor(const ImageRef& image, platform::ui::Color color,
                                 platform::ui::Rect rect, double level);
// Level 1 over the whole image.
ImageRef rt_tintedImageWithColor(const ImageRef& image, platform::ui::Color color);
// The whole image at `level`.
ImageRef rt_tintedImageWithColor(const ImageRef& image, platform::ui::Color color, double level);
// `rect` at level 1.
ImageRef rt_tintedImageWithColor(const ImageRef& image, platform::ui::Color color,
                                 platform::ui::Rect rect);

// `image` clipped to a circle in its top-left corner whose diameter (in
// points) is half the difference between the screen's longer and shorter
// side; everything outside is transparent. Null for a null image.
ImageRef beginClip(const ImageRef& image, platform::ui::Size screenSize);

// The insets that put the image above the title with `spacing` points
// between them (the button's current image and title frames and the title's
// measured width).
struct VerticalInsets {
  platform::ui::Insets image;
  platform::ui::Insets title;
};
VerticalInsets verticalInsets(platform::ui::Size imageSize, platform::ui::Size titleSize,
                              double titleTextWidth, double spacing);
// verticalImageAndTitle: - applies verticalInsets to the button.
void verticalImageAndTitle(platform::ui::Button& button, double spacing);

}  // namespace sdk
