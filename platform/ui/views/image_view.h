// Image views. Made with an image, they take the image's size in points.
// An animated image plays by itself (the renderer picks the frame by the
// clock). Interaction is off by default. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/graphics/image.h"
#include "platform/ui/views/view.h"

namespace platform::ui {

class ImageView : public View {
 public:
  explicit ImageView(Rect frame = {});
  // initWithImage: - frame (0, 0, image size).
  explicit ImageView(std::shared_ptr<Image> image);
  static Ref<ImageView> make(std::shared_ptr<Image> image = {});

  const std::shared_ptr<Image>& image() const { return image_; }
  void setImage(std::shared_ptr<Image> image);
  const std::shared_ptr<Image>& highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(std::shared_ptr<Image> image) { highlightedImage_ = std::move(image); }
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted) { highlighted_ = highlighted; }

  // The frame of an animated image shown now (0 for still images).
  std::size_t currentFrameIndex() const;

  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size size) const override;

 private:
  std::shared_ptr<Image> image_;
  std::shared_ptr<Image> highlightedImage_;
  bool highlighted_ = false;
  double imageSetAt_ = 0;
};

}  // namespace platform::ui
