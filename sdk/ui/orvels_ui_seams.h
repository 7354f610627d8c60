// Wires the manager's hand-overs that belong to the SDK's UI foundation:
//   showAlert                  -> a one-button OrvelsAlertView (with the
//                                 request's tag) on the current window
//   dissmissWindow             -> OrvelsWindow::dissmissWindow (no envelope)
//   hideAllHUDs                -> every progress HUD on the current window
//                                 hidden, animated
//   definesPresentationContext -> set on the current window's root controller
// and the start-up hand-over dismissWindowForBindThird (the overlay window
// dismissed, and its bindThird flag cleared, when the flag is set).
//
// A program that uses the overlay window gets this from a load hook
// ("OrvelsUi", registered with the overlay), which the application's entry
// point runs before the launch. Tests call install() themselves (again after ManagerSeams::reset()
// or StartupSeams::reset()). Main thread only.
#pragma once

namespace sdk {

class OrvelsUiSeams {
 public:
  static void install();

  OrvelsUiSeams() = delete;
};

}  // namespace sdk
