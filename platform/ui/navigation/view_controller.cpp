/*
 * Runs a controller's life: the view is made lazily (or ahead, kept aside) through loadView and
 * the screen registry, then viewDidLoad; appearance moves through a four-state machine whose begin
 * and end calls are forwarded to appearanceChildren(). Modal presentation links presenter and
 * presented through presented_ and presenting_, adds the presented view to the window, sends
 * "will" calls at once and posts the "did" calls and completion to the main queue after the
 * transition's duration. Dismissal reverses this in the same two steps, and the destructor tears a
 * presentation down synchronously. Actions bound by the registry are kept in a table by selector.
 */
#include "platform/ui/navigation/view_controller.h"

#include <utility>

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/view.h"
#include "platform/ui/views/window.h"

namespace platform::ui {
namespace {

// Length of an animated presentation or dismissal; non-animated ones use 0 but still post their
// "did" calls to the main queue, so those never run inside the present or dismiss call.
constexpr double kPresentationDuration = 0.3;

// Only the two Over styles leave the presenter visible; every other style, including the sheets
// and Custom, counts as covering and sends the window root disappearance calls.
bool coversPresenter(ModalPresentationStyle style) {
  return style != ModalPresentationStyle::OverCurrentContext &&
         style != ModalPresentationStyle::OverFullScreen;
}

}  // namespace

ViewController::ViewController() {
  UI_ASSERT_MAIN_THREAD();
}

ViewController::ViewController(std::string nibName, std::string bundle)
    : nibName_(std::move(nibName)), nibBundle_(std::move(bundle)) {
  UI_ASSERT_MAIN_THREAD();
}

// The presentation is torn down first so a presented controller still gets its disappearance
// calls; both views then lose their back-link to this controller.
ViewController::~ViewController() {
  tearDownPresentation();
  if (view_) view_->setOwningController({});
  if (viewMadeAhead_) viewMadeAhead_->setOwningController({});
}

void ViewController::tearDownPresentation() {
  // Recursive: the presented controller's own presentation is ended before its own, so the deepest
  // one goes first.
  if (!presented_) return;
  // presented_ is emptied before any callback runs, so a callback on the presented controller sees
  // this controller as presenting nothing.
  Ref<ViewController> presented = std::move(presented_);
  presented_.reset();
  presented->tearDownPresentation();
  // Only a controller that is appearing or appeared gets the disappear pair, sent synchronously
  // rather than at the end of the turn; its view leaves the window between the two calls, as in a
  // dismissal.
  const bool visible = presented->appearance_ != AppearanceState::Disappeared;
  if (visible) presented->beginAppearanceTransition(false, false);
  if (View* v = presented->viewIfLoaded()) v->removeFromSuperview();
  if (visible) presented->endAppearanceTransition();
  presented->presenting_ = nullptr;
}

// --- the view ------------------------------------------------------------------

View& ViewController::view() {
  loadViewIfNeeded();
  return *view_;
}

Ref<View> ViewController::viewRef() {
  loadViewIfNeeded();
  return view_;
}

void ViewController::loadViewIfNeeded() {
  UI_ASSERT_MAIN_THREAD();
  // viewDidLoad runs once per load, after view_ is set, so overrides may call view() without
  // starting another load.
  if (view_) return;
  if (viewMadeAhead_) {
    // A view made ahead is adopted without calling loadView again.
    view_ = std::exchange(viewMadeAhead_, nullptr);
  } else {
    makeView();
  }
  viewDidLoad();
}

void ViewController::loadViewAhead() {
  UI_ASSERT_MAIN_THREAD();
  if (view_ || viewMadeAhead_) return;
  makeView();
  // makeView set view_ through setView, so the view already points to this controller; moving it
  // aside keeps isViewLoaded() false and defers viewDidLoad.
  viewMadeAhead_ = std::exchange(view_, nullptr);
}

void ViewController::makeView() {
  loadView();
  // The fallback for an overriding loadView that set no view, and for a registered interface whose
  // factory built none.
  if (!view_) setView(View::make(Screen::mainScreen().bounds()));
}

void ViewController::setView(Ref<View> view) {
  // The replaced view loses its owner link before the new one gets it; a null view just clears the
  // current one.
  if (view_) view_->setOwningController({});
  view_ = std::move(view);
  if (view_) view_->setOwningController(refOf(this));
}

void ViewController::loadView() {
  // An empty nib name falls back to the class name; with a name of "Login" not in the registry the
  // result is the problem "no interface named "Login" is registered", logged as "Interface Login:
  // " followed by it, and a plain view.
  const std::string name = nibName_.empty() ? className() : nibName_;
  auto& registry = ScreenRegistry::shared();
  if (!name.empty() && registry.contains(name)) {
    auto loaded = registry.load(name, this);
    // A registered load replaces earlier problems rather than adding to them, and each is logged.
    problems_ = std::move(loaded.problems);
    for (const auto& problem : problems_) logLine("Interface " + name + ": " + problem);
    setView(std::move(loaded.view));
    return;
  }
  // An unregistered class name with no nib name is not a problem: the controller quietly gets a
  // plain view.
  if (!nibName_.empty()) {
    problems_.push_back("no interface named \"" + nibName_ + "\" is registered");
    logLine("Interface " + nibName_ + ": " + problems_.back());
  }
  setView(View::make(Screen::mainScreen().bounds()));
}

// --- orientation ------------------------------------------------------------------

unsigned ViewController::supportedInterfaceOrientations() const {
  // Pads get every orientation, every other idiom all but upside down.
  return Device::currentDevice().userInterfaceIdiom() == UserInterfaceIdiom::Pad
             ? OrientationMask::All
             : OrientationMask::AllButUpsideDown;
}

// --- containment --------------------------------------------------------------------

NavigationController* ViewController::navigationController() const {
  // The walk starts at the parent, so a navigation controller returns the one enclosing it, never
  // itself.
  for (ViewController* p = parent_; p; p = p->parent_) {
    if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
  }
  return nullptr;
}

// --- appearance ----------------------------------------------------------------------

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
  // Holds this controller while callbacks run, so a callback that drops the last owner cannot
  // destroy it mid-call; empty when it is not held by a shared_ptr.
  Ref<Object> keep = weak_from_this().lock();
  if (appearing) {
    // A request in the same direction as the current or pending state does nothing; a request
    // against a pending transition reverses it.
    if (appearance_ == AppearanceState::Appeared || appearance_ == AppearanceState::Appearing) {
      return;
    }
    // The view is loaded before viewWillAppear, so a first appearance also runs viewDidLoad first.
    loadViewIfNeeded();
    appearance_ = AppearanceState::Appearing;
    appearanceAnimated_ = animated;
    viewWillAppear(animated);
  } else {
    if (appearance_ == AppearanceState::Disappeared ||
        appearance_ == AppearanceState::Disappearing) {
      return;
    }
    appearance_ = AppearanceState::Disappearing;
    appearanceAnimated_ = animated;
    viewWillDisappear(animated);
  }
  // Children are forwarded after this controller's own call and apply the same repeat check
  // themselves.
  for (ViewController* child : appearanceChildren()) {
    child->beginAppearanceTransition(appearing, animated);
  }
}

void ViewController::endAppearanceTransition() {
  Ref<Object> keep = weak_from_this().lock();
  // Completes whichever direction is pending, reporting the animated flag recorded at begin; with
  // nothing pending the children are not forwarded either.
  if (appearance_ == AppearanceState::Appearing) {
    appearance_ = AppearanceState::Appeared;
    viewDidAppear(appearanceAnimated_);
  } else if (appearance_ == AppearanceState::Disappearing) {
    appearance_ = AppearanceState::Disappeared;
    viewDidDisappear(appearanceAnimated_);
  } else {
    return;
  }
  for (ViewController* child : appearanceChildren()) child->endAppearanceTransition();
}

// --- presentation ----------------------------------------------------------------------

ViewController* ViewController::presentingViewController() const {
  for (const ViewController* c = this; c; c = c->parent_) {
    // Returns the nearest presenter found on this controller or any container above it.
    if (c->presenting_) return c->presenting_;
  }
  return nullptr;
}

ViewController* ViewController::windowRootController() {
  ViewController* top = this;
  while (top->parent_) top = top->parent_;
  return top;
}

View* ViewController::presentationHost() {
  for (ViewController* c = this; c; c = c->parent_) {
    // The nearest controller from this one upward that defines a context and has a loaded view
    // hosts the presentation; failing that the window root's view, or null when that is not
    // loaded.
    if (c->definesContext_ && c->isViewLoaded()) return c->view_.get();
  }
  ViewController* top = windowRootController();
  return top->isViewLoaded() ? top->view_.get() : nullptr;
}

void ViewController::presentViewController(Ref<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
  UI_ASSERT_MAIN_THREAD();
  if (!controller) return;
  // Both refusals are logged and leave everything unchanged, and the completion never runs.
  if (presented_) {
    logLine("Attempt to present " + controller->className() + " on " + className() +
            " which is already presenting " + presented_->className());
    return;
  }
  Window* window = view_ ? view_->window() : nullptr;
  if (!window) {
    logLine("Attempt to present " + controller->className() + " on " + className() +
            " whose view is not in the window hierarchy");
    return;
  }
  presented_ = controller;
  controller->presenting_ = this;
  const bool covers = coversPresenter(controller->presentationStyle_);
  // Only the two context styles place the view over a host; a null host falls back to the window's
  // bounds. The view is always added to the window, with the host's bounds converted into window
  // coordinates.
  View* host = controller->presentationStyle_ == ModalPresentationStyle::OverCurrentContext ||
                       controller->presentationStyle_ == ModalPresentationStyle::CurrentContext
                   ? presentationHost()
                   : nullptr;
  Ref<View> presentedView = controller->viewRef();
  presentedView->setFrame(host ? host->convertRect(host->bounds(), window) : window->bounds());
  presentedView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
  window->addSubview(presentedView);
  // The covered controller is the presenter's window root; a CurrentContext presentation sits over
  // its host yet still covers the root.
  Ref<ViewController> covered = covers ? refOf(windowRootController()) : nullptr;
  if (covered) covered->beginAppearanceTransition(false, animated);
  controller->beginAppearanceTransition(true, animated);
  const double duration = animated ? kPresentationDuration : 0;
  if (animated && controller->transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
    presentedView->setAlpha(0);
    View::animateWithDuration(duration, [presentedView] { presentedView->setAlpha(1); });
  }
  // The closure holds both controllers strongly, so they live until their "did" calls.
  auto finish = [covered, controller, completion = std::move(completion)] {
    if (covered) covered->endAppearanceTransition();
    controller->endAppearanceTransition();
    if (completion) completion();
  };
  DispatchQueue::main().after(duration, std::move(finish));
}

void ViewController::dismissViewControllerAnimated(bool animated,
                                                   std::function<void()> completion) {
  UI_ASSERT_MAIN_THREAD();
  // With nothing presented here, the target is the presentation that holds this controller or its
  // container.
  ViewController* presenter = presented_ ? this : presentingViewController();
  if (!presenter || !presenter->presented_) return;
  Ref<ViewController> keepPresenter = refOf(presenter);
  Ref<ViewController> controller = presenter->presented_;
  // A second dismissal while the first is pending is ignored, and its completion never runs.
  if (controller->appearance_ == AppearanceState::Disappearing) return;  // already going
  // A presentation stacked on the dismissed controller is dismissed first, without animation.
  if (controller->presented_) controller->dismissViewControllerAnimated(false);
  const bool covers = coversPresenter(controller->presentationStyle_);
  Ref<ViewController> covered = covers ? refOf(presenter->windowRootController()) : nullptr;
  if (covered) covered->beginAppearanceTransition(true, animated);
  controller->beginAppearanceTransition(false, animated);
  const double duration = animated ? kPresentationDuration : 0;
  Ref<View> presentedView = controller->view_;
  if (animated && presentedView &&
      controller->transitionStyle_ == ModalTransitionStyle::CrossDissolve) {
    View::animateWithDuration(duration, [presentedView] { presentedView->setAlpha(0); });
  }
  auto finish = [keepPresenter, controller, covered, completion = std::move(completion)] {
    if (View* v = controller->viewIfLoaded()) v->removeFromSuperview();
    controller->endAppearanceTransition();
    if (covered) covered->endAppearanceTransition();
    // Cleared only while it still refers to the dismissed controller.
    if (keepPresenter->presented_ == controller) keepPresenter->presented_.reset();
    controller->presenting_ = nullptr;
    if (completion) completion();
  };
  DispatchQueue::main().after(duration, std::move(finish));
}

// --- interface binding -------------------------------------------------------------------

ViewController::ActionFunction ViewController::action(std::string_view selector) const {
  auto it = actions_.find(selector);
  // Empty when no action is bound under the selector; callers test it before calling.
  return it != actions_.end() ? it->second : ActionFunction{};
}

std::vector<std::string> ViewController::boundActions() const {
  std::vector<std::string> names;
  for (const auto& entry : actions_) names.push_back(entry.first);
  return names;
}

void ViewController::addBoundAction(std::string selector, ActionFunction function) {
  // A later binding under the same selector replaces the earlier one.
  actions_[std::move(selector)] = std::move(function);
}

}  // namespace platform::ui
