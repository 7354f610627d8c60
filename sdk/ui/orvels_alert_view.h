// OrvelsAlertView: the SDK's themed modal alert. The view itself is a
// translucent cover laid over a whole window (it takes every touch aimed at
// the window below); in its centre a fixed 300 x 264 box holds a title, a
// separator, a scrolling message and either one confirm button or a row of
// buttons. Colours come from the theme; texts are already translated by the
// caller.
//
// The alert's tag carries meaning:
//   200  the forced logout (the service ended the session;
//        kForcedLogoutAlertTag, forced_logout.h): the confirm button of the
//        one-button form logs the player out;
//   100  a failed verification-code request: the creating screen's
//        alertDidDismiss cancels its countdown;
//   2000 "password changed!": the creating screen's alertDidDismiss logs out.
// Set the tag with setTag() before showing.
//
// The delegate is held weakly: a delegate that has gone counts as none.
// Main thread only; the delegate is called on the main thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/text/text_view.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"
#include "sdk/core/hand_overs/hand_overs.h"

namespace sdk {

class OrvelsAlertView;

inline constexpr int kOrvelsAlertTagCodeFailure = 100;
inline constexpr int kOrvelsAlertTagPasswordChanged = 2000;

// The button events of an alert. Called on the main thread.
class OrvelsAlertViewDelegate {
 public:
  virtual ~OrvelsAlertViewDelegate() = default;
  // orvelsAlertView:clickedButtonAtIndex: - a row button was tapped (the
  // index is its position in the row). The alert stays on screen until the
  // delegate removes it (removeFromSuperview).
  virtual void orvelsAlertView(OrvelsAlertView& alertView, long clickedButtonAtIndex) = 0;
  // The confirm button of the one-button form was tapped; the alert is
  // removed right after this call.
  virtual void alertDidDismiss(OrvelsAlertView& alertView) = 0;
};

class OrvelsAlertView : public platform::ui::View {
 public:
  static constexpr double kBoxWidth = 300;
  static constexpr double kBoxHeight = 264;

  // init - an empty alert without content.
  static platform::ui::Ref<OrvelsAlertView> make();
  // initWithTitle:message:okBtn: - the one-button form (set a delegate
  // afterwards with setDelegate when one is wanted).
  static platform::ui::Ref<OrvelsAlertView> initWithTitle(const std::string& title,
                                                          const std::string& message,
                                                          const std::string& okBtn);
  // initWithTitle:message:delegate:buttons: - a row of buttons, the first
  // drawn as the primary one; an empty list gives an alert without buttons.
  static platform::ui::Ref<OrvelsAlertView> initWithTitle(
      const std::string& title, const std::string& message,
      std::weak_ptr<OrvelsAlertViewDelegate> delegate, const std::vector<std::string>& buttons);
  // initWithTitle:message:delegate:first:secd: - the two-button variant.
  static platform::ui::Ref<OrvelsAlertView> initWithTitle(
      const std::string& title, const std::string& message,
      std::weak_ptr<OrvelsAlertViewDelegate> delegate, const std::string& first,
      const std::string& secd);

  // Adds the alert to the overlay's current window (the SDK's screen window
  // while a stack is shown, otherwise the game's) and pins it to its edges.
  // Nothing happens when there is no window.
  void OnKeyWindowshow();
  // Adds the alert to `view` and pins it to its edges.
  void OnWindowshow(platform::ui::View& view);
  void showOnView(platform::ui::View& view);

  // Target of the one-button form's confirm button: tells the delegate
  // (alertDidDismiss), removes the alert, then for tag 200 logs the player
  // out.
  void okBtnClicked(platform::ui::Button& sender);
  // Target of the row buttons: the delegate hears the button's index; without
  // a (living) delegate the alert removes itself.
  void buttonClicked(platform::ui::Button& sender);

  std::shared_ptr<OrvelsAlertViewDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<OrvelsAlertViewDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // The confirm button, or the first button of a row (null without one).
  platform::ui::Button* confirmBtn() const { return confirmBtn_.get(); }
  platform::ui::TextView* tipTextView() const { return tipTextView_.get(); }
  platform::ui::View* mainView() const { return mainView_.get(); }
  platform::ui::Label* titleLab() const { return titleLab_.get(); }
  platform::ui::ImageView* topLine() const { return topLine_.get(); }
  // Every button of the alert, in order.
  const std::vector<platform::ui::Ref<platform::ui::Button>>& buttons() const { return buttons_; }

  OrvelsAlertView();

 private:
  enum class Form { OneButton, Row, TwoButtons };

  void buildBox(const std::string& title, const std::string& message, Form form);
  platform::ui::Ref<platform::ui::Button> addRowButton(const std::string& title, int index,
                                                       int count, double y);
  void pinTo(platform::ui::View& view);

  platform::ui::Ref<platform::ui::View> mainView_;
  platform::ui::Ref<platform::ui::Label> titleLab_;
  platform::ui::Ref<platform::ui::ImageView> topLine_;
  std::weak_ptr<OrvelsAlertViewDelegate> delegate_;
  platform::ui::Ref<platform::ui::Button> confirmBtn_;
  platform::ui::Ref<platform::ui::TextView> tipTextView_;
  std::vector<platform::ui::Ref<platform::ui::Button>> buttons_;
};

}  // namespace sdk
