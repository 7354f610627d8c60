// Controls: enabled, selected and highlighted states and target-action.
// A tap on an enabled control is handled by the control (touch-down, then
// touch-up-inside for buttons); tap recognisers of its ancestors do not see
// it. A disabled control swallows the tap. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/views/view.h"

namespace platform::ui {

// UIControlEvents.
struct ControlEvent {
  static constexpr unsigned TouchDown = 1u << 0;
  static constexpr unsigned TouchDownRepeat = 1u << 1;
  static constexpr unsigned TouchDragInside = 1u << 2;
  static constexpr unsigned TouchDragOutside = 1u << 3;
  static constexpr unsigned TouchUpInside = 1u << 6;
  static constexpr unsigned TouchUpOutside = 1u << 7;
  static constexpr unsigned TouchCancel = 1u << 8;
  static constexpr unsigned ValueChanged = 1u << 12;
  static constexpr unsigned EditingDidBegin = 1u << 16;
  static constexpr unsigned EditingChanged = 1u << 17;
  static constexpr unsigned EditingDidEnd = 1u << 18;
  static constexpr unsigned EditingDidEndOnExit = 1u << 19;
};

// UIControlState.
struct ControlState {
  static constexpr unsigned Normal = 0;
  static constexpr unsigned Highlighted = 1u << 0;
  static constexpr unsigned Disabled = 1u << 1;
  static constexpr unsigned Selected = 1u << 2;
};

class Control : public View {
 public:
  using Action = std::function<void(Control& sender)>;

  using View::View;

  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled);
  bool isSelected() const { return selected_; }
  void setSelected(bool selected);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);
  // Normal, or a combination of Highlighted, Disabled and Selected.
  unsigned state() const;

  // addTarget:action:forControlEvents: - `action` runs for any of the events
  // while `target` is alive (a null target: always). The selector name is
  // kept for inspection ("actionOnCloseBtn:").
  void addTarget(const Ref<Object>& target, Action action, unsigned forControlEvents,
                 std::string selector = {});
  void removeAllTargets();
  // The selectors connected to an event.
  std::vector<std::string> actionsForControlEvent(unsigned event) const;
  bool hasActionsForControlEvents(unsigned events) const;
  void sendActionsForControlEvents(unsigned events);

  // A tap that landed on this control (point in its coordinates); called by
  // the touch routing for enabled controls only.
  virtual void handleTap(Point point);

 protected:
  virtual void stateDidChange() {}

 private:
  struct Target {
    Weak<Object> target;
    bool hasTarget = false;
    Action action;
    unsigned events = 0;
    std::string selector;
  };
  bool enabled_ = true;
  bool selected_ = false;
  bool highlighted_ = false;
  std::vector<Target> targets_;
};

}  // namespace platform::ui
