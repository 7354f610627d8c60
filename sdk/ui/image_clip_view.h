// ImageClipView: the crop view. A photo lies under a crop frame (a 225-pt
// circle, a wide or a tall rectangle) in a working area that darkens
// everything outside the frame; the player moves, turns and scales the photo
// with pan, rotation and pinch gestures (all at once if they like). "OK"
// hands the frame's part of the photo to the callback, the back button hands
// it nothing; either way the view fades out, hides and puts the photo back.
//
//   auto clip = ImageClipView::make(screenBounds, ImageClipView::kClipCircle,
//                                   [](ImageRef cropped) { ... });
//   clip->setImage(photo);
//   host.addSubview(clip);
//
// The callback runs on the main thread, before the fade. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/graphics/image.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/two_finger_gestures.h"
#include "platform/ui/views/view.h"

namespace sdk {

class ImageClipView : public platform::ui::View, public platform::ui::GestureRecognizerDelegate {
 public:
  using ImageRef = std::shared_ptr<platform::ui::Image>;
  // Receives the cropped photo, or null when the player went back.
  using CallBack = std::function<void(ImageRef)>;

  static constexpr long long kClipCircle = 0;
  static constexpr long long kClipWide = 1;
  static constexpr long long kClipTall = 2;
  static constexpr double kCircleSide = 225;
  static constexpr double kDimAlpha = 0.4;
  static constexpr double kBarHeight = 52;
  static constexpr double kTallPhoneBarHeight = 96;
  static constexpr double kFadeDuration = 0.5;

  // initWithFrame:andCallBack: - black background, circle frame.
  static platform::ui::Ref<ImageClipView> make(platform::ui::Rect frame, CallBack callBack);
  // initWithFrame:clipeType:andCallBack: - white background.
  static platform::ui::Ref<ImageClipView> make(platform::ui::Rect frame, long long clipType,
                                               CallBack callBack);
  // Only make() builds one (the gestures need the view's own reference).
  struct Key {
   private:
    friend class ImageClipView;
    Key() = default;
  };
  ImageClipView(Key, platform::ui::Rect frame, long long clipType, CallBack callBack);
  std::string className() const override { return "ImageClipView"; }

  const ImageRef& image() const { return image_; }
  // Shows `image` as wide as this view, at its own aspect, centred where
  // the photo is now.
  void setImage(ImageRef image);
  long long clipType() const { return clipType_; }

  platform::ui::View& operateView() const { return *operateView_; }
  platform::ui::ImageView& imageView() const { return *imageView_; }
  platform::ui::View& headerView() const { return *headerView_; }
  // The photo's frame at set-up, which it returns to after OK or back.
  platform::ui::Rect imageViewFrame() const { return imageViewFrame_; }
  platform::ui::View& dimmingView() const { return *dimmingView_; }
  platform::ui::Button& backButton() const { return *backButton_; }
  platform::ui::Button& okButton() const { return *okButton_; }

  // The back button: the callback gets null, then the fade and reset.
  void cancelBtnClick();
  // OK: the callback gets the crop frame's picture (on light grey where the
  // photo does not reach), then the fade and reset.
  void sureAction();

  // The picture of `view` at its bounds' size, scale 1: its background
  // colour with the images of the visible image views inside it drawn over
  // it, each stretched over its image view's bounds and placed by the
  // centres and transforms down the tree.
  static ImageRef getImageFromView(const platform::ui::View& view);

  // The gestures on the working area may all run at once.
  bool gestureRecognizer(platform::ui::GestureRecognizer& recognizer,
                         platform::ui::GestureRecognizer& other) override;

 private:
  void initUI();
  platform::ui::Rect headerFrame() const;
  void addDimming();
  void addCancelAndCertainButton();
  void addGR(platform::ui::View& view);
  void panAction(platform::ui::PanGestureRecognizer& pan);
  void rotationAction(platform::ui::RotationGestureRecognizer& rotation);
  void pinchAction(platform::ui::PinchGestureRecognizer& pinch);
  void fadeOutAndReset();

  ImageRef image_;
  long long clipType_ = kClipCircle;
  CallBack callBack_;
  platform::ui::Ref<platform::ui::View> operateView_;
  platform::ui::Ref<platform::ui::ImageView> imageView_;
  platform::ui::Ref<platform::ui::View> headerView_;
  platform::ui::Ref<platform::ui::View> dimmingView_;
  platform::ui::Ref<platform::ui::Button> backButton_;
  platform::ui::Ref<platform::ui::Button> okButton_;
  platform::ui::Rect imageViewFrame_;
};

}  // namespace sdk
