/*
 * Builds equality constraints between view attributes and holds their items so that a destroyed
 * view reads as null. Changing a constraint's constant or active state marks its first item for
 * layout. The constrain helpers create a constraint with multiplier 1, take the item out of
 * autoresizing translation and hand the constraint to the nearest view containing both items;
 * describe() renders a constraint as text for logs.
 */
#include "platform/ui/layout/layout_constraint.h"

#include "platform/ui/graphics/geometry.h"
#include "platform/ui/views/view.h"

namespace platform::ui {
namespace {

const char* attributeName(LayoutAttribute a) {
  switch (a) {
    case LayoutAttribute::NotAnAttribute:
      return "none";
    case LayoutAttribute::Left:
      return "left";
    case LayoutAttribute::Right:
      return "right";
    case LayoutAttribute::Top:
      return "top";
    case LayoutAttribute::Bottom:
      return "bottom";
    case LayoutAttribute::Leading:
      return "leading";
    case LayoutAttribute::Trailing:
      return "trailing";
    case LayoutAttribute::Width:
      return "width";
    case LayoutAttribute::Height:
      return "height";
    case LayoutAttribute::CenterX:
      return "centerX";
    case LayoutAttribute::CenterY:
      return "centerY";
  }
  return "none";
}

std::string itemName(const View* view) {
  if (!view) return "(gone)";
  if (!view->outletName().empty()) return view->outletName();
  return view->className();
}

// Walks up from a and returns the first view (a included) that is b or contains b; when they share
// no ancestor the result is null and constrain() adds the constraint to no view.
View* commonAncestor(View* a, View* b) {
  if (!b) return a;  // a constant size is held by the view itself
  for (View* x = a; x; x = x->superview()) {
    if (x == b || b->isDescendantOfView(x)) return x;
  }
  return nullptr;
}

}  // namespace

// Whether an item is tracked is decided once, here, by whether weakOf() could follow it. A null
// toItem forces the second attribute to NotAnAttribute whatever the caller passes.
LayoutConstraint::LayoutConstraint(View* item, LayoutAttribute attribute, View* toItem,
                                   LayoutAttribute toAttribute, double multiplier, double constant)
    : first_(weakOf(item)),
      second_(weakOf(toItem)),
      firstRaw_(item),
      secondRaw_(toItem),
      firstTracked_(!first_.expired()),
      secondTracked_(!second_.expired()),
      firstAttribute_(attribute),
      secondAttribute_(toItem ? toAttribute : LayoutAttribute::NotAnAttribute),
      multiplier_(multiplier),
      constant_(constant) {}

// relatedBy is dropped, as every constraint is an equality.
Ref<LayoutConstraint> LayoutConstraint::constraintWithItem(View* item, LayoutAttribute attribute,
                                                           LayoutRelation /*relatedBy*/,
                                                           View* toItem,
                                                           LayoutAttribute toAttribute,
                                                           double multiplier, double constant) {
  return std::make_shared<LayoutConstraint>(item, attribute, toItem, toAttribute, multiplier,
                                            constant);
}

// An item held by shared_ptr is tracked weakly (null once it is gone); one
// that is not (a view on the stack in a test) is used as it is.
View* LayoutConstraint::firstItem() const {
  return firstTracked_ ? first_.lock().get() : firstRaw_;
}

View* LayoutConstraint::secondItem() const {
  return secondTracked_ ? second_.lock().get() : secondRaw_;
}

void LayoutConstraint::setConstant(double constant) {
  // An unchanged value returns early, so repeated sets do not mark layout again; only the first
  // item's setNeedsLayout is called.
  if (constant == constant_) return;
  constant_ = constant;
  if (View* item = firstItem()) item->setNeedsLayout();
}

void LayoutConstraint::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  if (View* item = firstItem()) item->setNeedsLayout();
}

std::string LayoutConstraint::describe() const {
  std::string text = itemName(firstItem()) + "." + attributeName(firstAttribute_) + " = ";
  const View* second = secondItem();
  // The constant-only form is used when there is no second attribute or no second item was ever
  // given; a tracked second item destroyed since still prints its attribute, named "(gone)".
  if (secondAttribute_ == LayoutAttribute::NotAnAttribute || (!second && !secondRaw_)) {
    return text + formatNumber(constant_);
  }
  // For example, multiplier 0.5 and constant -4 give "a.width = 0.5 x b.width - 4"; a zero
  // constant adds nothing.
  if (multiplier_ != 1) text += formatNumber(multiplier_) + " x ";
  text += itemName(second) + "." + attributeName(secondAttribute_);
  if (constant_ > 0) text += " + " + formatNumber(constant_);
  if (constant_ < 0) text += " - " + formatNumber(-constant_);
  return text;
}

Ref<LayoutConstraint> constrain(View& item, LayoutAttribute attribute, View* toItem,
                                LayoutAttribute toAttribute, double constant) {
  auto c = LayoutConstraint::constraintWithItem(&item, attribute, LayoutRelation::Equal, toItem,
                                                toAttribute, 1, constant);
  item.setTranslatesAutoresizingMaskIntoConstraints(false);
  if (View* holder = commonAncestor(&item, toItem)) holder->addConstraint(c);
  return c;
}

Ref<LayoutConstraint> constrain(View& item, LayoutAttribute attribute, double constant) {
  return constrain(item, attribute, nullptr, LayoutAttribute::NotAnAttribute, constant);
}

std::vector<Ref<LayoutConstraint>> pinEdges(View& item, View& to, double inset) {
  // Bottom and trailing take -inset so the item sits inside `to` by inset on every side, e.g.
  // inset 8 gives item.bottom = to.bottom - 8; the result lists top, leading, bottom, trailing in
  // that order.
  return {constrain(item, LayoutAttribute::Top, &to, LayoutAttribute::Top, inset),
          constrain(item, LayoutAttribute::Leading, &to, LayoutAttribute::Leading, inset),
          constrain(item, LayoutAttribute::Bottom, &to, LayoutAttribute::Bottom, -inset),
          constrain(item, LayoutAttribute::Trailing, &to, LayoutAttribute::Trailing, -inset)};
}

}  // namespace platform::ui
