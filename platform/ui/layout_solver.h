// The layout pass's constraint solver (see LayoutConstraint for the rules).
// Used by View; main thread only.
#pragma once

namespace platform::ui {

class View;

class LayoutSolver {
 public:
  // Places every view of the tree under `root` (whose own frame stays).
  static void solve(View& root);
  // True while frames are being written by solve().
  static bool isSolving();

 private:
  class AxisSolver;
};

}  // namespace platform::ui
