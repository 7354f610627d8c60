/*
 * Shows a dark rounded square holding a spinner, and optionally a line of text, over a host view.
 * The static helpers find the HUDs among a view's direct subviews and skip those already marked as
 * hiding. Marking happens at once in hideAnimated, and the HUD is removed from its parent either
 * at once or after a fade. showAnimated clears the mark, which also stops a pending removal.
 */
#include "platform/widgets/progress_hud.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/ui/views/layer.h"
#include "platform/ui/views/main_thread.h"

namespace platform::widgets {
namespace {

constexpr double kLabelHeight = 20;
constexpr double kMargin = 12;

// A three-quarter white ring that turns once a second.
ui::Ref<ui::View> makeSpinner() {
  const double side = ProgressHUD::kSpinnerSide;
  auto spinner = ui::View::make({0, 0, side, side});
  spinner->setUserInteractionEnabled(false);
  auto ring = std::make_shared<ui::ShapeLayer>();
  ring->frame = {0, 0, side, side};
  // The arc runs from 0 to 1.5 pi, three quarters of a circle, with a radius 3 points inside the
  // edge. At side 37 the radius is 15.5.
  ring->path.addArc({side / 2, side / 2}, side / 2 - 3, 0, 1.5 * std::numbers::pi, true);
  ring->strokeColor = ui::Color::whiteColor();
  ring->lineWidth = 4;
  ring->lineCap = ui::LineCap::Round;
  spinner->layer().addSublayer(ring);
  ui::LayerAnimation turn;
  turn.keyPath = "transform.rotation.z";
  turn.fromValue = 0;
  turn.toValue = 2 * std::numbers::pi;
  turn.duration = 1.0;
  // The rotation repeats forever and adds up from turn to turn. It is not removed when it
  // completes, so it goes on turning.
  turn.repeatCount = std::numeric_limits<double>::infinity();
  turn.cumulative = true;
  turn.removedOnCompletion = false;
  turn.timingFunction = "linear";
  spinner->layer().addAnimation(turn, "rotationAnimation");
  return spinner;
}

}  // namespace

ProgressHUD::ProgressHUD(ui::Rect frame) : ui::View(frame) {
  UI_ASSERT_MAIN_THREAD();
  // The HUD is created with the host's bounds and resizes with the host, so it keeps covering it.
  setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
  bezel_ = ui::View::make({0, 0, kBezelSide, kBezelSide});
  bezel_->setBackgroundColor(ui::Color::white(0.1, 0.8));
  bezel_->layer().cornerRadius = 10;
  bezel_->setClipsToBounds(true);
  bezel_->setPrivatePart(true);
  spinner_ = makeSpinner();
  spinner_->setPrivatePart(true);
  label_ = ui::Label::make();
  label_->setFont(ui::Font::boldSystemFontOfSize(14));
  label_->setTextColor(ui::Color::whiteColor());
  label_->setTextAlignment(ui::TextAlignment::Center);
  label_->setHidden(true);
  label_->setPrivatePart(true);
  addSubview(bezel_);
  bezel_->addSubview(spinner_);
  bezel_->addSubview(label_);
  layoutSubviews();
}

ui::Ref<ProgressHUD> ProgressHUD::showHUDAddedTo(ui::View& view, bool animated) {
  UI_ASSERT_MAIN_THREAD();
  auto hud = std::make_shared<ProgressHUD>(view.bounds());
  view.addSubview(hud);
  hud->showAnimated(animated);
  return hud;
}

bool ProgressHUD::hideHUDForView(ui::View& view, bool animated) {
  auto huds = allHUDsForView(view);
  if (huds.empty()) return false;
  // The last subview is drawn in front, so the front-most HUD is the one hidden.
  huds.back()->hideAnimated(animated);
  return true;
}

int ProgressHUD::hideAllHUDsForView(ui::View& view, bool animated) {
  auto huds = allHUDsForView(view);
  for (ProgressHUD* hud : huds) hud->hideAnimated(animated);
  return static_cast<int>(huds.size());
}

std::vector<ProgressHUD*> ProgressHUD::allHUDsForView(const ui::View& view) {
  std::vector<ProgressHUD*> huds;
  for (const auto& child : view.subviews()) {
    auto* hud = dynamic_cast<ProgressHUD*>(child.get());
    // HUDs that are already fading out are left out, so the counts drop as soon as a hide starts.
    if (hud && !hud->hiding_) huds.push_back(hud);
  }
  return huds;
}

void ProgressHUD::showAnimated(bool animated) {
  // Clearing the mark here makes the completion of an earlier animated hide leave the HUD in
  // place.
  hiding_ = false;
  if (!animated) {
    setAlpha(1);
    return;
  }
  ui::View::performWithoutAnimation([this] { setAlpha(0); });
  ui::View::animateWithDuration(kAnimationDuration, [this] { setAlpha(1); });
}

void ProgressHUD::hideAnimated(bool animated) {
  UI_ASSERT_MAIN_THREAD();
  // A second hide does nothing, so the count of hidden HUDs counts each HUD once.
  if (hiding_) return;
  hiding_ = true;
  if (!animated) {
    removeFromSuperview();
    return;
  }
  auto weak = ui::weakOf(this);
  ui::View::animateWithDuration(
      kAnimationDuration, [this] { setAlpha(0); },
      [weak](bool) {
        // Removes the HUD only if it is still hiding when the fade ends. If it was shown again
        // meanwhile, it stays.
        if (auto hud = weak.lock(); hud && hud->hiding_) hud->removeFromSuperview();
      });
}

void ProgressHUD::setLabelText(std::string text) {
  label_->setHidden(text.empty());
  label_->setText(std::move(text));
  layoutSubviews();
}

void ProgressHUD::didChangeSize(ui::Size /*oldSize*/) {
  layoutSubviews();
}

void ProgressHUD::layoutSubviews() {
  const ui::Rect area = bounds();
  double width = kBezelSide;
  double height = kBezelSide;
  if (!label_->isHidden()) {
    const ui::Size text = label_->intrinsicContentSize();
    width =
        std::clamp(text.width + 2 * kMargin, kBezelSide, std::max(kBezelSide, area.width() - 40));
    height = kBezelSide + kLabelHeight;
  }
  bezel_->setFrame({area.minX() + (area.width() - width) / 2,
                    area.minY() + (area.height() - height) / 2, width, height});
  // Without text, the spinner is centred: (100 - 37) / 2 = 31.5. With text, it sits 22 from the
  // top, and the label below it spans 69 to 89 inside the 120-high square.
  const double spinnerTop = label_->isHidden() ? (height - kSpinnerSide) / 2 : kMargin + 10;
  spinner_->setFrame({(width - kSpinnerSide) / 2, spinnerTop, kSpinnerSide, kSpinnerSide});
  label_->setFrame({kMargin, spinnerTop + kSpinnerSide + 10, width - 2 * kMargin, kLabelHeight});
}

}  // namespace platform::widgets
