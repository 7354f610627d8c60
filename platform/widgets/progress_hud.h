// The progress HUD: a dark translucent rounded square with a turning
// spinner (and an optional line of text) over a view. The HUD covers the
// whole host and swallows the touches meant for it while it is shown.
//
// Hiding is immediate for the HUD count (a hidden HUD no longer counts, so
// "no HUD left on the window" can be checked at once); an animated hide
// fades it out and removes it after 0.3 s, a plain one removes it at once.
// Hiding when no HUD is shown is harmless. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace platform::widgets {

class ProgressHUD : public ui::View {
 public:
  static constexpr double kAnimationDuration = 0.3;
  static constexpr double kBezelSide = 100;
  static constexpr double kSpinnerSide = 37;

  explicit ProgressHUD(ui::Rect frame = {});

  // showHUDAddedTo:animated: - a new HUD over `view` (fading in when animated).
  static ui::Ref<ProgressHUD> showHUDAddedTo(ui::View& view, bool animated);
  // hideHUDForView:animated: - hides the front-most HUD; false when none.
  static bool hideHUDForView(ui::View& view, bool animated);
  // hideAllHUDsForView:animated: - hides every HUD on `view`; the number hidden.
  static int hideAllHUDsForView(ui::View& view, bool animated);
  // The HUDs shown on `view` (direct subviews, not being hidden), back to front.
  static std::vector<ProgressHUD*> allHUDsForView(const ui::View& view);
  static int HUDCountForView(const ui::View& view) {
    return static_cast<int>(allHUDsForView(view).size());
  }

  void showAnimated(bool animated);
  void hideAnimated(bool animated);
  bool isHiding() const { return hiding_; }

  // A line of text under the spinner ("" for none).
  void setLabelText(std::string text);
  const std::string& labelText() const { return label_->text(); }

  ui::View& bezelView() { return *bezel_; }
  ui::View& spinnerView() { return *spinner_; }

  void layoutSubviews() override;

 protected:
  void didChangeSize(ui::Size oldSize) override;

 private:
  ui::Ref<ui::View> bezel_;
  ui::Ref<ui::View> spinner_;
  ui::Ref<ui::Label> label_;
  bool hiding_ = false;
};

}  // namespace platform::widgets
