/*
 * Keeps a control's three state flags and its target-action list. Each flag setter reports a real
 * change through stateDidChange. sendActionsForControlEvents runs each target whose event mask
 * overlaps the events sent, and handleTap orders the highlight and the two events.
 */
#include "platform/ui/views/control.h"

namespace platform::ui {

void Control::setEnabled(bool enabled) {
  // Setting the same value does nothing, so stateDidChange runs only on a real change.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  stateDidChange();
}

void Control::setSelected(bool selected) {
  if (selected == selected_) return;
  selected_ = selected;
  stateDidChange();
}

void Control::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  stateDidChange();
}

unsigned Control::state() const {
  unsigned s = ControlState::Normal;
  if (highlighted_) s |= ControlState::Highlighted;
  if (!enabled_) s |= ControlState::Disabled;
  if (selected_) s |= ControlState::Selected;
  return s;
}

void Control::addTarget(const Ref<Object>& target, Action action, unsigned forControlEvents,
                        std::string selector) {
  if (!action) return;
  // hasTarget records whether a target was given, so a target that has since gone away can be told
  // apart from a null one.
  targets_.push_back(
      {target, target != nullptr, std::move(action), forControlEvents, std::move(selector)});
}

void Control::removeAllTargets() {
  targets_.clear();
}

std::vector<std::string> Control::actionsForControlEvent(unsigned event) const {
  std::vector<std::string> selectors;
  for (const auto& t : targets_) {
    if (t.events & event) selectors.push_back(t.selector);
  }
  return selectors;
}

bool Control::hasActionsForControlEvents(unsigned events) const {
  for (const auto& t : targets_) {
    if (t.events & events) return true;
  }
  return false;
}

void Control::sendActionsForControlEvents(unsigned events) {
  // The strong self-reference and the copy let an action release the control or change its targets
  // during dispatch.
  Ref<Object> keep = refOf(static_cast<Object*>(this));
  const auto targets = targets_;
  for (const auto& t : targets) {
    if (!(t.events & events)) continue;
    Ref<Object> alive = t.target.lock();
    if (t.hasTarget && !alive) continue;
    t.action(*this);
  }
}

void Control::handleTap(Point /*point*/) {
  // The control is highlighted only while the touch-down actions run; touch-up-inside sees it
  // normal again. Each flip calls stateDidChange.
  setHighlighted(true);
  sendActionsForControlEvents(ControlEvent::TouchDown);
  setHighlighted(false);
  sendActionsForControlEvents(ControlEvent::TouchUpInside);
}

}  // namespace platform::ui
