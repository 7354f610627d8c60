// ActivityView: the transient boxes a screen lays over one of its views
// while a request runs and when it ends.
//   - the wait box: a turning indicator and a text; the host view takes no
//     touches while it is shown;
//   - the result box: two texts on one line, a check mark and a third text;
//     it closes itself after 2.0 s with a 0.2 s scale animation;
//   - the error box: white text in a dark box; it closes itself after 1.5 s.
// Each box lies in a cover pinned to the host's edges that swallows the
// touches aimed at the host until it goes.
//
// A screen uses one object per request: showWait, then on the same object
// dismiss, showRightResult or showNetError (the box changes in place, no
// second cover). Once a result or error box is shown the object lets go of
// its cover: the closing timer owns it, so `dismiss()` does nothing then and
// the object may be dropped at once.
//
// A second showWait on an object that still shows a wait box first removes
// the earlier cover and gives the host its touches back (as dismiss does),
// so no orphan cover can block the host for good.
//
// Main thread only; the closing timers run on the main run loop.
#pragma once

#include <string>

#include "platform/foundation/dispatch.h"
#include "platform/ui/graphics/color.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/view.h"

namespace sdk {

class ActivityView {
 public:
  static constexpr int kBoxTag = 1000;
  static constexpr int kWaitLabelTag = 100;
  static constexpr double kOpenDuration = 0.2;
  static constexpr double kCloseDuration = 0.2;
  static constexpr double kResultLifetime = 2.0;
  static constexpr double kErrorLifetime = 1.5;
  static constexpr double kMinimumWaitSide = 78;
  static constexpr double kMinimumResultWidth = 262;

  ActivityView() = default;
  ActivityView(const ActivityView&) = delete;
  ActivityView& operator=(const ActivityView&) = delete;

  // showWait:label:offset: - the wait box, centred over `host` whatever the
  // offset (only the result box moves by its offset).
  void showWait(platform::ui::View& host, const std::string& label, double offset);
  // showRightResult:labelOne:labelTwo:labelTwoColor:labelThr:offset: - the
  // result box; `offset` moves it down (positive) or up from the centre.
  void showRightResult(platform::ui::View& host, const std::string& labelOne,
                       const std::string& labelTwo, platform::ui::Color labelTwoColor,
                       const std::string& labelThr, double offset);
  // showNetError:errMsg: - the error box.
  void showNetError(platform::ui::View& host, const std::string& errMsg);
  // Removes the box this object holds at once and lets the host take touches
  // again; nothing when it holds none.
  void dismiss();

  // dismiss: - the animated closing of a result box: the cover handed to the
  // closing timer (the timer is invalidated), or the cover a button lies in.
  // The host takes touches again when the cover has gone.
  static void dismiss(platform::RunLoopTimer& timer,
                      const platform::ui::Ref<platform::ui::View>& cover);
  static void dismiss(platform::ui::Button& button);
  // dismissErrorTips: - the closing of an error box: the cover goes at once;
  // the host's touches stay as they are.
  static void dismissErrorTips(platform::RunLoopTimer& timer,
                               const platform::ui::Ref<platform::ui::View>& cover);
  static void dismissErrorTips(platform::ui::Button& button);

  // The cover this object holds (null when it shows nothing of its own).
  platform::ui::View* bakgouView() const { return bakgouView_.get(); }

 private:
  // A new cover for `host`, or this object's own one; either way added to
  // `host` and pinned to its edges.
  platform::ui::Ref<platform::ui::View> coverFor(platform::ui::View& host);
  // The cover's box (its tag-1000 view emptied), or a new one.
  static platform::ui::Ref<platform::ui::View> boxIn(platform::ui::View& cover);
  static void closeResult(const platform::ui::Ref<platform::ui::View>& cover);
  static void closeError(const platform::ui::Ref<platform::ui::View>& cover);

  platform::ui::Ref<platform::ui::View> bakgouView_;
};

}  // namespace sdk
