// Views: the rectangle tree of the toolkit.
//
// MAIN THREAD ONLY. Every view, window, control and controller is created,
// changed and destroyed on the main thread; debug builds assert it.
//
// Geometry follows the phone platform: `frame` is in the superview's
// coordinates, `bounds` in the view's own (its origin is the scroll offset),
// `center` is the frame's centre. Transforms do not change `frame` here (the
// renderer applies them about the centre); hit-testing ignores them.
//
// Layout: constraints held by views of a tree are solved per axis by
// propagation (see LayoutConstraint). Changing a constraint, adding or
// removing views or constraints, or changing what an intrinsic size depends
// on marks the tree; the pass runs at the end of the main-loop turn, or at
// once with layoutIfNeeded(). Until it runs, frames keep their old values.
//
// Animations are model-first: inside animateWithDuration every property
// takes its new value at once (readers and observers see it at once), and
// the completion runs on the main queue after delay + duration.
#pragma once

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/graphics/color.h"
#include "platform/ui/graphics/geometry.h"
#include "platform/ui/views/layer.h"
#include "platform/ui/views/responder.h"
#include "platform/ui/views/signal.h"

namespace platform::ui {

class Window;
class ViewController;
class LayoutConstraint;
class GestureRecognizer;

enum class ContentMode {
  ScaleToFill = 0,
  ScaleAspectFit = 1,
  ScaleAspectFill = 2,
  Redraw = 3,
  Center = 4,
  Top = 5,
  Bottom = 6,
  Left = 7,
  Right = 8,
};

// UIViewAutoresizing.
struct Autoresizing {
  static constexpr unsigned None = 0;
  static constexpr unsigned FlexibleLeftMargin = 1u << 0;
  static constexpr unsigned FlexibleWidth = 1u << 1;
  static constexpr unsigned FlexibleRightMargin = 1u << 2;
  static constexpr unsigned FlexibleTopMargin = 1u << 3;
  static constexpr unsigned FlexibleHeight = 1u << 4;
  static constexpr unsigned FlexibleBottomMargin = 1u << 5;
};

// UIViewAnimationOptions (only recorded; curves do not change timing).
struct AnimationOptions {
  static constexpr unsigned AllowUserInteraction = 1u << 1;
  static constexpr unsigned BeginFromCurrentState = 1u << 2;
  static constexpr unsigned CurveEaseInOut = 0;
  static constexpr unsigned CurveEaseIn = 1u << 16;
  static constexpr unsigned CurveEaseOut = 2u << 16;
  static constexpr unsigned CurveLinear = 3u << 16;
  static constexpr unsigned TransitionCrossDissolve = 5u << 20;
};

// "No intrinsic size" on an axis (UIViewNoIntrinsicMetric).
inline constexpr double kNoIntrinsicMetric = -1;

// A property change made inside an animation block, for the renderer: the
// value moves from `from` to the current model value over [begin, begin+duration].
struct PropertyAnimation {
  std::string property;  // "frame", "alpha", "transform", "backgroundColor"
  double beginTime = 0;  // scheduler uptime (after the delay)
  double duration = 0;
  std::variant<double, Rect, Transform, Color> from;
};

class View : public Responder {
 public:
  explicit View(Rect frame = {});
  ~View() override;
  static Ref<View> make(Rect frame = {});

  // --- geometry ----------------------------------------------------------
  Rect frame() const;
  void setFrame(Rect frame);
  Rect bounds() const { return bounds_; }
  void setBounds(Rect bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  const Transform& transform() const { return transform_; }
  void setTransform(const Transform& transform);

  // --- appearance --------------------------------------------------------
  double alpha() const { return alpha_; }
  void setAlpha(double alpha);
  bool isHidden() const { return hidden_; }
  virtual void setHidden(bool hidden);
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // Clear by default.
  Color backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(Color color);
  bool clipsToBounds() const { return layer_.masksToBounds; }
  void setClipsToBounds(bool clips) { layer_.masksToBounds = clips; }
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) { contentMode_ = mode; }
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
  // On (the default), the frame is kept by layout; off, constraints place the view.
  bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
  void setTranslatesAutoresizingMaskIntoConstraints(bool translates);
  Layer& layer() { return layer_; }
  const Layer& layer() const { return layer_; }

  // --- names for queries and dumps -----------------------------------------
  // The outlet name the screen registry gave this view ("" when none).
  const std::string& outletName() const { return outletName_; }
  void setOutletName(std::string name) { outletName_ = std::move(name); }
  const std::string& accessibilityLabel() const { return accessibilityLabel_; }
  void setAccessibilityLabel(std::string label) { accessibilityLabel_ = std::move(label); }
  // The text a query by text matches and a dump shows (labels, buttons,
  // fields); empty for plain views.
  virtual std::string displayText() const { return {}; }
  // Private parts of a control (a button's title label, a field's clear
  // button) are left out of dumps and text queries.
  bool isPrivatePart() const { return privatePart_; }
  void setPrivatePart(bool privatePart) { privatePart_ = privatePart; }

  // --- hierarchy ---------------------------------------------------------
  View* superview() const { return superview_; }
  const std::vector<Ref<View>>& subviews() const { return subviews_; }
  Window* window() const;
  // The root of the tree this view is in (itself when it has no superview).
  View* rootView();
  void addSubview(const Ref<View>& view);
  void insertSubview(const Ref<View>& view, int atIndex);
  void insertSubview(const Ref<View>& view, View* belowSubview);
  void insertSubviewAbove(const Ref<View>& view, View* aboveSubview);
  void bringSubviewToFront(View* view);
  void sendSubviewToBack(View* view);
  // Also removes the constraints held by its former ancestors that mention
  // it or its subviews, and resigns a first responder inside it.
  void removeFromSuperview();
  bool isDescendantOfView(const View* view) const;
  // Depth-first, this view first.
  View* viewWithTag(int tag);

  // --- coordinates -------------------------------------------------------
  // A point or rectangle in this view's coordinates, in `view`'s (null: the
  // screen's, through the window's frame).
  Point convertPoint(Point point, const View* toView) const;
  Point convertPointFrom(Point point, const View* fromView) const;
  Rect convertRect(Rect rect, const View* toView) const;

  // --- layout ------------------------------------------------------------
  void addConstraint(const Ref<LayoutConstraint>& constraint);
  void addConstraints(const std::vector<Ref<LayoutConstraint>>& constraints);
  void removeConstraint(const LayoutConstraint* constraint);
  void removeConstraints(const std::vector<Ref<LayoutConstraint>>& constraints);
  const std::vector<Ref<LayoutConstraint>>& constraints() const { return constraints_; }
  void setNeedsLayout();
  void layoutIfNeeded();
  // Called for every view of the tree in each layout pass, after the
  // constraints are solved; override to place subviews by hand.
  virtual void layoutSubviews() {}
  // The natural size; kNoIntrinsicMetric on an axis without one.
  virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
  // The size that fits in `size` (views without content: their current size).
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // Marks the tree for a layout pass without marking this view.
  void invalidateIntrinsicContentSize() { setNeedsLayout(); }

  // --- input -------------------------------------------------------------
  // The deepest view under `point` (in this view's coordinates): hidden
  // views, views with alpha below 0.01 and views with interaction off are
  // skipped with their subviews; points outside the bounds are not tested
  // further, even for unclipped subviews; later subviews first.
  virtual View* hitTest(Point point);
  virtual bool pointInside(Point point) const;
  // Resigns the first responder inside this view (force: without asking it).
  bool endEditing(bool force);
  void addGestureRecognizer(const Ref<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const GestureRecognizer* recognizer);
  const std::vector<Ref<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }

  // --- observation and animation -------------------------------------------
  // Key-value observation of "center" (new values).
  [[nodiscard]] Connection observeCenter(std::function<void(Point)> observer);
  static void animateWithDuration(double duration, const std::function<void()>& animations,
                                  std::function<void(bool)> completion = {});
  static void animateWithDuration(double duration, double delay, unsigned options,
                                  const std::function<void()>& animations,
                                  std::function<void(bool)> completion = {});
  static void performWithoutAnimation(const std::function<void()>& changes);
  // Changes made in animation blocks that are still running.
  std::vector<PropertyAnimation> runningAnimations() const;

  // --- responder -----------------------------------------------------------
  Responder* nextResponder() const override;
  // The controller whose root view this is.
  ViewController* owningController() const;
  void setOwningController(const Weak<ViewController>& controller) { owner_ = controller; }

 protected:
  // Hooks for subclasses.
  virtual void didChangeSize(Size /*oldSize*/) {}
  virtual void didMoveToWindow() {}
  void noteAnimated(const char* property, std::variant<double, Rect, Transform, Color> from);

 private:
  friend class LayoutSolver;
  void insertAt(const Ref<View>& view, std::size_t index);
  void detachFromSuperview();
  void resizeSubviews(Size oldSize);
  void notifyMovedToWindow();
  void setFrameFromLayout(Rect frame);

  Point center_;
  Rect bounds_;
  Transform transform_;
  double alpha_ = 1;
  bool hidden_ = false;
  int tag_ = 0;
  Color backgroundColor_ = Color::clear();
  bool userInteractionEnabled_ = true;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  unsigned autoresizingMask_ = Autoresizing::None;
  bool translatesAutoresizing_ = true;
  bool privatePart_ = false;
  bool layoutDirty_ = false;  // on the root of a tree
  bool layoutWarned_ = false;
  Layer layer_;
  std::string outletName_;
  std::string accessibilityLabel_;
  View* superview_ = nullptr;
  std::vector<Ref<View>> subviews_;
  std::vector<Ref<LayoutConstraint>> constraints_;
  std::vector<Ref<GestureRecognizer>> recognizers_;
  Weak<ViewController> owner_;
  Signal<Point> centerSignal_;
  std::vector<PropertyAnimation> animations_;
};

}  // namespace platform::ui
