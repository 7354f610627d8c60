/*
 * Draws three kinds of overlay on a host view: a spinning wait box, a timed result box and a timed
 * error message. Each overlay is a cover view pinned to the host's edges that holds one box tagged
 * kBoxTag. bakgouView_ holds the cover only while a wait box is up. showRightResult and
 * showNetError reuse that cover through coverFor and boxIn, then hand it to a run-loop timer that
 * closes it after its lifetime. dismiss() closes a wait box at once and restores host touches; the
 * timer and button overloads close a given cover.
 */
#include "sdk/ui/activity_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/text/text_measurer.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "sdk/ui/localized_color.h"
#include "sdk/ui/orvel_image.h"
#include "sdk/ui/ui_main_thread.h"

namespace sdk {

namespace ui = platform::ui;

namespace {

using A = ui::LayoutAttribute;
using ConstraintList = std::vector<ui::Ref<ui::LayoutConstraint>>;

constexpr int kSdkFontWeight = 4;
constexpr const char* kWaitTextColorKey = "等待文字颜色";
constexpr const char* kTitleColorKey = "主标题文字颜色";
constexpr const char* kHintColorKey = "正文提示色";

// A translucent dark gray set on the cover behind the wait and result boxes.
ui::Color coverColor() {
  return ui::Color::rgb255(50, 50, 50, 0.4);
}

ui::Font sdkFont(double size) {
  return LocalizedColor::configPingFangFontWithSize(size, kSdkFontWeight);
}

// The text's bounding size for the font, at most `maxWidth` wide.
ui::Size measure(const std::string& text, const ui::Font& font, double maxWidth) {
  ui::TextAttributes attributes;
  attributes.font = font;
  return ui::boundingRectWithSize(text, {maxWidth, ui::kUnboundedWidth},
                                  ui::TextDrawingOptions::UsesLineFragmentOrigin, attributes)
      .size;
}

ui::Ref<ui::LayoutConstraint> equal(ui::View* item, A attribute, ui::View* to, A toAttribute,
                                    double constant = 0) {
  // Each constrained view has autoresizing translation turned off, so only these constraints place
  // it.
  item->setTranslatesAutoresizingMaskIntoConstraints(false);
  return ui::LayoutConstraint::constraintWithItem(item, attribute, ui::LayoutRelation::Equal, to,
                                                  toAttribute, 1, constant);
}

ui::Ref<ui::LayoutConstraint> fixed(ui::View* item, A attribute, double constant) {
  item->setTranslatesAutoresizingMaskIntoConstraints(false);
  // With no second item, the constraint is a fixed size.
  return ui::LayoutConstraint::constraintWithItem(item, attribute, ui::LayoutRelation::Equal,
                                                  nullptr, A::NotAnAttribute, 1, constant);
}

ui::Ref<ui::Label> oneLineLabel(const std::string& text, const ui::Font& font, ui::Color color) {
  auto label = ui::Label::make({}, text);
  label->setNumberOfLines(1);
  label->setBackgroundColor(ui::Color::clear());
  label->setTextAlignment(ui::TextAlignment::Left);
  label->setFont(font);
  label->setTextColor(color);
  return label;
}

// Pins the cover to the host's four edges (constraints held by the host),
// after dropping the cover's own earlier constraints.
void pinCover(ui::View& cover, ui::View& host) {
  // Clears the constraints the cover holds, such as the center and size constraints of a box from
  // an earlier overlay, so a reused cover gets only fresh ones.
  cover.removeConstraints(std::vector(cover.constraints()));
  ConstraintList edges;
  for (A attribute : {A::Top, A::Leading, A::Bottom, A::Trailing}) {
    edges.push_back(equal(&cover, attribute, &host, attribute));
  }
  host.addConstraints(edges);
}

// The cover a closing button lies in: its superview.
ui::Ref<ui::View> coverOf(ui::Button& button) {
  // Only a button that is a direct child of the cover can close it this way.
  return ui::refOf(button.superview());
}

}  // namespace

// ---- covers and boxes ---------------------------------------------------------------

ui::Ref<ui::View> ActivityView::coverFor(ui::View& host) {
  // A wait cover that is still up is reused. Removing and re-adding it places it above the host's
  // other subviews.
  ui::Ref<ui::View> cover = bakgouView_;
  if (!cover) cover = ui::View::make(host.bounds());
  cover->removeFromSuperview();
  host.addSubview(cover);
  pinCover(*cover, host);
  return cover;
}

ui::Ref<ui::View> ActivityView::boxIn(ui::View& cover) {
  // The first tagged box is reused, emptied of its children; when there is none, a new tagged box
  // is made.
  for (const auto& child : cover.subviews()) {
    if (child->tag() != kBoxTag) continue;
    auto box = child;
    const auto contents = box->subviews();
    for (const auto& inner : contents) inner->removeFromSuperview();
    return box;
  }
  auto box = ui::View::make();
  box->setTag(kBoxTag);
  cover.addSubview(box);
  return box;
}

// ---- the wait box ---------------------------------------------------------------------

void ActivityView::showWait(ui::View& host, const std::string& label, double /*offset*/) {
  SDK_UI_ASSERT_MAIN_THREAD();
  // An earlier wait box of this object goes first, host touches restored.
  dismiss();

  // Host touches stay off while waiting; dismiss(), the result box or the error box turns them
  // back on.
  host.setUserInteractionEnabled(false);
  bakgouView_ = ui::View::make(host.bounds());
  ui::View& cover = *bakgouView_;
  host.addSubview(bakgouView_);
  cover.setBackgroundColor(coverColor());
  pinCover(cover, host);

  auto box = ui::View::make();
  box->setTag(kBoxTag);
  cover.addSubview(box);
  box->layer().contents = orvelImgWithNamed("waitlog bg");
  box->layer().cornerRadius = 3.5;
  box->setClipsToBounds(true);

  auto indicator = ui::ImageView::make(orvelImgWithNamed("indicatorwait.png"));
  box->addSubview(indicator);
  // One full turn per second. Cumulative, so each repeat continues from the last angle; it is kept
  // on completion, so it is not removed when it ends.
  ui::LayerAnimation rotation;
  rotation.keyPath = "transform.rotation.z";
  rotation.fromValue = 0;
  rotation.toValue = 2 * std::numbers::pi;
  rotation.duration = 1.0;
  rotation.cumulative = true;
  rotation.repeatCount = 10000;
  rotation.removedOnCompletion = false;
  indicator->layer().addAnimation(rotation, "rotationAnimation");

  const ui::Font font = sdkFont(12);
  auto text = ui::Label::make({}, label);
  text->setTextColor(LocalizedColor::sharedInstance().colorForKey(kWaitTextColorKey));
  text->setNumberOfLines(0);
  text->setFont(font);
  text->setTextAlignment(ui::TextAlignment::Center);
  text->setBackgroundColor(ui::Color::clear());
  text->setTag(kWaitLabelTag);
  box->addSubview(text);

  // The text is measured 20 narrower than the host so that the box, 20 wider than the text, still
  // fits.
  const double hostWidth = host.bounds().width();
  const ui::Size measured = measure(label, font, hostWidth - 20);
  // With a 320-wide host, measured width 150 gives 170; measured 310 gives 330, which does not
  // fit, so the width becomes 310. Either value is then raised to kMinimumWaitSide if smaller.
  double width = measured.width + 20 < hostWidth ? measured.width + 20 : hostWidth - 10;
  width = std::max(width, kMinimumWaitSide);
  // The 60 extra covers the text's top offset of 50, which leaves room for the indicator at 12,
  // plus a margin below the text.
  const double height = std::max(measured.height + 60, kMinimumWaitSide);

  cover.addConstraints({equal(box.get(), A::CenterX, &cover, A::CenterX),
                        equal(box.get(), A::CenterY, &cover, A::CenterY),
                        fixed(box.get(), A::Width, width), fixed(box.get(), A::Height, height)});
  box->addConstraints({equal(indicator.get(), A::CenterX, box.get(), A::CenterX),
                       equal(indicator.get(), A::Top, box.get(), A::Top, 12),
                       equal(text.get(), A::Top, box.get(), A::Top, 50),
                       equal(text.get(), A::Leading, box.get(), A::Leading),
                       equal(text.get(), A::Trailing, box.get(), A::Trailing),
                       fixed(text.get(), A::Height, measured.height + 5)});
  // The layout is applied before the animation, so the box animates from its final frame.
  host.layoutIfNeeded();

  // The box starts squashed to a tenth of its height and grows back over kOpenDuration.
  box->setTransform(ui::Transform::scale(1, 0.1));
  ui::View::animateWithDuration(kOpenDuration,
                                [&box] { box->setTransform(ui::Transform::identity()); });
}

// ---- the result box --------------------------------------------------------------------

void ActivityView::showRightResult(ui::View& host, const std::string& labelOne,
                                   const std::string& labelTwo, ui::Color labelTwoColor,
                                   const std::string& labelThr, double offset) {
  SDK_UI_ASSERT_MAIN_THREAD();
  // A result box does not block the host, so its touches come back on.
  host.setUserInteractionEnabled(true);
  ui::Ref<ui::View> cover = coverFor(host);
  cover->setBackgroundColor(coverColor());

  ui::Ref<ui::View> box = boxIn(*cover);
  box->layer().cornerRadius = 10;
  box->setClipsToBounds(true);
  box->layer().contents = orvelImgWithNamed("autolog bg");

  const ui::Font lineFont = sdkFont(14);
  const ui::Font hintFont = sdkFont(16);
  auto first = oneLineLabel(labelOne, lineFont,
                            LocalizedColor::sharedInstance().colorForKey(kTitleColorKey));
  auto second = oneLineLabel(labelTwo, lineFont, labelTwoColor);
  auto mark = ui::ImageView::make(orvelImgWithNamed("indicatorsuccess.png"));
  auto third =
      oneLineLabel(labelThr, hintFont, LocalizedColor::sharedInstance().colorForKey(kHintColorKey));
  for (const ui::Ref<ui::View>& view : std::vector<ui::Ref<ui::View>>{first, second, mark, third}) {
    box->addSubview(view);
  }

  const double maxWidth = host.bounds().width() - 128;
  const ui::Size a = measure(labelOne, lineFont, maxWidth);
  const ui::Size b = measure(labelTwo, lineFont, maxWidth);
  const ui::Size d = measure(labelThr, hintFont, maxWidth);

  // For example, a = 100, b = 60 and d = 120 give max(160, 120) + 37 = 197. On a 180-wide host
  // this becomes 170. The minimum is applied last, so it wins over the host cap.
  double width = std::max(a.width + b.width, d.width) + 37;
  if (width >= host.bounds().width()) width = host.bounds().width() - 10;
  width = std::max(width, kMinimumResultWidth);
  // The top inset of 18 and the gap of 17 below the first line are part of the 59.
  double height = a.height + 59 + d.height;
  if (height >= host.bounds().height()) height = host.bounds().height() - 10;

  cover->addConstraints({equal(box.get(), A::CenterX, cover.get(), A::CenterX),
                         equal(box.get(), A::CenterY, cover.get(), A::CenterY, offset),
                         fixed(box.get(), A::Width, width), fixed(box.get(), A::Height, height)});
  box->addConstraints({
      equal(first.get(), A::Top, box.get(), A::Top, 18),
      equal(first.get(), A::Leading, box.get(), A::CenterX, -(a.width + b.width + 4) / 2),
      fixed(first.get(), A::Width, a.width + 1),
      fixed(first.get(), A::Height, a.height + 1),
      equal(second.get(), A::Top, box.get(), A::Top, 18),
      equal(second.get(), A::Leading, first.get(), A::Trailing, 2),
      fixed(second.get(), A::Width, b.width + 1),
      fixed(second.get(), A::Height, b.height + 1),
      fixed(mark.get(), A::Width, 19),
      fixed(mark.get(), A::Height, 19),
      equal(mark.get(), A::Top, first.get(), A::Bottom, 17),
      equal(mark.get(), A::Leading, box.get(), A::CenterX, -(d.width + 28) / 2),
      equal(third.get(), A::CenterY, mark.get(), A::CenterY),
      equal(third.get(), A::Leading, mark.get(), A::Trailing, 8),
      fixed(third.get(), A::Width, d.width + 1),
      fixed(third.get(), A::Height, d.height + 1),
  });
  host.layoutIfNeeded();

  // From here the closing timer owns the cover.
  bakgouView_.reset();
  // The lambda holds the cover's Ref, which keeps the cover alive until the timer fires.
  platform::RunLoopTimer::scheduled(
      kResultLifetime, false, {},
      [cover](platform::RunLoopTimer& timer) { dismiss(timer, cover); });
}

void ActivityView::dismiss(platform::RunLoopTimer& timer, const ui::Ref<ui::View>& cover) {
  timer.invalidate();
  closeResult(cover);
}

void ActivityView::dismiss(ui::Button& button) {
  closeResult(coverOf(button));
}

// The last tagged child is used as the box. A cover with no box still closes, only without the
// collapse.
void ActivityView::closeResult(const ui::Ref<ui::View>& cover) {
  if (!cover) return;
  ui::View* box = nullptr;
  for (const auto& child : cover->subviews()) {
    if (child->tag() == kBoxTag) box = child.get();
  }
  ui::View::animateWithDuration(
      kCloseDuration,
      [box] {
        if (box) box->setTransform(ui::Transform::scale(1, 0.1));
      },
      [cover](bool) {
        // The host is found before the removal, because afterwards the cover has no superview.
        if (ui::View* host = cover->superview()) host->setUserInteractionEnabled(true);
        cover->removeFromSuperview();
      });
}

// ---- the error box ----------------------------------------------------------------------

void ActivityView::showNetError(ui::View& host, const std::string& errMsg) {
  SDK_UI_ASSERT_MAIN_THREAD();
  host.setUserInteractionEnabled(true);
  ui::Ref<ui::View> cover = coverFor(host);

  ui::Ref<ui::View> box = boxIn(*cover);
  box->setBackgroundColor(colorFromHexString("141614", 0.7));

  const ui::Font font = sdkFont(14);
  auto label = ui::Label::make({}, errMsg);
  label->setFont(font);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setNumberOfLines(0);
  label->setTextColor(ui::Color::whiteColor());
  box->addSubview(label);

  const double maxWidth = host.bounds().width() - 128;
  const ui::Size measured = measure(errMsg, font, maxWidth);
  // The box is 40 wider than the text but no wider than maxWidth: text 200 wide with maxWidth 192
  // gives 192. The label then fills the box edge to edge.
  cover->addConstraints({equal(box.get(), A::CenterX, cover.get(), A::CenterX),
                         equal(box.get(), A::CenterY, cover.get(), A::CenterY),
                         fixed(box.get(), A::Width, std::min(measured.width + 40, maxWidth)),
                         fixed(box.get(), A::Height, measured.height + 22)});
  ConstraintList edges;
  for (A attribute : {A::Top, A::Leading, A::Bottom, A::Trailing}) {
    edges.push_back(equal(label.get(), attribute, box.get(), attribute));
  }
  box->addConstraints(edges);
  host.layoutIfNeeded();

  // The cover passes to the timer here, as with the result box.
  bakgouView_.reset();
  platform::RunLoopTimer::scheduled(
      kErrorLifetime, false, {},
      [cover](platform::RunLoopTimer& timer) { dismissErrorTips(timer, cover); });
}

void ActivityView::dismissErrorTips(platform::RunLoopTimer& timer, const ui::Ref<ui::View>& cover) {
  timer.invalidate();
  closeError(cover);
}

void ActivityView::dismissErrorTips(ui::Button& button) {
  closeError(coverOf(button));
}

void ActivityView::closeError(const ui::Ref<ui::View>& cover) {
  // The error cover is removed without animation. Host touches were already turned on in
  // showNetError.
  if (cover) cover->removeFromSuperview();
}

// ---- immediate close ----------------------------------------------------------------------

void ActivityView::dismiss() {
  SDK_UI_ASSERT_MAIN_THREAD();
  // Nothing happens when no wait cover is held, either because none was shown or because it was
  // handed to a timer.
  if (!bakgouView_) return;
  // The member is emptied before the view is removed, and reset() makes sure it is empty whatever
  // the moved-from state.
  const ui::Ref<ui::View> cover = std::move(bakgouView_);
  bakgouView_.reset();
  if (ui::View* host = cover->superview()) host->setUserInteractionEnabled(true);
  cover->removeFromSuperview();
}

}  // namespace sdk
