// The layout pass's constraint solver (see LayoutConstraint for the rules).
// Used by View; main thread only.
#pragma once

namespace platform::ui {

class View;

class LayoutSolver {
 public:
  // Places the constrained views of the tree under `root` (whose own frame
  // stays); the frames of the other views are read, never written.
  static void solve(View& root);
  // True while frames are being written by solve().
  static bool isSolving();

 private:
  class AxisSolver;
};

}  // namespace platform::ui
