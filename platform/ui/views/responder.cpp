/*
 * The single first responder is a function-local weak pointer, so it never keeps a responder alive
 * and reads as none once that responder is gone. becomeFirstResponder asks the new responder, then
 * the old one, before switching and telling the keyboard.
 */
#include "platform/ui/views/responder.h"

#include <cassert>

#include "platform/ui/text/keyboard.h"
#include "platform/ui/views/main_thread.h"

namespace platform::ui {
namespace {

Weak<Responder>& current() {
  static Weak<Responder> responder;
  return responder;
}

}  // namespace

Responder* Responder::currentFirstResponder() {
  return current().lock().get();
}

bool Responder::isFirstResponder() const {
  return currentFirstResponder() == this;
}

bool Responder::becomeFirstResponder() {
  UI_ASSERT_MAIN_THREAD();
  if (isFirstResponder()) return true;
  if (!canBecomeFirstResponder()) return false;
  Ref<Responder> self = refOf(this);
  assert(self && "a responder must be held by shared_ptr");
  if (!self) return false;
  if (!shouldBecomeFirstResponder()) return false;
  Ref<Responder> previous = current().lock();
  if (previous && !previous->shouldResignFirstResponder()) return false;
  if (previous) {
    // Cleared before didResignFirstResponder runs, so the old responder no longer reports itself
    // as first responder inside that callback.
    current().reset();
    previous->didResignFirstResponder();
  }
  current() = self;
  didBecomeFirstResponder();
  Keyboard::shared().firstResponderChanged(previous && previous->isTextInput(), isTextInput());
  return true;
}

bool Responder::resignFirstResponder() {
  UI_ASSERT_MAIN_THREAD();
  if (!isFirstResponder()) return true;
  if (!shouldResignFirstResponder()) return false;
  forceResignFirstResponder();
  return true;
}

void Responder::forceResignFirstResponder() {
  if (!isFirstResponder()) return;
  // Holds a strong reference so the responder stays alive through its resign callback.
  Ref<Responder> self = refOf(this);
  current().reset();
  didResignFirstResponder();
  Keyboard::shared().firstResponderChanged(isTextInput(), false);
}

}  // namespace platform::ui
