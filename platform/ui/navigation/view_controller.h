// View controllers.
//
// Loading is lazy: creating a controller loads nothing; the first view()
// builds the interface (the screen registry's entry for the nib name, or for
// the class name with plain construction), binds outlets and actions, then
// calls viewDidLoad. Openers set their properties before that.
//
// Appearance: viewWillAppear / viewDidAppear run on every appearance, also
// when a navigation pop reveals the screen again; "will" calls are made at
// once, "did" calls at the end of the main-loop turn (or after a
// presentation's animation). Controllers are held by shared_ptr; actions and
// delegates reach them weakly. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/navigation/outlet.h"
#include "platform/ui/scene/orientation.h"
#include "platform/ui/views/responder.h"

namespace platform::ui {

class View;
class NavigationController;

enum class ModalPresentationStyle {
  FullScreen = 0,
  PageSheet = 1,
  FormSheet = 2,
  CurrentContext = 3,
  Custom = 4,
  OverFullScreen = 5,
  OverCurrentContext = 6,
};

enum class ModalTransitionStyle { CoverVertical = 0, FlipHorizontal = 1, CrossDissolve = 2 };

enum class AppearanceState { Disappeared, Appearing, Appeared, Disappearing };

class ViewController : public Responder, public OutletOwner {
 public:
  // Plain init: the interface registered under the class name, if any.
  ViewController();
  // initWithNibName:bundle: (an empty name: the class name's interface).
  ViewController(std::string nibName, std::string bundle);
  ~ViewController() override;

  const std::string& nibName() const { return nibName_; }
  const std::string& nibBundle() const { return nibBundle_; }

  // --- the view ------------------------------------------------------------
  View& view();
  Ref<View> viewRef();
  View* viewIfLoaded() const { return view_.get(); }
  bool isViewLoaded() const { return view_ != nullptr; }
  void loadViewIfNeeded();
  // Builds the view now (loadView()) and keeps it aside: the controller
  // still counts as without a view, and its next loadViewIfNeeded() takes
  // the view made here and calls viewDidLoad(). Lets a screen that is shown
  // in a later main-queue task be built in a task of its own. Nothing when
  // the view is loaded or made ahead already.
  void loadViewAhead();
  // Builds the view: the registered interface, else a plain view of the
  // screen's size. Overrides call setView().
  virtual void loadView();
  void setView(Ref<View> view);
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  // After every layout pass over the view.
  virtual void viewDidLayoutSubviews() {}
  // Problems found when the interface was bound (unknown outlets ...).
  const std::vector<std::string>& interfaceProblems() const { return problems_; }

  std::string title;

  // --- orientation and system bars --------------------------------------------
  // Default: all but upside down on phones, all on pads.
  virtual unsigned supportedInterfaceOrientations() const;
  virtual bool shouldAutorotate() const { return true; }
  virtual bool prefersStatusBarHidden() const { return false; }
  virtual bool prefersHomeIndicatorAutoHidden() const { return false; }
  void setNeedsUpdateOfHomeIndicatorAutoHidden() { ++homeIndicatorUpdates_; }
  void setNeedsUpdateOfScreenEdgesDeferringSystemGestures() { ++screenEdgesUpdates_; }
  void setNeedsStatusBarAppearanceUpdate() { ++statusBarUpdates_; }
  int homeIndicatorUpdateRequests() const { return homeIndicatorUpdates_; }
  int screenEdgesUpdateRequests() const { return screenEdgesUpdates_; }
  int statusBarAppearanceUpdateRequests() const { return statusBarUpdates_; }

  // --- containment -------------------------------------------------------------
  ViewController* parentViewController() const { return parent_; }
  NavigationController* navigationController() const;
  // Used by containers.
  void setParentViewController(ViewController* parent) { parent_ = parent; }

  // --- modal presentation --------------------------------------------------------
  // Loads `controller`'s view and lays it over the window (full screen) or
  // over the presenting context's view (over current context: the presenter
  // stays visible and gets no disappearance calls). Animated presentations
  // take 0.3 s (cross-dissolve fades the alpha); viewDidAppear and the
  // completion come after.
  void presentViewController(Ref<ViewController> controller, bool animated,
                             std::function<void()> completion = {});
  // Dismisses what this controller presents, or this controller when it (or
  // its container) is presented.
  void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {});
  // The presenter of this controller or of its container.
  ViewController* presentingViewController() const;
  ViewController* presentedViewController() const { return presented_.get(); }
  ModalPresentationStyle modalPresentationStyle() const { return presentationStyle_; }
  void setModalPresentationStyle(ModalPresentationStyle style) { presentationStyle_ = style; }
  ModalTransitionStyle modalTransitionStyle() const { return transitionStyle_; }
  void setModalTransitionStyle(ModalTransitionStyle style) { transitionStyle_ = style; }
  bool definesPresentationContext() const { return definesContext_; }
  void setDefinesPresentationContext(bool defines) { definesContext_ = defines; }

  // --- appearance ------------------------------------------------------------------
  AppearanceState appearanceState() const { return appearance_; }
  bool isVisible() const { return appearance_ == AppearanceState::Appeared; }
  // Sends the "will" call (and forwards to the visible children); repeated
  // calls in the same direction do nothing.
  void beginAppearanceTransition(bool appearing, bool animated);
  // Sends the matching "did" call (and forwards).
  void endAppearanceTransition();

  // --- interface binding -----------------------------------------------------------
  // Outlets are members declared with UI_OUTLET (see outlet.h);
  // declaredOutlets() and unboundOutlets() come from OutletOwner.
  using ActionFunction = std::function<void(Object* sender)>;
  // The action the interface bound under a selector ("actionOnCloseBtn:");
  // empty when none. Tests and harnesses fire actions by name through it.
  ActionFunction action(std::string_view selector) const;
  std::vector<std::string> boundActions() const;
  // Records the action bound under `selector` (the screen registry calls it
  // while it binds the interface).
  void addBoundAction(std::string selector, ActionFunction function);

 protected:
  // Children whose appearance follows this controller's.
  virtual std::vector<ViewController*> appearanceChildren() const { return {}; }

 private:
  friend class NavigationController;
  friend class Window;
  // Ends what this controller presents at once (its root is going away).
  void tearDownPresentation();
  // loadView(), then a plain view of the screen's size if it set none.
  void makeView();
  View* presentationHost();
  ViewController* windowRootController();

  std::string nibName_;
  std::string nibBundle_;
  Ref<View> view_;
  Ref<View> viewMadeAhead_;  // loadViewAhead()'s, until the view is loaded
  std::vector<std::string> problems_;
  ViewController* parent_ = nullptr;
  ViewController* presenting_ = nullptr;
  Ref<ViewController> presented_;
  ModalPresentationStyle presentationStyle_ = ModalPresentationStyle::FullScreen;
  ModalTransitionStyle transitionStyle_ = ModalTransitionStyle::CoverVertical;
  bool definesContext_ = false;
  AppearanceState appearance_ = AppearanceState::Disappeared;
  bool appearanceAnimated_ = false;
  int homeIndicatorUpdates_ = 0;
  int screenEdgesUpdates_ = 0;
  int statusBarUpdates_ = 0;
  std::map<std::string, ActionFunction, std::less<>> actions_;
};

}  // namespace platform::ui
