/*
 * Implements the view tree. Each view owns its subviews through shared references and points back
 * at its superview. Geometry is stored as a centre plus bounds, and the frame is derived from
 * them. Tree and geometry changes mark the root dirty, and one main-queue pass per turn solves
 * constraints and calls layoutSubviews on every view of each window. Size changes also autoresize
 * direct subviews at once. Inside an animation block, setters record the old value as a
 * PropertyAnimation before taking the new one.
 */
#include "platform/ui/views/view.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/dispatch.h"
#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/layout_solver.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/main_thread.h"
#include "platform/ui/views/window.h"

namespace platform::ui {
namespace {

// Settings of the innermost animateWithDuration call; it lives on that call's stack while its
// block runs.
struct AnimationContext {
  double duration = 0;
  double delay = 0;
  unsigned options = 0;
};

// The current animation block, or null outside one and inside performWithoutAnimation; a
// function-local static, so every view shares it.
AnimationContext*& animationContext() {
  static AnimationContext* context = nullptr;
  return context;
}

// True while a layout pass is queued, so many setNeedsLayout calls in one turn queue a single
// pass.
bool& layoutPassScheduled() {
  static bool scheduled = false;
  return scheduled;
}

// Applies a change of the superview's size to a sub-range (position, length)
// by the flexible parts of an autoresizing mask.
void autoresizeAxis(double& position, double& length, double oldTotal, double delta,
                    bool flexibleStart, bool flexibleLength, bool flexibleEnd) {
  if (delta == 0 || (!flexibleStart && !flexibleLength && !flexibleEnd)) return;
  const double start = position;
  // The end margin is never written: it takes whatever part of the delta the start and length do
  // not, because the superview's new total already includes it.
  const double end = oldTotal - position - length;
  double sum = 0;
  int count = 0;
  if (flexibleStart) sum += std::max(0.0, start), ++count;
  if (flexibleLength) sum += std::max(0.0, length), ++count;
  if (flexibleEnd) sum += std::max(0.0, end), ++count;
  auto share = [&](double part) {
    // The delta is split in proportion to the flexible parts' current sizes, with negatives
    // counted as zero, or evenly if all are zero. Example: position 10, length 100, old total 200
    // (so end 90), width and right margin flexible, delta 38: the length grows by 38*100/190 = 20,
    // and the right margin takes the remaining 18.
    return sum > 0 ? delta * std::max(0.0, part) / sum : delta / count;
  };
  if (flexibleStart) position += share(start);
  if (flexibleLength) length += share(length);
}

// Parents come before children, so a subview's layoutSubviews sees the frame its parent just gave
// it; the owning controller hears viewDidLayoutSubviews right after its view.
void visitLayout(View& view) {
  view.layoutSubviews();
  if (ViewController* controller = view.owningController()) controller->viewDidLayoutSubviews();
  // A copy, so layoutSubviews may add or remove subviews without breaking the loop.
  const auto children = view.subviews();
  for (const auto& child : children) visitLayout(*child);
}

void runScheduledLayout() {
  // Cleared first, so marks made during this pass queue another pass instead of being lost.
  layoutPassScheduled() = false;
  for (Window* window : Application::sharedApplication().windows()) window->layoutIfNeeded();
}

}  // namespace

// The bounds origin starts at zero; only the frame's size and centre are kept.
View::View(Rect frame) : center_(frame.center()), bounds_(0, 0, frame.width(), frame.height()) {
  UI_ASSERT_MAIN_THREAD();
}

View::~View() {
  // Children kept alive by other references must not point back at this destroyed view.
  for (auto& child : subviews_) child->superview_ = nullptr;
  for (auto& recognizer : recognizers_) recognizer->setView(nullptr);
}

Ref<View> View::make(Rect frame) {
  return std::make_shared<View>(frame);
}

// --- geometry ---------------------------------------------------------------

Rect View::frame() const {
  // The bounds origin never moves the frame. Example: centre (100, 50) and size 40 by 20 give
  // origin (80, 40).
  return {center_.x - bounds_.width() / 2, center_.y - bounds_.height() / 2, bounds_.width(),
          bounds_.height()};
}

void View::setFrame(Rect frame) {
  UI_ASSERT_MAIN_THREAD();
  const Rect old = this->frame();
  // An equal frame returns before anything is recorded, marked or emitted.
  if (old == frame) return;
  noteAnimated("frame", old);
  const Size oldSize = bounds_.size;
  bounds_.size = frame.size;
  const Point oldCenter = center_;
  center_ = frame.center();
  if (oldSize != frame.size) {
    // Autoresizing runs before didChangeSize, so the hook sees the subviews already moved.
    resizeSubviews(oldSize);
    didChangeSize(oldSize);
  }
  setNeedsLayout();
  if (oldCenter != center_) centerSignal_.emit(center_);
}

// Used by the layout solver: unlike setFrame it records no animation, does not autoresize subviews
// and does not call setNeedsLayout.
void View::setFrameFromLayout(Rect frame) {
  const Rect old = this->frame();
  if (old == frame) return;
  const Size oldSize = bounds_.size;
  const Point oldCenter = center_;
  bounds_.size = frame.size;
  center_ = frame.center();
  if (oldSize != frame.size) didChangeSize(oldSize);
  if (oldCenter != center_) centerSignal_.emit(center_);
}

void View::setBounds(Rect bounds) {
  UI_ASSERT_MAIN_THREAD();
  if (bounds == bounds_) return;
  noteAnimated("frame", frame());
  const Size oldSize = bounds_.size;
  // A change of origin alone (the scroll offset) leaves the frame and the subview sizes as they
  // are, but still marks the tree.
  bounds_ = bounds;
  if (oldSize != bounds.size) {
    resizeSubviews(oldSize);
    didChangeSize(oldSize);
  }
  setNeedsLayout();
}

void View::setCenter(Point center) {
  UI_ASSERT_MAIN_THREAD();
  if (center == center_) return;
  noteAnimated("frame", frame());
  // Only the position moves, so neither autoresizing nor didChangeSize is needed.
  center_ = center;
  setNeedsLayout();
  centerSignal_.emit(center_);
}

void View::setTransform(const Transform& transform) {
  if (transform == transform_) return;
  noteAnimated("transform", transform_);
  transform_ = transform;
}

void View::resizeSubviews(Size oldSize) {
  const double dw = bounds_.width() - oldSize.width;
  const double dh = bounds_.height() - oldSize.height;
  for (auto& child : subviews_) {
    const unsigned mask = child->autoresizingMask_;
    // Children placed by constraints, or with no flexible parts, are left to the layout pass.
    if (!child->translatesAutoresizing_ || mask == Autoresizing::None) continue;
    Rect f = child->frame();
    autoresizeAxis(f.origin.x, f.size.width, oldSize.width, dw,
                   mask & Autoresizing::FlexibleLeftMargin, mask & Autoresizing::FlexibleWidth,
                   mask & Autoresizing::FlexibleRightMargin);
    autoresizeAxis(f.origin.y, f.size.height, oldSize.height, dh,
                   mask & Autoresizing::FlexibleTopMargin, mask & Autoresizing::FlexibleHeight,
                   mask & Autoresizing::FlexibleBottomMargin);
    // setFrame on the child recurses, so its own children autoresize in turn.
    child->setFrame(f);
  }
}

// --- appearance ---------------------------------------------------------------

void View::setAlpha(double alpha) {
  if (alpha == alpha_) return;
  noteAnimated("alpha", alpha_);
  alpha_ = alpha;
}

void View::setHidden(bool hidden) {
  UI_ASSERT_MAIN_THREAD();
  if (hidden == hidden_) return;
  // Unlike alpha, hiding is not recorded as an animation.
  hidden_ = hidden;
  setNeedsLayout();
}

void View::setBackgroundColor(Color color) {
  if (color == backgroundColor_) return;
  noteAnimated("backgroundColor", backgroundColor_);
  backgroundColor_ = color;
}

void View::setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
  if (translates == translatesAutoresizing_) return;
  translatesAutoresizing_ = translates;
  setNeedsLayout();
}

// --- hierarchy ------------------------------------------------------------------

Window* View::window() const {
  const View* top = this;
  while (top->superview_) top = top->superview_;
  // Null when the root of the tree is not a Window.
  return dynamic_cast<Window*>(const_cast<View*>(top));
}

View* View::rootView() {
  View* top = this;
  while (top->superview_) top = top->superview_;
  return top;
}

void View::insertAt(const Ref<View>& view, std::size_t index) {
  UI_ASSERT_MAIN_THREAD();
  // Null, this view itself, or an ancestor of this view (which would form a cycle) is ignored.
  if (!view || view.get() == this || isDescendantOfView(view.get())) return;
  Window* oldWindow = view->window();
  // Keeps the view alive between leaving its old list and joining the new one.
  Ref<View> keep = view;
  if (view->superview_ == this) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    const auto oldIndex = static_cast<std::size_t>(it - subviews_.begin());
    subviews_.erase(it);
    // Erasing shifts later entries down. Example: moving a, the first of [a, b, c], to index 3
    // leaves [b, c], so the index becomes 2 and a ends up last.
    if (oldIndex < index) --index;
  } else if (view->superview_) {
    view->removeFromSuperview();
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
  keep->superview_ = this;
  keep->layoutDirty_ = false;  // the tree it joined is marked instead
  setNeedsLayout();
  // Compared with the window before the move, so moves within one window send no didMoveToWindow.
  if (keep->window() != oldWindow) keep->notifyMovedToWindow();
}

void View::addSubview(const Ref<View>& view) {
  insertAt(view, subviews_.size());
}

void View::insertSubview(const Ref<View>& view, int atIndex) {
  insertAt(view, static_cast<std::size_t>(std::max(0, atIndex)));
}

void View::insertSubview(const Ref<View>& view, View* belowSubview) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const Ref<View>& v) { return v.get() == belowSubview; });
  // An unknown or null sibling makes the view the last, frontmost subview.
  if (it == subviews_.end()) return addSubview(view);
  insertAt(view, static_cast<std::size_t>(it - subviews_.begin()));
}

void View::insertSubviewAbove(const Ref<View>& view, View* aboveSubview) {
  auto it = std::find_if(subviews_.begin(), subviews_.end(),
                         [&](const Ref<View>& v) { return v.get() == aboveSubview; });
  if (it == subviews_.end()) return addSubview(view);
  insertAt(view, static_cast<std::size_t>(it - subviews_.begin()) + 1);
}

void View::bringSubviewToFront(View* view) {
  if (view && view->superview_ == this) insertAt(refOf(view), subviews_.size());
}

void View::sendSubviewToBack(View* view) {
  if (view && view->superview_ == this) insertAt(refOf(view), 0);
}

void View::detachFromSuperview() {
  View* parent = superview_;
  if (!parent) return;
  // Constraints of former ancestors that mention this subtree go with it.
  for (View* ancestor = parent; ancestor; ancestor = ancestor->superview_) {
    // Every ancestor up to the root is scanned, so none keeps a constraint naming a view that has
    // left its tree.
    std::erase_if(ancestor->constraints_, [&](const Ref<LayoutConstraint>& c) {
      const View* a = c->firstItem();
      const View* b = c->secondItem();
      return (a && (a == this || a->isDescendantOfView(this))) ||
             (b && (b == this || b->isDescendantOfView(this)));
    });
  }
  auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                         [&](const Ref<View>& v) { return v.get() == this; });
  // The parent's list may hold the last reference; this keeps the view alive until the function
  // returns.
  Ref<View> keep = *it;
  parent->subviews_.erase(it);
  superview_ = nullptr;
  // Only the old tree is marked; the detached subtree is now its own root and is not marked here.
  parent->setNeedsLayout();
}

void View::removeFromSuperview() {
  UI_ASSERT_MAIN_THREAD();
  if (!superview_) return;
  // The caller may hold only a raw pointer; without this the detach below could destroy the view
  // mid-call.
  Ref<View> keep = refOf(this);
  Window* oldWindow = window();
  // A first responder inside the subtree is resigned by force before the subtree leaves its
  // window.
  if (Responder* responder = currentFirstResponder()) {
    if (auto* view = dynamic_cast<View*>(responder);
        view && (view == this || view->isDescendantOfView(this))) {
      view->forceResignFirstResponder();
    }
  }
  detachFromSuperview();
  // After the detach window() is null, so a view that was in a window hears didMoveToWindow, as
  // does its whole subtree.
  if (oldWindow) notifyMovedToWindow();
}

void View::notifyMovedToWindow() {
  didMoveToWindow();
  // A copy, so didMoveToWindow may change the subviews.
  const auto children = subviews_;
  for (const auto& child : children) child->notifyMovedToWindow();
}

bool View::isDescendantOfView(const View* view) const {
  // Starts at the superview, so a view is not its own descendant.
  for (const View* v = superview_; v; v = v->superview_) {
    if (v == view) return true;
  }
  return false;
}

View* View::viewWithTag(int tag) {
  if (tag_ == tag) return this;
  for (auto& child : subviews_) {
    if (View* found = child->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// --- coordinates ------------------------------------------------------------------

Point View::convertPoint(Point point, const View* toView) const {
  // Up to the screen (through the top view's frame) ...
  Point p = point;
  for (const View* v = this; v; v = v->superview_) {
    const Rect f = v->frame();
    // Each level maps its bounds coordinates into its superview's by adding the frame origin and
    // subtracting the bounds origin; the top view's frame takes the point into screen coordinates.
    p = {p.x - v->bounds_.origin.x + f.origin.x, p.y - v->bounds_.origin.y + f.origin.y};
  }
  if (!toView) return p;
  // ... and down to the target.
  std::vector<const View*> chain;
  // The target's chain is replayed from its root down, undoing that step at each level, so the two
  // views need not share a tree.
  for (const View* v = toView; v; v = v->superview_) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Rect f = (*it)->frame();
    p = {p.x - f.origin.x + (*it)->bounds_.origin.x, p.y - f.origin.y + (*it)->bounds_.origin.y};
  }
  return p;
}

Point View::convertPointFrom(Point point, const View* fromView) const {
  // Converting from another view is the same as converting from there to here.
  if (fromView) return fromView->convertPoint(point, this);
  // From the screen.
  std::vector<const View*> chain;
  for (const View* v = this; v; v = v->superview_) chain.push_back(v);
  Point p = point;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Rect f = (*it)->frame();
    p = {p.x - f.origin.x + (*it)->bounds_.origin.x, p.y - f.origin.y + (*it)->bounds_.origin.y};
  }
  return p;
}

Rect View::convertRect(Rect rect, const View* toView) const {
  // Only the origin is mapped; the size is kept as is.
  return {convertPoint(rect.origin, toView), rect.size};
}

// --- layout -------------------------------------------------------------------------

void View::addConstraint(const Ref<LayoutConstraint>& constraint) {
  if (!constraint) return;
  constraints_.push_back(constraint);
  setNeedsLayout();
}

void View::addConstraints(const std::vector<Ref<LayoutConstraint>>& constraints) {
  for (const auto& c : constraints) addConstraint(c);
}

void View::removeConstraint(const LayoutConstraint* constraint) {
  std::erase_if(constraints_,
                [&](const Ref<LayoutConstraint>& c) { return c.get() == constraint; });
  setNeedsLayout();
}

void View::removeConstraints(const std::vector<Ref<LayoutConstraint>>& constraints) {
  // Copy first: the argument is often this view's own list.
  const auto doomed = constraints;
  for (const auto& c : doomed) removeConstraint(c.get());
}

void View::setNeedsLayout() {
  if (LayoutSolver::isSolving()) return;  // frames written by the solver itself
  // The mark lives on the root, so every view of a tree shares one flag.
  View* root = rootView();
  root->layoutDirty_ = true;
  // Only trees rooted in a Window queue a pass; a tree outside any window stays marked until
  // layoutIfNeeded runs on it.
  if (dynamic_cast<Window*>(root) && !layoutPassScheduled()) {
    layoutPassScheduled() = true;
    DispatchQueue::main().async(runScheduledLayout, "layout pass");
  }
}

void View::layoutIfNeeded() {
  UI_ASSERT_MAIN_THREAD();
  View* root = rootView();
  if (!root->layoutDirty_ || LayoutSolver::isSolving()) return;
  // Cleared before solving, so a mark made by a layoutSubviews override below makes the tree dirty
  // again.
  root->layoutDirty_ = false;
  // Keeps the root alive for the whole pass, even if callbacks drop its other references.
  Ref<View> keep = refOf(root);
  LayoutSolver::solve(*root);
  visitLayout(*root);
}

Size View::sizeThatFits(Size /*size*/) const {
  // Ignores the offered size, so sizeToFit on a plain view keeps its frame.
  return bounds_.size;
}

void View::sizeToFit() {
  const Size fitted = sizeThatFits(bounds_.size);
  Rect f = frame();
  // Keeps the origin, not the centre, so a fitted view grows or shrinks to the right and down.
  setFrame({f.origin, fitted});
}

// --- input ------------------------------------------------------------------------------

bool View::pointInside(Point point) const {
  return bounds_.contains(point);
}

View* View::hitTest(Point point) {
  // A skipped view hides its whole subtree from the touch.
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  if (!pointInside(point)) return nullptr;
  for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it) {
    View* child = it->get();
    const Rect f = child->frame();
    // The same per-level step as convertPointFrom: into the child's bounds coordinates.
    const Point local{point.x - f.origin.x + child->bounds_.origin.x,
                      point.y - f.origin.y + child->bounds_.origin.y};
    if (View* hit = child->hitTest(local)) return hit;
  }
  return this;
}

bool View::endEditing(bool force) {
  Responder* responder = currentFirstResponder();
  auto* view = dynamic_cast<View*>(responder);
  // No first responder, or one outside this subtree: nothing is resigned.
  if (!view || !(view == this || view->isDescendantOfView(this))) return false;
  if (force) {
    view->forceResignFirstResponder();
    return true;
  }
  // The responder may refuse; its answer is returned.
  return view->resignFirstResponder();
}

void View::addGestureRecognizer(const Ref<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recogniser sits on at most one view, so it is taken off the old one first.
  if (View* old = recognizer->view(); old && old != this)
    old->removeGestureRecognizer(recognizer.get());
  // Adding one that is already here changes nothing.
  if (std::find(recognizers_.begin(), recognizers_.end(), recognizer) != recognizers_.end()) return;
  recognizers_.push_back(recognizer);
  recognizer->setView(this);
}

void View::removeGestureRecognizer(const GestureRecognizer* recognizer) {
  auto it = std::find_if(recognizers_.begin(), recognizers_.end(),
                         [&](const auto& r) { return r.get() == recognizer; });
  if (it == recognizers_.end()) return;
  (*it)->setView(nullptr);
  recognizers_.erase(it);
}

// --- observation and animation ----------------------------------------------------------

Connection View::observeCenter(std::function<void(Point)> observer) {
  return centerSignal_.connect(std::move(observer));
}

void View::noteAnimated(const char* property, std::variant<double, Rect, Transform, Color> from) {
  const AnimationContext* context = animationContext();
  if (!context || context->duration <= 0) return;
  // Any earlier record of the same property, from this block or an older one, is replaced.
  std::erase_if(animations_, [&](const PropertyAnimation& a) { return a.property == property; });
  // The record starts after the block's delay, counted from now on the scheduler's clock.
  animations_.push_back({property, Scheduler::shared().uptime() + context->delay, context->duration,
                         std::move(from)});
}

std::vector<PropertyAnimation> View::runningAnimations() const {
  const double now = Scheduler::shared().uptime();
  std::vector<PropertyAnimation> running;
  for (const auto& a : animations_) {
    // Records whose end has passed are filtered out here; they stay stored until the property is
    // animated again.
    if (now < a.beginTime + a.duration) running.push_back(a);
  }
  return running;
}

void View::animateWithDuration(double duration, const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  animateWithDuration(duration, 0, 0, animations, std::move(completion));
}

void View::animateWithDuration(double duration, double delay, unsigned options,
                               const std::function<void()>& animations,
                               std::function<void(bool)> completion) {
  UI_ASSERT_MAIN_THREAD();
  // Negative durations and delays count as zero; with zero duration noteAnimated records nothing,
  // so changes are plain.
  AnimationContext context{std::max(0.0, duration), std::max(0.0, delay), options};
  AnimationContext* previous = animationContext();
  // Swapped in and restored around the block, so a nested call's settings apply only inside its
  // own block.
  animationContext() = &context;
  if (animations) animations();
  animationContext() = previous;
  if (completion) {
    // The completion always receives true, and runs even when the block changed nothing.
    DispatchQueue::main().after(context.delay + context.duration,
                                [completion = std::move(completion)] { completion(true); });
  }
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
  AnimationContext* previous = animationContext();
  // Setters called inside find no context and record nothing; any outer block's context is
  // restored afterwards.
  animationContext() = nullptr;
  if (changes) changes();
  animationContext() = previous;
}

// --- responder --------------------------------------------------------------------------

ViewController* View::owningController() const {
  return owner_.lock().get();
}

Responder* View::nextResponder() const {
  // A controller's root view passes events to its controller before its superview.
  if (ViewController* controller = owningController()) return controller;
  return superview_;
}

}  // namespace platform::ui
