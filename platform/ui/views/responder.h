// Responders and the first responder. One first responder exists for the
// whole application (there is one keyboard). A change between text inputs A
// and B runs in this order: B is asked whether it may begin, A whether it may
// end, A ends, B begins, then the keyboard notifications are posted (again on
// every change while the keyboard is shown). Main thread only.
#pragma once

#include "platform/ui/views/object.h"

namespace platform::ui {

class Responder : public Object {
 public:
  virtual Responder* nextResponder() const { return nullptr; }
  virtual bool canBecomeFirstResponder() const { return false; }

  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;

  // The current first responder, if any.
  static Responder* currentFirstResponder();

  // Text inputs show the keyboard while they are first responder.
  virtual bool isTextInput() const { return false; }

 protected:
  // Asked before becoming first responder (text fields ask their delegate).
  virtual bool shouldBecomeFirstResponder() { return true; }
  // Asked before resigning (text fields ask their delegate).
  virtual bool shouldResignFirstResponder() { return true; }
  virtual void didBecomeFirstResponder() {}
  virtual void didResignFirstResponder() {}

  // Resigns without asking (the responder left its window, endEditing(true)).
  void forceResignFirstResponder();
};

}  // namespace platform::ui
