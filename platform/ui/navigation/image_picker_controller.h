// The camera and photo-library picker (UIImagePickerController) as this
// machine has it: no camera and no photo library of its own, so a picker is
// a plain screen whose answer is played for the person:
//   - a shown picker answers when told: pickImage(image) or cancel() (a
//     test, the desktop shell, or its own buttons: "Cancel", and "Choose"
//     when a library photo has been set);
//   - answers scripted ahead (ImagePickerControls::scriptPick / scriptCancel)
//     are given, in order, by the next pickers that appear, on the main queue
//     right after their appearance.
// Availability: the photo library (and the saved-photos album) is there, the
// camera is not, unless ImagePickerControls sets otherwise. Callers check
// isSourceTypeAvailable before they show a picker of a source.
//
//   auto picker = std::make_shared<ImagePickerController>();
//   picker->setSourceType(ImagePickerSourceType::PhotoLibrary);
//   picker->setDelegate(self);
//   controller->presentViewController(picker, true);
//
// The delegate is held weakly and is told on the main thread; it dismisses
// the picker itself. Main thread only (the controls are thread-safe).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/graphics/image.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"

namespace platform::ui {

enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };

// The info of a picked photo.
struct ImagePickerMediaInfo {
  std::string mediaType = "public.image";  // UIImagePickerControllerMediaType
  std::shared_ptr<Image> originalImage;    // UIImagePickerControllerOriginalImage
};

class ImagePickerController;

class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  // imagePickerController:didFinishPickingMediaWithInfo:
  virtual void imagePickerController(ImagePickerController& picker,
                                     const ImagePickerMediaInfo& info) = 0;
  virtual void imagePickerControllerDidCancel(ImagePickerController& picker) = 0;
};

class ImagePickerController : public ViewController {
 public:
  ImagePickerController() = default;
  std::string className() const override { return "UIImagePickerController"; }

  static bool isSourceTypeAvailable(ImagePickerSourceType sourceType);

  ImagePickerSourceType sourceType() const { return sourceType_; }
  void setSourceType(ImagePickerSourceType sourceType) { sourceType_ = sourceType; }
  Ref<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(Weak<ImagePickerControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }

  // The person's answer, told to the delegate at once. A picker answers
  // once; later answers are ignored.
  void pickImage(std::shared_ptr<Image> image);
  void cancel();
  bool hasAnswered() const { return answered_; }

  // The source's title ("Photos" or "Camera"), at the top.
  const std::string& titleText() const;
  Label* titleLabel() const { return titleLabel_.get(); }
  Button* cancelButton() const { return cancelButton_.get(); }
  // Null when no library photo is set.
  Button* chooseButton() const { return chooseButton_.get(); }

  void loadView() override;
  void viewDidAppear(bool animated) override;

 private:
  ImagePickerSourceType sourceType_ = ImagePickerSourceType::PhotoLibrary;
  Weak<ImagePickerControllerDelegate> delegate_;
  bool answered_ = false;
  bool appeared_ = false;
  Ref<Label> titleLabel_;
  Ref<Button> cancelButton_;
  Ref<Button> chooseButton_;
};

// What this machine's camera and photo library do, set by tests and the
// desktop shell. Thread-safe.
class ImagePickerControls {
 public:
  static void setSourceTypeAvailable(ImagePickerSourceType sourceType, bool available);
  // The photo a shown picker offers under "Choose" (null: none).
  static void setLibraryPhoto(std::shared_ptr<Image> photo);
  static std::shared_ptr<Image> libraryPhoto();
  // The answer of the next picker to appear (queued in order).
  static void scriptPick(std::shared_ptr<Image> image);
  static void scriptCancel();
  // The picker that appeared last while it lives, or null.
  static Ref<ImagePickerController> lastShown();
  // Camera off, library on, no photo, no scripted answers.
  static void resetForTesting();

  // A scripted answer: a pick with its image, or a cancel.
  struct Scripted {
    bool pick = false;
    std::shared_ptr<Image> image;
  };

 private:
  friend class ImagePickerController;
  // Records the picker as shown; the scripted answer it is to give, if any.
  static std::optional<Scripted> noteShown(const Ref<ImagePickerController>& picker);
};

}  // namespace platform::ui
