/*
 * Builds and runs the crop view. initUI stacks the working area, the crop frame holding the photo,
 * the shade with the frame cut out and the top bar with back and OK. The three gestures change
 * only the photo view's centre and transform, each resetting its recognizer so the next callback
 * brings just the new change. OK renders the frame's view into an image with drawImageViews and
 * hands it to the callback; both buttons then end in fadeOutAndReset, which restores the photo's
 * set-up frame and identity transform.
 */
#include "sdk/ui/image_clip_view.h"

#include <numbers>

#include "platform/ui/scene/screen.h"
#include "platform/ui/views/layer.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/localized_language.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/screen_kit.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {
namespace {

namespace ui = platform::ui;
using ui::Rect;
using ui::Transform;

constexpr double kButtonFontSize = 18;
constexpr double kButtonTop = 17;
constexpr double kTallPhoneButtonTop = 61;
constexpr double kOkLift = 9;

// From `child`'s own coordinates to its superview's: about the bounds'
// centre, through the transform, to the child's centre.
Transform toSuperview(const ui::View& child) {
  const Rect b = child.bounds();
  return Transform::translation(-b.midX(), -b.midY())
      .concat(child.transform())
      .concat(Transform::translation(child.center().x, child.center().y));
}

void drawImageViews(const ui::View& parent, const Transform& parentToCanvas,
                    ImageClipView::ImageRef& canvas) {
  for (const auto& child : parent.subviews()) {
    // A skipped view takes all its subviews with it, since the recursion below is not reached for
    // it.
    if (child->isHidden() || child->alpha() < 0.01) continue;
    // A point in the child goes to the parent first, then through the parent's own mapping to the
    // canvas.
    const Transform childToCanvas = toSuperview(*child).concat(parentToCanvas);
    const auto* imageView = dynamic_cast<const ui::ImageView*>(child.get());
    if (imageView && imageView->image()) {
      const auto& image = imageView->image();
      const ui::Size size = image->size();
      const Rect b = imageView->bounds();
      // A zero-sized image would divide by zero in the scale, so it is not drawn, though its
      // subviews still are.
      if (size.width > 0 && size.height > 0) {
        // Stretches the image over the view's bounds: a 200x100 image in bounds 0,0,400,100 scales
        // by 2 and 1.
        const Transform imageToView =
            Transform::scale(b.width() / size.width, b.height() / size.height)
                .concat(Transform::translation(b.minX(), b.minY()));
        // Each draw returns a new image that replaces the canvas, so later siblings and deeper
        // views land on top.
        canvas = canvas->drawingImage(*image, imageToView.concat(childToCanvas));
      }
    }
    drawImageViews(*child, childToCanvas, canvas);
  }
}

}  // namespace

ui::Ref<ImageClipView> ImageClipView::make(Rect frame, CallBack callBack) {
  // This overload always uses the circle frame and a black background.
  auto view = std::make_shared<ImageClipView>(Key{}, frame, kClipCircle, std::move(callBack));
  view->setBackgroundColor(ui::Color::black());
  view->initUI();
  return view;
}

ui::Ref<ImageClipView> ImageClipView::make(Rect frame, long long clipType, CallBack callBack) {
  auto view = std::make_shared<ImageClipView>(Key{}, frame, clipType, std::move(callBack));
  view->setBackgroundColor(ui::Color::whiteColor());
  view->initUI();
  return view;
}

ImageClipView::ImageClipView(Key, Rect frame, long long clipType, CallBack callBack)
    : View(frame), clipType_(clipType), callBack_(std::move(callBack)) {}

void ImageClipView::initUI() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // operateView_ must exist before headerFrame and addDimming, which both read its bounds.
  operateView_ = View::make(bounds());
  operateView_->setCenter(bounds().center());
  operateView_->setBackgroundColor(ui::Color::whiteColor());
  operateView_->setClipsToBounds(true);
  addSubview(operateView_);
  // The gestures sit on the working area, so a touch anywhere in it moves the photo, not only on
  // the photo itself.
  addGR(*operateView_);

  headerView_ = View::make(headerFrame());
  operateView_->addSubview(headerView_);

  imageView_ = std::make_shared<ui::ImageView>(headerView_->bounds());
  imageView_->setUserInteractionEnabled(true);
  headerView_->addSubview(imageView_);
  // Read after placement; fadeOutAndReset puts the photo back into this frame.
  imageViewFrame_ = imageView_->frame();

  // The shade goes above the header so it covers the photo outside the cut-out; the bar is added
  // to this view after the working area, so it sits on top.
  addDimming();
  addCancelAndCertainButton();
}

Rect ImageClipView::headerFrame() const {
  const double width = bounds().width();
  ui::Size size{kCircleSide, kCircleSide};
  if (clipType_ == kClipWide) {
    // Full width at 0.8 height: 375 wide gives 375x300.
    size = {width, width * 0.8};
  } else if (clipType_ == kClipTall) {
    const bool smallPhone = ui::Screen::mainScreen().currentModeSize() == ui::Size{640, 960};
    // A 640x960 mode takes 0.8 of the width, others 0.85, then 1.5 times that high: 375 wide gives
    // 318.75x478.125.
    const double w = width * (smallPhone ? 0.8 : 0.85);
    size = {w, w * 1.5};
  }
  // The frame is in operateView_'s coordinates, since the header is its subview.
  const ui::Point centre = operateView_->bounds().center();
  return {centre.x - size.width / 2, centre.y - size.height / 2, size.width, size.height};
}

void ImageClipView::addDimming() {
  const Rect area = operateView_->bounds();
  dimmingView_ = View::make(area);
  dimmingView_->setUserInteractionEnabled(false);
  auto shade = std::make_shared<ui::ShapeLayer>();
  shade->frame = {0, 0, area.width(), area.height()};
  shade->fillColor = LocalizedColor::colorWithHexString("000000", kDimAlpha);
  shade->path.addRect({0, 0, area.width(), area.height()});
  // The crop frame is cut out of the shade by the even-odd rule, so the
  // direction its outline runs in does not matter.
  if (clipType_ == kClipCircle) {
    // Centred on the same point as headerFrame, so the 112.5 radius hole matches the circular crop
    // frame.
    shade->path.addArc(area.center(), kCircleSide / 2, 0, 2 * std::numbers::pi, true);
  } else {
    shade->path.addRect(headerView_->frame());
  }
  shade->evenOddFill = true;
  dimmingView_->layer().addSublayer(shade);
  operateView_->addSubview(dimmingView_);
}

void ImageClipView::addCancelAndCertainButton() {
  const double screenWidth = ui::Screen::mainScreen().bounds().width();
  // Upright notch phones get the taller bar and buttons lower down, clear of the notch.
  const bool tall = isUprightNotchPhone();
  const double top = tall ? kTallPhoneButtonTop : kButtonTop;
  auto bar = View::make({0, 0, screenWidth, tall ? kTallPhoneBarHeight : kBarHeight});
  bar->setBackgroundColor(LocalizedColor::colorWithHexString("000000", 1));
  addSubview(bar);

  // shared_from_this works only once make_shared owns the view, which is why make calls initUI
  // rather than the constructor.
  auto self = std::static_pointer_cast<ImageClipView>(shared_from_this());
  backButton_ = ui::Button::make({10, top, 10, 18});
  backButton_->setBackgroundImage(orvelImgWithNamed("icon_back.png"), ui::ControlState::Normal);
  backButton_->titleLabel().setFont(ui::Font::systemFontOfSize(kButtonFontSize));
  backButton_->addTarget(
      self, [this](ui::Control&) { cancelBtnClick(); }, ui::ControlEvent::TouchUpInside,
      "cancelBtnClick");
  bar->addSubview(backButton_);

  // 10 pt in from the right edge and 9 pt above the back button's top, so 8 on the short bar and
  // 52 on the tall one.
  okButton_ = ui::Button::make({screenWidth - 80, top - kOkLift, 70, 37});
  okButton_->titleLabel().setFont(ui::Font::systemFontOfSize(kButtonFontSize));
  okButton_->setTitle(LocalizedLanguage::langagelocalSr("OK"), ui::ControlState::Normal);
  okButton_->setTitleColor(ui::Color::whiteColor(), ui::ControlState::Normal);
  okButton_->setBackgroundColor(LocalizedColor::colorWithHexString("FF774E", 1));
  okButton_->layer().cornerRadius = 9;
  okButton_->setClipsToBounds(true);
  okButton_->addTarget(
      self, [this](ui::Control&) { sureAction(); }, ui::ControlEvent::TouchUpInside, "sureAction");
  bar->addSubview(okButton_);
}

void ImageClipView::addGR(ui::View& view) {
  auto self = std::static_pointer_cast<ImageClipView>(shared_from_this());
  auto pan = std::make_shared<ui::PanGestureRecognizer>(self, [this](ui::GestureRecognizer& r) {
    panAction(static_cast<ui::PanGestureRecognizer&>(r));
  });
  view.addGestureRecognizer(pan);
  auto rotation =
      std::make_shared<ui::RotationGestureRecognizer>(self, [this](ui::GestureRecognizer& r) {
        rotationAction(static_cast<ui::RotationGestureRecognizer&>(r));
      });
  // Only the rotation recognizer takes this view as delegate; gestureRecognizer answers true,
  // letting it run alongside the pan and pinch.
  rotation->setDelegate(std::weak_ptr<ui::GestureRecognizerDelegate>(self));
  view.addGestureRecognizer(rotation);
  auto pinch = std::make_shared<ui::PinchGestureRecognizer>(self, [this](ui::GestureRecognizer& r) {
    pinchAction(static_cast<ui::PinchGestureRecognizer&>(r));
  });
  view.addGestureRecognizer(pinch);
}

void ImageClipView::setImage(ImageRef image) {
  SDK_UI_ASSERT_MAIN_THREAD();
  image_ = std::move(image);
  imageView_->setImage(image_);
  // No picture, no size to follow: the photo's frame stays.
  if (!image_ || image_->size().width <= 0) return;
  const ui::Point centre = imageView_->center();
  const double width = bounds().width();
  // A 1000x750 photo in a 375-wide view becomes 375x281.25.
  const double height = width * image_->size().height / image_->size().width;
  imageView_->setFrame({0, 0, width, height});
  imageView_->setCenter(centre);
}

void ImageClipView::panAction(ui::PanGestureRecognizer& pan) {
  const ui::Point moved = pan.translationInView(operateView_.get());
  imageView_->setCenter(imageView_->center() + moved);
  // Zeroing the translation makes each callback deliver only the movement since the last one.
  pan.setTranslation({0, 0}, operateView_.get());
}

void ImageClipView::rotationAction(ui::RotationGestureRecognizer& rotation) {
  imageView_->setTransform(
      Transform::rotation(rotation.rotation()).concat(imageView_->transform()));
  // Zeroed so each callback adds only what turned since the last one.
  rotation.setRotation(0);
}

void ImageClipView::pinchAction(ui::PinchGestureRecognizer& pinch) {
  const double scale = pinch.scale();
  imageView_->setTransform(Transform::scale(scale, scale).concat(imageView_->transform()));
  // Reset to 1, so successive steps multiply: 1.1 then 1.1 gives 1.21.
  pinch.setScale(1);
}

bool ImageClipView::gestureRecognizer(ui::GestureRecognizer& /*recognizer*/,
                                      ui::GestureRecognizer& /*other*/) {
  return true;
}

void ImageClipView::cancelBtnClick() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // Keeps this view referenced to the end of the method even if the callback drops every other
  // reference.
  auto keep = shared_from_this();
  if (callBack_) callBack_(nullptr);
  fadeOutAndReset();
}

void ImageClipView::sureAction() {
  SDK_UI_ASSERT_MAIN_THREAD();
  auto keep = shared_from_this();
  // The light grey shows in the snapshot wherever the photo does not reach; the header is cleared
  // again straight after.
  headerView_->setBackgroundColor(ui::Color::lightGray());
  if (callBack_) callBack_(getImageFromView(*headerView_));
  headerView_->setBackgroundColor(ui::Color::clear());
  fadeOutAndReset();
}

void ImageClipView::fadeOutAndReset() {
  auto self = std::static_pointer_cast<ImageClipView>(shared_from_this());
  // Both blocks hold the view, so it lives until the completion has run.
  View::animateWithDuration(
      kFadeDuration, [self] { self->setAlpha(0); },
      [self](bool) {
        self->setHidden(true);
        // Alpha returns to 1 while hidden, so showing the view again needs only setHidden(false).
        self->setAlpha(1);
        self->imageView_->setTransform(Transform::identity());
        self->imageView_->setFrame(self->imageViewFrame_);
      });
}

ImageClipView::ImageRef ImageClipView::getImageFromView(const ui::View& view) {
  const Rect b = view.bounds();
  // The canvas starts as the bounds' size at scale 1, filled with the view's background colour.
  ImageRef canvas = platform::ui::Image::solidColor(b.size, view.backgroundColor(), 1);
  // Moves the bounds' origin to the canvas's origin, so a view whose bounds start at 10,10 draws
  // its point 10,10 at 0,0.
  drawImageViews(view, Transform::translation(-b.minX(), -b.minY()), canvas);
  return canvas;
}

}  // namespace sdk
