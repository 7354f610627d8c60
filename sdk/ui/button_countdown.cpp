/*
 * Runs a countdown for one button on a one-second timer that fires on a global queue; each tick
 * hops to the main queue. The count lives in a shared integer that every tick captures. The timer
 * is stored on the button itself, so replacing or clearing it is how a countdown stops. Each tick
 * checks that its timer is still the stored one before it touches the title.
 */
#include "sdk/ui/button_countdown.h"

#include <string>
#include <utility>

#include "sdk/ui/ui_main_thread.h"

namespace sdk {

using platform::ui::Button;

ButtonCountdown::Timer ButtonCountdown::timer(const Button& button) {
  return std::static_pointer_cast<platform::DispatchTimerSource>(
      button.associatedObject(kTimerKey));
}

void ButtonCountdown::setTimer(Button& button, Timer timer) {
  const Timer earlier = ButtonCountdown::timer(button);
  // Setting the timer that is already attached does nothing, so a timer is never cancelled by its
  // own replacement.
  if (earlier == timer) return;
  if (earlier) earlier->cancel();
  button.setAssociatedObject(kTimerKey, std::move(timer));
}

void ButtonCountdown::showCountdown(const std::shared_ptr<Button>& button, std::int64_t seconds,
                                    Completion completion) {
  showCountdown(button, seconds, false, std::move(completion));
}

void ButtonCountdown::showCountdown(const std::shared_ptr<Button>& button, std::int64_t seconds,
                                    bool enable, Completion completion) {
  SDK_UI_ASSERT_MAIN_THREAD();
  if (!button) return;
  button->setUserInteractionEnabled(enable);
  auto count = std::make_shared<std::int64_t>(seconds);
  auto source = platform::DispatchTimerSource::make(platform::DispatchQueue::global());
  setTimer(*button, source);
  std::weak_ptr<Button> weakButton = button;
  std::weak_ptr<platform::DispatchTimerSource> weakSource = source;
  // The first tick fires at once. With 3 seconds the title reads 3s, 2s and 1s at 0, 1 and 2 s,
  // and the countdown ends right after 1s. A count of 0 or less shows its own value once and ends.
  source->setTimer(0, 1.0);
  source->setHandler([weakButton, weakSource, count, completion = std::move(completion)] {
    platform::DispatchQueue::main().async([weakButton, weakSource, count, completion] {
      tick(weakButton, weakSource, count, completion);
    });
  });
  source->resume();
}

void ButtonCountdown::invalidateCountdown(const std::shared_ptr<Button>& button) {
  SDK_UI_ASSERT_MAIN_THREAD();
  if (!button || !timer(*button)) return;
  setTimer(*button, nullptr);
  button->setUserInteractionEnabled(true);
}

void ButtonCountdown::tick(const std::weak_ptr<Button>& weakButton,
                           const std::weak_ptr<platform::DispatchTimerSource>& weakSource,
                           const std::shared_ptr<std::int64_t>& count,
                           const Completion& completion) {
  const Timer source = weakSource.lock();
  const std::shared_ptr<Button> button = weakButton.lock();
  if (!button) {
    if (source) source->cancel();  // the button went: its countdown ends with it
    return;
  }
  // A tick queued before its countdown was replaced or stopped shows nothing.
  if (!source || timer(*button) != source) return;
  button->setTitle(std::to_string(*count) + "s", platform::ui::ControlState::Normal);
  *count -= 1;
  if (*count >= 1) return;
  // This clears the stored timer before the completion is queued, so the completion below sees a
  // null timer.
  invalidateCountdown(button);
  if (completion) {
    platform::DispatchQueue::main().async(
        [button, completion] { completion(button, timer(*button)); });
  }
}

}  // namespace sdk
