// ImageHeadTools: takes a photo from the camera or the photo library and
// lets the player crop it. It shows the picker over a screen, hands the
// picked photo to a crop view (ImageClipView, circle frame) laid over that
// screen, and tells its delegate what happened:
//
//   ImageHeadTools::sharedInstance().openAlbum(screen);  // screen: the delegate
//
// The delegate (held weakly) answers any of the three messages below by
// deriving from their interfaces; messages it does not answer are not sent.
// One instance per process. Main thread only.
#pragma once

#include <memory>

#include "platform/ui/graphics/image.h"
#include "platform/ui/navigation/image_picker_controller.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/object.h"

namespace sdk {

// The three messages of the delegate (imageGetedDelegate), each optional.
class ImageGetedBeginEdit {
 public:
  virtual ~ImageGetedBeginEdit() = default;
  // A photo was picked; the crop view comes next.
  virtual void beginEditImage() = 0;
};

class ImageGetedPicked {
 public:
  virtual ~ImageGetedPicked() = default;
  // The cropped photo, or null when the player left the crop view.
  virtual void imagePickermage(const std::shared_ptr<platform::ui::Image>& image) = 0;
};

class ImageGetedCancel {
 public:
  virtual ~ImageGetedCancel() = default;
  // The player closed the picker.
  virtual void imagePickermageCancel() = 0;
};

class ImageHeadTools : public platform::ui::ImagePickerControllerDelegate,
                       public std::enable_shared_from_this<ImageHeadTools> {
 public:
  static constexpr long long kSourceTypeCamera = 1;
  static constexpr long long kSourceTypeLibrary = 0;
  // Shown as written, in every language.
  static constexpr const char* kCameraOffText = "Please turn on camera";
  static constexpr const char* kAlbumOffText = "Please open album permissions";

  static ImageHeadTools& sharedInstance();

  // The camera or the photo library over `controller`, which also becomes
  // the delegate.
  void openCamera(const platform::ui::Ref<platform::ui::ViewController>& controller);
  void openAlbum(const platform::ui::Ref<platform::ui::ViewController>& controller);
  // `controller` becomes rootView; source type 1 is the camera, 0 the photo
  // library, anything else does nothing. An unavailable source shows the
  // error box on the controller's view instead of the picker.
  void openLib(const platform::ui::Ref<platform::ui::ViewController>& controller,
               long long sourceType);

  // The picker's answers.
  void imagePickerController(platform::ui::ImagePickerController& picker,
                             const platform::ui::ImagePickerMediaInfo& info) override;
  void imagePickerControllerDidCancel(platform::ui::ImagePickerController& picker) override;

  // The screen the picker and the crop view are shown over (held strongly).
  const platform::ui::Ref<platform::ui::ViewController>& rootView() const { return rootView_; }
  void setRootView(platform::ui::Ref<platform::ui::ViewController> rootView) {
    rootView_ = std::move(rootView);
  }
  std::shared_ptr<platform::ui::Object> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<platform::ui::Object> delegate) {
    delegate_ = std::move(delegate);
  }

  ImageHeadTools(const ImageHeadTools&) = delete;
  ImageHeadTools& operator=(const ImageHeadTools&) = delete;

 private:
  ImageHeadTools() = default;

  platform::ui::Ref<platform::ui::ViewController> rootView_;
  std::weak_ptr<platform::ui::Object> delegate_;
};

}  // namespace sdk
