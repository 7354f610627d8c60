/*
 * Presents a placeholder picker screen and gives each picker a single answer, either from its own
 * buttons or from answers queued in advance. All machine-wide settings live in one PickerState
 * behind one mutex. The ImagePickerControls functions change that state from any thread. Each
 * picker reads the state when its view loads and again at its first appearance. pickImage and
 * cancel share the answered_ flag, so the delegate hears from a picker at most once.
 */
#include "platform/ui/navigation/image_picker_controller.h"

#include <deque>
#include <mutex>

#include "platform/foundation/dispatch.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/main_thread.h"

namespace platform::ui {
namespace {

// The bar area is the 20-point status bar plus the 44-point navigation bar, and the picker's
// content starts below it.
constexpr double kBarHeight = 64;  // status bar and navigation bar
constexpr double kBarButtonWidth = 80;
constexpr double kButtonHeight = 44;
constexpr double kThumbnailSide = 160;

struct PickerState {
  std::mutex mutex;
  bool camera = false;
  // The library starts as available and the camera does not. resetForTesting restores these same
  // defaults.
  bool library = true;
  std::shared_ptr<Image> photo;
  std::deque<ImagePickerControls::Scripted> scripted;
  Weak<ImagePickerController> last;
};

PickerState& state() {
  // The state is created once and never destroyed, so it stays usable by code that runs late at
  // process exit.
  static PickerState* s = new PickerState();  // lives for the whole process
  return *s;
}

Ref<Button> barButton(Rect frame, const std::string& title) {
  auto button = Button::make(frame, ButtonType::System);
  button->setTitle(title, ControlState::Normal);
  button->titleLabel().setFont(Font::systemFontOfSize(17));
  return button;
}

}  // namespace

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType sourceType) {
  std::lock_guard lock(state().mutex);
  // Any source other than the camera reads the library flag, so the photo library and the
  // saved-photos album share it.
  return sourceType == ImagePickerSourceType::Camera ? state().camera : state().library;
}

const std::string& ImagePickerController::titleText() const {
  // The strings are static so the reference returned stays valid after the call.
  static const std::string camera = "Camera";
  static const std::string photos = "Photos";
  return sourceType_ == ImagePickerSourceType::Camera ? camera : photos;
}

void ImagePickerController::loadView() {
  const Rect screen = Screen::mainScreen().bounds();
  auto root = View::make(screen);
  root->setBackgroundColor(Color::whiteColor());
  const double width = screen.width();

  // The title fills the width between the two 80-point bar button slots, beneath the status bar.
  titleLabel_ = Label::make({kBarButtonWidth, 20, width - 2 * kBarButtonWidth, 44}, titleText());
  titleLabel_->setFont(Font::systemFontOfSize(17, FontWeight::Semibold));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setAutoresizingMask(Autoresizing::FlexibleWidth);
  root->addSubview(titleLabel_);

  cancelButton_ = barButton({width - kBarButtonWidth, 20, kBarButtonWidth, 44}, "Cancel");
  cancelButton_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin);
  // The buttons act only while the picker lives (its view may outlive it).
  const Ref<Object> self = shared_from_this();
  cancelButton_->addTarget(
      self, [this](Control&) { cancel(); }, ControlEvent::TouchUpInside, "cancel:");
  root->addSubview(cancelButton_);

  // The library photo is read once, when the view loads. A photo set later adds no Choose button
  // to this picker.
  if (auto photo = ImagePickerControls::libraryPhoto()) {
    // The thumbnail is centred horizontally, 40 points below the bar area.
    const Rect thumb((width - kThumbnailSide) / 2, kBarHeight + 40, kThumbnailSide, kThumbnailSide);
    auto thumbnail = std::make_shared<ImageView>(thumb);
    thumbnail->setImage(photo);
    thumbnail->setContentMode(ContentMode::ScaleAspectFit);
    thumbnail->setAutoresizingMask(Autoresizing::FlexibleLeftMargin |
                                   Autoresizing::FlexibleRightMargin);
    root->addSubview(thumbnail);
    chooseButton_ = barButton(
        {(width - kBarButtonWidth) / 2, thumb.maxY() + 16, kBarButtonWidth, kButtonHeight},
        "Choose");
    chooseButton_->setAutoresizingMask(Autoresizing::FlexibleLeftMargin |
                                       Autoresizing::FlexibleRightMargin);
    chooseButton_->addTarget(
        self, [this, photo](Control&) { pickImage(photo); }, ControlEvent::TouchUpInside,
        "choose:");
    root->addSubview(chooseButton_);
  }
  setView(root);
}

void ImagePickerController::viewDidAppear(bool /*animated*/) {
  if (appeared_) return;  // a scripted answer is taken at the first appearance only
  appeared_ = true;
  auto self = std::static_pointer_cast<ImagePickerController>(shared_from_this());
  // noteShown records this picker as the last one shown and takes the next queued answer, if there
  // is one.
  auto scripted = ImagePickerControls::noteShown(self);
  if (!scripted) return;
  Weak<ImagePickerController> weak = self;
  // The answer runs on a later turn of the main queue, after the appearance has finished. The weak
  // capture drops it if the picker is gone by then.
  DispatchQueue::main().async([weak, answer = std::move(*scripted)] {
    auto picker = weak.lock();
    if (!picker) return;
    if (answer.pick) {
      picker->pickImage(answer.image);
    } else {
      picker->cancel();
    }
  });
}

void ImagePickerController::pickImage(std::shared_ptr<Image> image) {
  UI_ASSERT_MAIN_THREAD();
  // A second answer is ignored, whether it comes from a button, a script or a caller.
  if (answered_) return;
  answered_ = true;
  // The strong reference keeps the picker alive while the delegate runs, even if the delegate
  // dismisses and releases it.
  auto keep = shared_from_this();
  ImagePickerMediaInfo info;
  info.originalImage = std::move(image);
  // With no live delegate, the picker still counts as answered.
  if (auto d = delegate()) d->imagePickerController(*this, info);
}

void ImagePickerController::cancel() {
  UI_ASSERT_MAIN_THREAD();
  // This shares the answered_ flag with pickImage, so a cancel after a pick does nothing, and the
  // reverse holds too.
  if (answered_) return;
  answered_ = true;
  auto keep = shared_from_this();
  if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

void ImagePickerControls::setSourceTypeAvailable(ImagePickerSourceType sourceType, bool available) {
  std::lock_guard lock(state().mutex);
  (sourceType == ImagePickerSourceType::Camera ? state().camera : state().library) = available;
}

void ImagePickerControls::setLibraryPhoto(std::shared_ptr<Image> photo) {
  std::lock_guard lock(state().mutex);
  state().photo = std::move(photo);
}

std::shared_ptr<Image> ImagePickerControls::libraryPhoto() {
  std::lock_guard lock(state().mutex);
  // A copy of the pointer is returned under the lock, so the caller holds the photo even if it is
  // replaced afterwards.
  return state().photo;
}

void ImagePickerControls::scriptPick(std::shared_ptr<Image> image) {
  std::lock_guard lock(state().mutex);
  // Answers form a queue, and each picker that appears takes the one at the front.
  state().scripted.push_back({true, std::move(image)});
}

void ImagePickerControls::scriptCancel() {
  std::lock_guard lock(state().mutex);
  state().scripted.push_back({false, nullptr});
}

Ref<ImagePickerController> ImagePickerControls::lastShown() {
  std::lock_guard lock(state().mutex);
  // This is null once the last shown picker has been destroyed.
  return state().last.lock();
}

void ImagePickerControls::resetForTesting() {
  std::lock_guard lock(state().mutex);
  state().camera = false;
  state().library = true;
  state().photo.reset();
  state().scripted.clear();
  state().last.reset();
}

std::optional<ImagePickerControls::Scripted> ImagePickerControls::noteShown(
    const Ref<ImagePickerController>& picker) {
  std::lock_guard lock(state().mutex);
  // last is recorded even when no answer is queued.
  state().last = picker;
  if (state().scripted.empty()) return std::nullopt;
  // Answers are taken first in, first out.
  Scripted answer = std::move(state().scripted.front());
  state().scripted.pop_front();
  return answer;
}

}  // namespace platform::ui
