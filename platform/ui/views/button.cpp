/*
 * Keeps a button's title label and image view in step with its control state. Each per-state
 * setter stores or erases an entry in its map and calls refresh. refresh resolves the current
 * state's values through lookup, pushes them into the two subviews and positions them with
 * placeContent. Inset, size and layout changes only reposition the subviews.
 */
#include "platform/ui/views/button.h"

#include <algorithm>
#include <cmath>

namespace platform::ui {

Button::Button(ButtonType type, Rect frame)
    : Control(frame),
      type_(type),
      titleLabel_(std::make_shared<Label>()),
      imageView_(std::make_shared<ImageView>()) {
  // Both subviews are private parts, and only placeContent sets their frames.
  titleLabel_->setPrivatePart(true);
  imageView_->setPrivatePart(true);
  titleLabel_->setFont(Font::systemFontOfSize(15));
  titleLabel_->setTextAlignment(TextAlignment::Center);
  // A title wider than the button is cut in the middle, as the phone does.
  titleLabel_->setLineBreakMode(LineBreakMode::TruncateMiddle);
  addSubview(imageView_);
  addSubview(titleLabel_);
  // Applies the empty maps from the start: an empty title and a hidden image view.
  refresh();
}

Ref<Button> Button::buttonWithType(ButtonType type) {
  return std::make_shared<Button>(type);
}

Ref<Button> Button::make(Rect frame, ButtonType type) {
  return std::make_shared<Button>(type, frame);
}

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& values, unsigned state) const {
  // An exact entry for the combined state wins. Failing that, the first single flag in the state
  // that has its own entry wins, checked as disabled, then highlighted, then selected; normal
  // comes last. For Highlighted|Selected with entries only for Selected and Normal, the Selected
  // value is used.
  if (auto it = values.find(state); it != values.end()) return it->second;
  for (unsigned single :
       {ControlState::Disabled, ControlState::Highlighted, ControlState::Selected}) {
    if (!(state & single)) continue;
    if (auto it = values.find(single); it != values.end()) return it->second;
  }
  if (auto it = values.find(ControlState::Normal); it != values.end()) return it->second;
  return std::nullopt;
}

void Button::setTitle(std::optional<std::string> title, unsigned forState) {
  if (title) {
    titles_[forState] = std::move(*title);
  } else {
    // Passing nullopt removes the entry, so this state falls back through lookup again.
    titles_.erase(forState);
  }
  refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const {
  return lookup(titles_, state);
}

void Button::setTitleColor(std::optional<Color> color, unsigned forState) {
  if (color) {
    titleColors_[forState] = *color;
  } else {
    titleColors_.erase(forState);
  }
  refresh();
}

Color Button::titleColorForState(unsigned state) const {
  if (auto color = lookup(titleColors_, state)) return *color;
  // Reached only when no entry exists, not even one for Normal.
  return type_ == ButtonType::System ? Color::systemBlue() : Color::whiteColor();
}

void Button::setImage(std::shared_ptr<Image> image, unsigned forState) {
  if (image) {
    images_[forState] = std::move(image);
  } else {
    images_.erase(forState);
  }
  refresh();
}

std::shared_ptr<Image> Button::imageForState(unsigned state) const {
  return lookup(images_, state).value_or(nullptr);
}

void Button::setBackgroundImage(std::shared_ptr<Image> image, unsigned forState) {
  if (image) {
    backgroundImages_[forState] = std::move(image);
  } else {
    backgroundImages_.erase(forState);
  }
  refresh();
}

std::shared_ptr<Image> Button::backgroundImageForState(unsigned state) const {
  return lookup(backgroundImages_, state).value_or(nullptr);
}

std::string Button::currentTitle() const {
  return titleForState(state()).value_or("");
}
Color Button::currentTitleColor() const {
  return titleColorForState(state());
}
std::shared_ptr<Image> Button::currentImage() const {
  return imageForState(state());
}
std::shared_ptr<Image> Button::currentBackgroundImage() const {
  return backgroundImageForState(state());
}

void Button::setImageEdgeInsets(Insets insets) {
  imageEdgeInsets_ = insets;
  placeContent();
}

void Button::setTitleEdgeInsets(Insets insets) {
  titleEdgeInsets_ = insets;
  placeContent();
}

void Button::setContentEdgeInsets(Insets insets) {
  contentEdgeInsets_ = insets;
  placeContent();
}

void Button::stateDidChange() {
  refresh();
}

void Button::didChangeSize(Size /*oldSize*/) {
  placeContent();
}

void Button::layoutSubviews() {
  placeContent();
}

void Button::refresh() {
  titleLabel_->setText(currentTitle());
  titleLabel_->setTextColor(currentTitleColor());
  imageView_->setImage(currentImage());
  // With no image the view is hidden, and placeContent gives it zero size.
  imageView_->setHidden(currentImage() == nullptr);
  invalidateIntrinsicContentSize();
  placeContent();
}

void Button::placeContent() {
  const Size imageSize = currentImage() ? currentImage()->size() : Size{};
  const Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({});
  const Rect content = bounds().inset(contentEdgeInsets_);
  // The title never gets more than the room the image leaves.
  const double titleWidth =
      std::min(titleSize.width, std::max(0.0, content.width() - imageSize.width));
  // Take a 100-wide content rect with a 20-wide image. A 40-wide title gives total 60 and x starts
  // at 20. A 100-wide title is cut to 80, and x starts at 0.
  const double total = imageSize.width + titleWidth;
  double x = content.minX() + (content.width() - total) / 2;
  // Edge insets move a part instead of shrinking it, by left minus right across and top minus
  // bottom down.
  imageView_->setFrame(
      Rect(x, content.midY() - imageSize.height / 2, imageSize.width, imageSize.height)
          .offset(imageEdgeInsets_.left - imageEdgeInsets_.right,
                  imageEdgeInsets_.top - imageEdgeInsets_.bottom));
  x += imageSize.width;
  titleLabel_->setFrame(
      Rect(x, content.midY() - titleSize.height / 2, titleWidth, titleSize.height)
          .offset(titleEdgeInsets_.left - titleEdgeInsets_.right,
                  titleEdgeInsets_.top - titleEdgeInsets_.bottom));
}

Size Button::sizeThatFits(Size /*size*/) const {
  const auto image = currentImage();
  const Size imageSize = image ? image->size() : Size{};
  const Size titleSize = titleLabel_->text().empty() ? Size{} : titleLabel_->sizeThatFits({});
  // The size argument is ignored. Image and title sit side by side, so their widths add and the
  // taller sets the height; image and title edge insets are not counted.
  return {imageSize.width + titleSize.width + contentEdgeInsets_.left + contentEdgeInsets_.right,
          std::max(imageSize.height, titleSize.height) + contentEdgeInsets_.top +
              contentEdgeInsets_.bottom};
}

Size Button::intrinsicContentSize() const {
  return sizeThatFits({});
}

}  // namespace platform::ui
