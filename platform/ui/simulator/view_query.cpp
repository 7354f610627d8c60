/*
 * Walks view trees depth-first and collects every view a ViewQuery matches. findViews walks either
 * one root or every window, from the last in windows() to the first, and visits a view before its
 * subviews, later subviews first, so earlier results lie further in front; findView keeps only the
 * first result. A view skipped for being invisible or private drops its whole subtree.
 */
#include "platform/ui/simulator/view_query.h"

#include "platform/ui/scene/application.h"
#include "platform/ui/views/window.h"

namespace platform::ui {
namespace {

void collect(View& view, const ViewQuery& query, std::vector<View*>& out) {
  // An alpha below 0.01 counts as invisible, the same threshold isVisibleOnScreen uses.
  if (query.visibleOnly && (view.isHidden() || view.alpha() < 0.01)) return;
  if (!query.includePrivateParts && view.isPrivatePart()) return;
  if (query.matches(view)) out.push_back(&view);
  // Front-most first: later subviews first.
  const auto& children = view.subviews();
  for (auto it = children.rbegin(); it != children.rend(); ++it) collect(**it, query, out);
}

}  // namespace

// An empty string field or a null predicate accepts any view, so a default query matches every
// view the walk reaches.
bool ViewQuery::matches(const View& view) const {
  if (!className.empty() && view.className() != className) return false;
  if (!outlet.empty() && view.outletName() != outlet) return false;
  if (!text.empty() && view.displayText() != text) return false;
  if (!accessibilityLabel.empty() && view.accessibilityLabel() != accessibilityLabel) return false;
  if (predicate && !predicate(view)) return false;
  return true;
}

std::vector<View*> findViews(const ViewQuery& query, View* root) {
  std::vector<View*> out;
  if (root) {
    collect(*root, query, out);
    return out;
  }
  const auto windows = Application::sharedApplication().windows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) collect(**it, query, out);
  return out;
}

View* findView(const ViewQuery& query, View* root) {
  auto all = findViews(query, root);
  return all.empty() ? nullptr : all.front();
}

bool isVisibleOnScreen(const View& view) {
  const View* top = &view;
  for (const View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || v->alpha() < 0.01) return false;
    top = v;
  }
  // The walk ends at the topmost ancestor; a tree whose root is not a window, i.e. one that is
  // detached, is not on screen.
  return dynamic_cast<const Window*>(top) != nullptr;
}

}  // namespace platform::ui
