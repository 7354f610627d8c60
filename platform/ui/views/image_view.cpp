/*
 * Image view methods: the image-taking constructor sizes the frame to the image, setImage stamps
 * the scheduler uptime, and currentFrameIndex turns the time elapsed since that stamp into a frame
 * of an animated image.
 */
#include "platform/ui/views/image_view.h"

#include "platform/foundation/dispatch.h"

namespace platform::ui {

ImageView::ImageView(Rect frame) : View(frame) {
  setUserInteractionEnabled(false);
}

ImageView::ImageView(std::shared_ptr<Image> image)
    : View(image ? Rect({0, 0}, image->size()) : Rect()) {
  setUserInteractionEnabled(false);
  setImage(std::move(image));
}

Ref<ImageView> ImageView::make(std::shared_ptr<Image> image) {
  return std::make_shared<ImageView>(std::move(image));
}

void ImageView::setImage(std::shared_ptr<Image> image) {
  // Setting the same pointer again returns early, so the stamp is kept and an animated image does
  // not restart from its first frame.
  if (image == image_) return;
  image_ = std::move(image);
  imageSetAt_ = Scheduler::shared().uptime();
  invalidateIntrinsicContentSize();
}

std::size_t ImageView::currentFrameIndex() const {
  if (!image_ || !image_->isAnimated()) return 0;
  return image_->frameIndexAt(Scheduler::shared().uptime() - imageSetAt_);
}

Size ImageView::intrinsicContentSize() const {
  if (!image_) return {kNoIntrinsicMetric, kNoIntrinsicMetric};
  return image_->size();
}

Size ImageView::sizeThatFits(Size /*size*/) const {
  return image_ ? image_->size() : bounds().size;
}

}  // namespace platform::ui
