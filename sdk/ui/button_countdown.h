// ButtonCountdown: a countdown bound to one button, shown on its title.
//
// The button keeps its countdown timer attached under "timerKey" (timer()
// and setTimer()); a new countdown replaces the earlier one, which stops.
// Each second, on the main queue, the title for the normal state becomes
// "<count>s" and the count drops by one; below 1 the countdown ends: the
// timer is invalidated (touches on again) and the completion, when given, is
// called on the main queue with the button and its timer, by then null.
// The timer's handler holds the button weakly, so a button that goes away
// ends its countdown with it. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/foundation/dispatch.h"
#include "platform/ui/views/button.h"

namespace sdk {

class ButtonCountdown {
 public:
  using Timer = std::shared_ptr<platform::DispatchTimerSource>;
  using Completion =
      std::function<void(const std::shared_ptr<platform::ui::Button>& button, const Timer& timer)>;

  static constexpr const char* kTimerKey = "timerKey";

  static Timer timer(const platform::ui::Button& button);
  // Replaces the button's timer; the earlier one is cancelled.
  static void setTimer(platform::ui::Button& button, Timer timer);

  // With touches off while counting.
  static void showCountdown(const std::shared_ptr<platform::ui::Button>& button,
                            std::int64_t seconds, Completion completion);
  // `enable` sets the button's touches for the length of the countdown.
  static void showCountdown(const std::shared_ptr<platform::ui::Button>& button,
                            std::int64_t seconds, bool enable, Completion completion);
  // Stops the button's countdown, if any, and turns its touches back on.
  static void invalidateCountdown(const std::shared_ptr<platform::ui::Button>& button);

 private:
  static void tick(const std::weak_ptr<platform::ui::Button>& weakButton,
                   const std::weak_ptr<platform::DispatchTimerSource>& weakSource,
                   const std::shared_ptr<std::int64_t>& count, const Completion& completion);
};

}  // namespace sdk
