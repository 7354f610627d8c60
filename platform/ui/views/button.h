// Buttons: title, title colour, image and background image per control
// state (a state without its own value falls back to the normal state's).
// Custom buttons default to a white title, system buttons to (0,122,255).
// The title label and image view are private parts laid out by the button.
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/graphics/image.h"
#include "platform/ui/views/control.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"

namespace platform::ui {

enum class ButtonType { Custom = 0, System = 1 };

class Button : public Control {
 public:
  explicit Button(ButtonType type = ButtonType::Custom, Rect frame = {});
  // buttonWithType: / initWithFrame: (custom).
  static Ref<Button> buttonWithType(ButtonType type);
  static Ref<Button> make(Rect frame = {}, ButtonType type = ButtonType::Custom);

  ButtonType buttonType() const { return type_; }

  void setTitle(std::optional<std::string> title, unsigned forState);
  std::optional<std::string> titleForState(unsigned state) const;
  void setTitleColor(std::optional<Color> color, unsigned forState);
  Color titleColorForState(unsigned state) const;
  void setImage(std::shared_ptr<Image> image, unsigned forState);
  std::shared_ptr<Image> imageForState(unsigned state) const;
  void setBackgroundImage(std::shared_ptr<Image> image, unsigned forState);
  std::shared_ptr<Image> backgroundImageForState(unsigned state) const;

  // For the current state.
  std::string currentTitle() const;
  Color currentTitleColor() const;
  std::shared_ptr<Image> currentImage() const;
  std::shared_ptr<Image> currentBackgroundImage() const;

  Label& titleLabel() { return *titleLabel_; }
  ImageView& imageView() { return *imageView_; }

  Insets imageEdgeInsets() const { return imageEdgeInsets_; }
  void setImageEdgeInsets(Insets insets);
  Insets titleEdgeInsets() const { return titleEdgeInsets_; }
  void setTitleEdgeInsets(Insets insets);
  Insets contentEdgeInsets() const { return contentEdgeInsets_; }
  void setContentEdgeInsets(Insets insets);

  std::string displayText() const override { return currentTitle(); }
  Size intrinsicContentSize() const override;
  Size sizeThatFits(Size size) const override;
  void layoutSubviews() override;

 protected:
  void stateDidChange() override;
  void didChangeSize(Size oldSize) override;

 private:
  template <class T>
  std::optional<T> lookup(const std::map<unsigned, T>& values, unsigned state) const;
  void refresh();
  void placeContent();

  ButtonType type_;
  Ref<Label> titleLabel_;
  Ref<ImageView> imageView_;
  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_;
  std::map<unsigned, std::shared_ptr<Image>> images_;
  std::map<unsigned, std::shared_ptr<Image>> backgroundImages_;
  Insets imageEdgeInsets_;
  Insets titleEdgeInsets_;
  Insets contentEdgeInsets_;
};

}  // namespace platform::ui
