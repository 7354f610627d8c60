/*
 * Builds the SDK's themed alert. Each of the three factories makes an empty cover view through
 * make(). It then has buildBox lay out the centred box with its title, separator and scrolling
 * message, and adds either one full-width confirm button or a row of buttons placed by
 * addRowButton. A tap on a button calls back through a closure that holds a raw pointer to the
 * alert, reaching okBtnClicked or buttonClicked, and these consult the weakly held delegate.
 * Building and showing are separate steps: OnKeyWindowshow, OnWindowshow and showOnView all go
 * through pinTo, which only attaches the finished view and makes it fill its host.
 */
#include "sdk/ui/orvels_alert_view.h"

#include <utility>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/text/text_measurer.h"
#include "sdk/core/hand_overs/hand_overs.h"
#include "sdk/core/manager/forced_logout.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/orvels_window.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {

namespace ui = platform::ui;

namespace {

constexpr const char* kTitleColorKey = "主标题文字颜色";
constexpr const char* kSeparatorColorKey = "正文分割线条色";
constexpr const char* kBodyColorKey = "正文内容色";
constexpr const char* kPrimaryBackgroundKey = "主按钮可点击状态按钮背景色";
constexpr const char* kPrimaryTitleKey = "主按钮可点击状态按钮文字色";
constexpr const char* kPrimaryBorderKey = "主按钮可点击状态按钮边框色";
constexpr const char* kGuestTitleKey = "游客按钮可点击状态按钮文字色";
constexpr const char* kGuestBorderKey = "游客按钮可点击状态按钮边框色";

// kRowLeft and kRowWidth put a row of buttons between x 30 and x 270, leaving 30 points on each
// side inside the 300-wide box.
constexpr double kRowLeft = 30;
constexpr double kRowWidth = 240;
constexpr double kRowGap = 10;
constexpr double kButtonHeight = 31;

// A theme colour at alpha 1 (red when the key is missing).
ui::Color themeColor(const char* key) {
  return LocalizedColor::sharedInstance().colorForKey(key);
}

// The Normal and Highlighted states get the same colour, so pressing a button does not change the
// colour of its title.
void styleTitle(ui::Button& button, const char* colorKey) {
  const ui::Color color = themeColor(colorKey);
  button.setTitleColor(color, ui::ControlState::Highlighted);
  button.setTitleColor(color, ui::ControlState::Normal);
}

void styleBorder(ui::Button& button, const char* colorKey) {
  // The border colour is read from the theme on every call, so a button built later picks up the
  // current theme.
  button.layer().borderWidth = 1;
  button.layer().borderColor = themeColor(colorKey);
}

void stylePrimary(ui::Button& button) {
  button.setBackgroundColor(themeColor(kPrimaryBackgroundKey));
  styleTitle(button, kPrimaryTitleKey);
  styleBorder(button, kPrimaryBorderKey);
}

// The background is clear, so in a secondary button only the border and the title carry the theme
// colour.
void styleSecondary(ui::Button& button) {
  button.setBackgroundColor(ui::Color::clear());
  styleTitle(button, kGuestTitleKey);
  styleBorder(button, kGuestBorderKey);
}

// Row geometry, in single precision as the layout was specified.
ui::Rect rowButtonFrame(int index, int count, double y) {
  // The 240-point row, minus the 10-point gaps, is split evenly. For count 3 the width is (240 -
  // 2*10)/3 ≈ 73.33. Button 2 then starts at 30 + 2*(73.33 + 10) ≈ 196.67 and ends at 270. This is
  // only called from inside the factory loops, so count is at least 1 and never divides by zero.
  const float width = (static_cast<float>(kRowWidth) - static_cast<float>(count - 1) * 10.0f) /
                      static_cast<float>(count);
  const float x = static_cast<float>(kRowLeft) + static_cast<float>(index) * (width + 10.0f);
  return {x, y, width, kButtonHeight};
}

}  // namespace

OrvelsAlertView::OrvelsAlertView() {
  // A grey at alpha 0.2 dims the window underneath, while the cover, pinned over that window,
  // takes its touches.
  setBackgroundColor({0.2, 0.2, 0.2, 0.2});
}

ui::Ref<OrvelsAlertView> OrvelsAlertView::make() {
  // The assertion sits in make(), so every factory checks that it runs on the main thread.
  SDK_UI_ASSERT_MAIN_THREAD();
  return std::make_shared<OrvelsAlertView>();
}

ui::Ref<OrvelsAlertView> OrvelsAlertView::initWithTitle(const std::string& title,
                                                        const std::string& message,
                                                        const std::string& okBtn) {
  auto alert = make();
  alert->buildBox(title, message, Form::OneButton);

  // The single button spans y 220 to 251 of the 264-high box, below the message area that ends at
  // y 200.
  auto button = ui::Button::make({31, 220, kRowWidth, kButtonHeight});
  button->layer().cornerRadius = 3;
  button->setClipsToBounds(true);
  button->setTitle(okBtn, ui::ControlState::Normal);
  button->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  stylePrimary(*button);
  // The closure captures a raw pointer rather than the Ref, so the button's closure does not own
  // the alert that in turn owns the button.
  OrvelsAlertView* raw = alert.get();
  button->addTarget(
      alert, [raw](ui::Control& sender) { raw->okBtnClicked(static_cast<ui::Button&>(sender)); },
      ui::ControlEvent::TouchUpInside, "okBtnClicked:");
  alert->mainView_->addSubview(button);
  // The button is kept both as confirmBtn_ and in buttons_, so confirmBtn() and buttons() report
  // the same button.
  alert->confirmBtn_ = button;
  alert->buttons_.push_back(button);
  return alert;
}

ui::Ref<OrvelsAlertView> OrvelsAlertView::initWithTitle(
    const std::string& title, const std::string& message,
    std::weak_ptr<OrvelsAlertViewDelegate> delegate, const std::vector<std::string>& buttons) {
  auto alert = make();
  alert->delegate_ = std::move(delegate);
  alert->buildBox(title, message, Form::Row);
  // With an empty list the loop never runs, so confirmBtn_ stays null and buttons_ stays empty.
  const int count = static_cast<int>(buttons.size());
  for (int i = 0; i < count; ++i) {
    auto button = alert->addRowButton(buttons[static_cast<std::size_t>(i)], i, count, 220);
    // A lone row button takes the one-button form's corner radius of 3; rows of two or more use
    // 10.
    button->layer().cornerRadius = count < 2 ? 3 : 10;
    if (i == 0) {
      stylePrimary(*button);
      alert->confirmBtn_ = button;
    } else {
      styleSecondary(*button);
    }
  }
  return alert;
}

ui::Ref<OrvelsAlertView> OrvelsAlertView::initWithTitle(
    const std::string& title, const std::string& message,
    std::weak_ptr<OrvelsAlertViewDelegate> delegate, const std::string& first,
    const std::string& secd) {
  auto alert = make();
  alert->delegate_ = std::move(delegate);
  alert->buildBox(title, message, Form::TwoButtons);
  const std::vector<std::string> titles{first, secd};
  for (int i = 0; i < 2; ++i) {
    // The row sits at y 200, 20 points higher than in the other forms, because this form's message
    // starts at y 50 instead of 70.
    auto button = alert->addRowButton(titles[static_cast<std::size_t>(i)], i, 2, 200);
    button->layer().cornerRadius = 10;
    if (i == 0) {
      // Unlike the row form, the first of the two buttons is drawn secondary and the second
      // primary, yet confirmBtn_ still points at the first.
      styleSecondary(*button);
      alert->confirmBtn_ = button;
    } else {
      stylePrimary(*button);
    }
  }
  return alert;
}

void OrvelsAlertView::buildBox(const std::string& title, const std::string& message, Form form) {
  mainView_ = ui::View::make();
  // The two forms ask for background files whose names differ only in case, and orvelImgWithNamed
  // looks up each name exactly as given. When neither is found, contents is null and the box has
  // no background image.
  mainView_->layer().contents =
      orvelImgWithNamed(form == Form::TwoButtons ? "alerttipbg.png" : "alertTipBg.png");
  mainView_->layer().cornerRadius = form == Form::OneButton ? 3 : 3.5;
  mainView_->setClipsToBounds(true);
  // Turning off autoresizing translation stops frame-based constraints from conflicting with the
  // ones below. Those constraints centre the box in the cover at a fixed 300 x 264.
  mainView_->setTranslatesAutoresizingMaskIntoConstraints(false);
  addSubview(mainView_);
  using A = ui::LayoutAttribute;
  const auto equal = ui::LayoutRelation::Equal;
  addConstraints({
      ui::LayoutConstraint::constraintWithItem(mainView_.get(), A::CenterX, equal, this, A::CenterX,
                                               1, 0),
      ui::LayoutConstraint::constraintWithItem(mainView_.get(), A::CenterY, equal, this, A::CenterY,
                                               1, 0),
      ui::LayoutConstraint::constraintWithItem(mainView_.get(), A::Width, equal, nullptr,
                                               A::NotAnAttribute, 1, kBoxWidth),
      ui::LayoutConstraint::constraintWithItem(mainView_.get(), A::Height, equal, nullptr,
                                               A::NotAnAttribute, 1, kBoxHeight),
  });

  titleLab_ = ui::Label::make({}, title);
  titleLab_->setFont(ui::Font::boldSystemFontOfSize(19));
  titleLab_->setTextColor(themeColor(kTitleColorKey));
  titleLab_->setNumberOfLines(1);
  titleLab_->setBackgroundColor(ui::Color::clear());
  titleLab_->setTextAlignment(ui::TextAlignment::Center);
  // The title is sized to fit, then centred horizontally in the 300-point width and vertically in
  // the 50-point band above the separator, 3 points lower. For example, a 24-high label gets y =
  // (50-24)/2+3 = 16. A title wider than 300 gets a negative x and is cut off by mainView_'s
  // clipping.
  titleLab_->sizeToFit();
  const ui::Size fitted = titleLab_->frame().size;
  titleLab_->setFrame(
      {(kBoxWidth - fitted.width) / 2, (50 - fitted.height) / 2 + 3, fitted.width, fitted.height});
  mainView_->addSubview(titleLab_);

  topLine_ = ui::ImageView::make();
  // The separator spans the same x 30 to 270 as the button rows. It is hidden in the two-button
  // form, whose message starts at y 50, where the separator would be.
  topLine_->setFrame({30, 50, 240, 1});
  topLine_->setBackgroundColor(themeColor(kSeparatorColorKey));
  topLine_->setHidden(form == Form::TwoButtons);
  mainView_->addSubview(topLine_);

  const ui::Font font = ui::Font::systemFontOfSize(16);
  const ui::Color color = themeColor(kBodyColorKey);
  // The message area is 130 high. Starting at y 70 it ends at 200, above the buttons at 220; in
  // the two-button form it runs from 50 to 180, above the buttons at 200.
  tipTextView_ = ui::TextView::make({31, form == Form::TwoButtons ? 50.0 : 70.0, 238, 130});
  ui::TextAttributes attributes;
  attributes.font = font;
  attributes.foregroundColor = color;
  tipTextView_->setAttributedText(ui::AttributedString(message, attributes));
  tipTextView_->setFont(font);
  tipTextView_->setTextColor(color);
  tipTextView_->setEditable(false);
  tipTextView_->setBackgroundColor(ui::Color::clear());
  // A long message scrolls inside the view; the box never grows.
  tipTextView_->setContentSize(
      {238, tipTextView_->sizeThatFits({238, ui::kUnboundedWidth}).height});
  mainView_->addSubview(tipTextView_);
}

ui::Ref<ui::Button> OrvelsAlertView::addRowButton(const std::string& title, int index, int count,
                                                  double y) {
  // The button's tag is its index in the row, which buttonClicked passes to the delegate.
  auto button = ui::Button::make(rowButtonFrame(index, count, y));
  button->setTitle(title, ui::ControlState::Normal);
  button->setClipsToBounds(true);
  button->titleLabel().setFont(ui::Font::boldSystemFontOfSize(15));
  button->setTag(index);
  OrvelsAlertView* raw = this;
  button->addTarget(
      ui::refOf<ui::Object>(this),
      [raw](ui::Control& sender) { raw->buttonClicked(static_cast<ui::Button&>(sender)); },
      ui::ControlEvent::TouchUpInside, "buttonClicked:");
  mainView_->addSubview(button);
  buttons_.push_back(button);
  return button;
}

// ---- showing -----------------------------------------------------------------------

void OrvelsAlertView::OnKeyWindowshow() {
  if (ui::Window* window = OrvelsWindow::sharedInstance().getCurrentWindow()) pinTo(*window);
}

void OrvelsAlertView::OnWindowshow(ui::View& view) {
  pinTo(view);
}

void OrvelsAlertView::showOnView(ui::View& view) {
  SDK_UI_ASSERT_MAIN_THREAD();
  pinTo(view);
}

void OrvelsAlertView::pinTo(ui::View& view) {
  // All four edges are set equal to the host's with constant 0, so the cover follows the host's
  // size while the box stays centred by its own constraints.
  view.addSubview(ui::refOf<ui::View>(this));
  setTranslatesAutoresizingMaskIntoConstraints(false);
  using A = ui::LayoutAttribute;
  std::vector<ui::Ref<ui::LayoutConstraint>> edges;
  for (A attribute : {A::Top, A::Leading, A::Bottom, A::Trailing}) {
    edges.push_back(ui::LayoutConstraint::constraintWithItem(
        this, attribute, ui::LayoutRelation::Equal, &view, attribute, 1, 0));
  }
  view.addConstraints(edges);
  // Layout runs at once, so the frames are settled before the alert is next drawn.
  view.layoutIfNeeded();
}

// ---- actions ----------------------------------------------------------------------------

void OrvelsAlertView::okBtnClicked(ui::Button& /*sender*/) {
  // The superview may hold the last owning reference. keepAlive keeps this alive through
  // removeFromSuperview, so the tag check that follows reads a living view.
  const ui::Ref<ui::View> keepAlive = ui::refOf<ui::View>(this);
  // The delegate hears about the tap before the alert is removed, so it can still read the alert's
  // tag and contents.
  if (auto listener = delegate_.lock()) listener->alertDidDismiss(*this);
  removeFromSuperview();
  if (tag() == kForcedLogoutAlertTag) forcedLogoutConfirmed();
}

void OrvelsAlertView::buttonClicked(ui::Button& sender) {
  // The delegate may call removeFromSuperview inside its callback, so a reference is held for the
  // rest of this method.
  const ui::Ref<ui::View> keepAlive = ui::refOf<ui::View>(this);
  if (auto listener = delegate_.lock()) {
    listener->orvelsAlertView(*this, sender.tag());
  } else {
    removeFromSuperview();
  }
}

}  // namespace sdk
