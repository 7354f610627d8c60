// Layout constraints of the closed kind the screens use: an equality
// between an attribute of one view and an attribute of another (or a
// constant), `first.attribute = multiplier x second.attribute + constant`.
// No priorities, no inequalities.
//
// Solving (per axis, by propagation): every view whose
// translatesAutoresizingMaskIntoConstraints is off is placed by constraints,
// except a control's private parts, which the control places itself; other
// views keep their frames (relative to their superview) and the pass never
// writes them, so what a superview sets on them as it is resized stays. Each
// equation is solved for whichever side is unknown, until nothing changes.
// A view needs two of {leading, trailing, centre, width} (top, bottom,
// centre, height vertically); with one, its intrinsic size is used (labels
// measure their text at the width found for them). Views left unresolved or
// constraints in conflict are logged, and such views keep their frames.
// Positions are compared in the tree's coordinates (scroll offsets ignored),
// so parent/child and sibling pairs and mixed attributes (leading ↔ centreX,
// top ↔ bottom) all work.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/views/object.h"

namespace platform::ui {

class View;

enum class LayoutAttribute {
  NotAnAttribute = 0,
  Left = 1,
  Right = 2,
  Top = 3,
  Bottom = 4,
  Leading = 5,
  Trailing = 6,
  Width = 7,
  Height = 8,
  CenterX = 9,
  CenterY = 10,
};

enum class LayoutRelation { Equal = 0 };

class LayoutConstraint : public Object {
 public:
  // constraintWithItem:attribute:relatedBy:toItem:attribute:multiplier:constant:
  // `toItem` is null (and its attribute NotAnAttribute) for a constant size.
  static Ref<LayoutConstraint> constraintWithItem(View* item, LayoutAttribute attribute,
                                                  LayoutRelation relatedBy, View* toItem,
                                                  LayoutAttribute toAttribute, double multiplier,
                                                  double constant);

  View* firstItem() const;
  View* secondItem() const;
  LayoutAttribute firstAttribute() const { return firstAttribute_; }
  LayoutAttribute secondAttribute() const { return secondAttribute_; }
  LayoutRelation relation() const { return LayoutRelation::Equal; }
  double multiplier() const { return multiplier_; }
  double constant() const { return constant_; }
  // Marks the layout of the items' tree as needed.
  void setConstant(double constant);
  // Inactive constraints stay where they are held but are not solved.
  bool isActive() const { return active_; }
  void setActive(bool active);
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  // Held as the caller sets it; the solver treats every constraint as
  // required, whatever this value.
  float priority = 1000;

  // "label.top = box.top + 12" (for logs and dumps).
  std::string describe() const;

  LayoutConstraint(View* item, LayoutAttribute attribute, View* toItem, LayoutAttribute toAttribute,
                   double multiplier, double constant);

 private:
  Weak<View> first_;
  Weak<View> second_;
  View* firstRaw_ = nullptr;
  View* secondRaw_ = nullptr;
  bool firstTracked_ = false;
  bool secondTracked_ = false;
  LayoutAttribute firstAttribute_;
  LayoutAttribute secondAttribute_;
  double multiplier_ = 1;
  double constant_ = 0;
  bool active_ = true;
  std::string identifier_;
  bool conflictLogged_ = false;
  friend class LayoutSolver;
};

// Code-made constraints, the short way: creates `item.attribute =
// toItem.toAttribute + constant`, turns the item's autoresizing translation
// off, and adds the constraint to the nearest common ancestor of both items
// (the item itself for a constant size).
Ref<LayoutConstraint> constrain(View& item, LayoutAttribute attribute, View* toItem,
                                LayoutAttribute toAttribute, double constant = 0);
// A constant width or height.
Ref<LayoutConstraint> constrain(View& item, LayoutAttribute attribute, double constant);
// The four edges of `item` equal to those of `to` (inset by `inset`).
std::vector<Ref<LayoutConstraint>> pinEdges(View& item, View& to, double inset = 0);

}  // namespace platform::ui
