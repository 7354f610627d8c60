// Finding views for tests and tools: by class name, outlet name, text or
// accessibility label, over every window front to back (or one subtree),
// depth-first. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform::ui {

class View;

struct ViewQuery {
  std::string className;           // exact runtime class name ("UIButton")
  std::string outlet;              // outlet name given by the screen registry
  std::string text;                // exact displayText() (label text, button title, field text)
  std::string accessibilityLabel;  // exact accessibility label
  std::function<bool(const View&)> predicate;
  bool visibleOnly = true;           // skip hidden subtrees and hidden windows
  bool includePrivateParts = false;  // a button's title label, a field's clear button

  static ViewQuery byClass(std::string name) {
    ViewQuery q;
    q.className = std::move(name);
    return q;
  }
  static ViewQuery byOutlet(std::string name) {
    ViewQuery q;
    q.outlet = std::move(name);
    return q;
  }
  static ViewQuery byText(std::string text) {
    ViewQuery q;
    q.text = std::move(text);
    return q;
  }
  static ViewQuery byAccessibilityLabel(std::string label) {
    ViewQuery q;
    q.accessibilityLabel = std::move(label);
    return q;
  }
  ViewQuery& includingHidden() {
    visibleOnly = false;
    return *this;
  }
  bool matches(const View& view) const;
};

// Every match; `root` null searches all windows, front to back.
std::vector<View*> findViews(const ViewQuery& query, View* root = nullptr);
View* findView(const ViewQuery& query, View* root = nullptr);

// Every view of a kind.
template <class T>
std::vector<T*> findViewsOfType(View* root = nullptr, bool visibleOnly = true) {
  ViewQuery query;
  query.visibleOnly = visibleOnly;
  query.predicate = [](const View& v) { return dynamic_cast<const T*>(&v) != nullptr; };
  std::vector<T*> out;
  for (View* v : findViews(query, root)) out.push_back(dynamic_cast<T*>(v));
  return out;
}

// Hidden neither itself nor through an ancestor, not (nearly) transparent,
// and in a visible window.
bool isVisibleOnScreen(const View& view);

}  // namespace platform::ui
