/*
 * Runs the head-image flow on the main thread. openCamera or openAlbum records the controller as
 * the weak delegate and, through openLib, as the strongly held root screen. openLib then presents
 * a picker whose delegate is this shared instance. The picker callbacks either report a cancel or
 * hand the picked image to a circle crop view laid over the root screen. Each message reaches the
 * delegate only while it is alive and derives from that message's interface.
 */
#include "sdk/ui/image_head_tools.h"

#include "platform/ui/scene/screen.h"
#include "platform/ui/views/view.h"
#include "sdk/ui/activity_view.h"
#include "sdk/ui/image_clip_view.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {
namespace {

namespace ui = platform::ui;

// Sends a message to the delegate when it answers it.
template <class Message, class Send>
void tell(const std::weak_ptr<ui::Object>& delegate, Send send) {
  // Locking first keeps the delegate alive for the whole call. An expired delegate gives null, and
  // a dynamic_cast of null is null, so nothing is sent.
  const auto alive = delegate.lock();
  if (auto* answering = dynamic_cast<Message*>(alive.get())) send(*answering);
}

}  // namespace

// The instance is owned by a shared_ptr because openLib and the crop callback rely on
// weak_from_this(), which is empty for an object no shared_ptr owns.
ImageHeadTools& ImageHeadTools::sharedInstance() {
  // Created once; lives for the whole process (the picker holds it weakly).
  static auto* instance = new std::shared_ptr<ImageHeadTools>(new ImageHeadTools());
  return **instance;
}

void ImageHeadTools::openCamera(const ui::Ref<ui::ViewController>& controller) {
  // delegate_ is weak, so the controller is not kept alive through it; openLib stores the same
  // controller strongly in rootView_.
  delegate_ = controller;
  openLib(controller, kSourceTypeCamera);
}

void ImageHeadTools::openAlbum(const ui::Ref<ui::ViewController>& controller) {
  delegate_ = controller;
  openLib(controller, kSourceTypeLibrary);
}

void ImageHeadTools::openLib(const ui::Ref<ui::ViewController>& controller, long long sourceType) {
  SDK_UI_ASSERT_MAIN_THREAD();
  rootView_ = controller;
  // A null controller still clears rootView_ before this return, so a later pick adds no crop
  // view.
  if (!controller) return;
  ui::ImagePickerSourceType source;
  if (sourceType == kSourceTypeCamera) {
    source = ui::ImagePickerSourceType::Camera;
    if (!ui::ImagePickerController::isSourceTypeAvailable(source)) {
      ActivityView().showNetError(controller->view(), kCameraOffText);
      return;
    }
  } else if (sourceType == kSourceTypeLibrary) {
    source = ui::ImagePickerSourceType::PhotoLibrary;
    if (!ui::ImagePickerController::isSourceTypeAvailable(source)) {
      ActivityView().showNetError(controller->view(), kAlbumOffText);
      return;
    }
  } else {
    return;
  }
  // A new picker each call; it reaches this object only through the weak delegate pointer.
  auto picker = std::make_shared<ui::ImagePickerController>();
  picker->setDelegate(weak_from_this());
  picker->setSourceType(source);
  controller->presentViewController(picker, true);
}

void ImageHeadTools::imagePickerController(ui::ImagePickerController& picker,
                                           const ui::ImagePickerMediaInfo& info) {
  SDK_UI_ASSERT_MAIN_THREAD();
  picker.dismissViewControllerAnimated(false);
  tell<ImageGetedBeginEdit>(delegate_, [](ImageGetedBeginEdit& d) { d.beginEditImage(); });
  const auto image = info.originalImage;
  picker.dismissViewControllerAnimated(true);
  // The crop callback captures a weak pointer and locks it when it runs, so it does nothing if the
  // instance is gone.
  std::weak_ptr<ImageHeadTools> weakSelf = weak_from_this();
  auto clip = ImageClipView::make(
      ui::Screen::mainScreen().bounds(), ImageClipView::kClipCircle,
      [weakSelf](ImageClipView::ImageRef cropped) {
        auto self = weakSelf.lock();
        if (!self) return;
        // delegate_ is read when the crop finishes, not when the picker answered, so a later
        // openCamera or openAlbum redirects the result.
        tell<ImageGetedPicked>(self->delegate_,
                               [&cropped](ImageGetedPicked& d) { d.imagePickermage(cropped); });
      });
  clip->setImage(image);
  // The crop view is only shown when a root screen is recorded.
  if (rootView_) rootView_->view().addSubview(clip);
}

void ImageHeadTools::imagePickerControllerDidCancel(ui::ImagePickerController& picker) {
  SDK_UI_ASSERT_MAIN_THREAD();
  picker.dismissViewControllerAnimated(false);
  tell<ImageGetedCancel>(delegate_, [](ImageGetedCancel& d) { d.imagePickermageCancel(); });
}

}  // namespace sdk
