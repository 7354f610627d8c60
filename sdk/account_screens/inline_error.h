// The inline error of a twin-layout form, shown in both trees at once: the
// marked fields' boxes and texts turn red, the error icon opens (top 8,
// height 12) and both error labels show the text. Each error schedules its
// own clearing on the main queue (2.0 s, or length / 40 s for texts of more
// than 80 UTF-16 units); the clearing holds the screen weakly and resets every
// field of the form, so an earlier clearing also clears a later error.
// Main thread only.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/navigation/outlet.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace sdk::account {

// The delay before an error of this text is cleared.
double errorClearingDelay(const std::string& text);

class InlineError {
 public:
  template <class T>
  using Pair =
      std::pair<platform::ui::Outlet<T>*, platform::ui::Outlet<T>*>;  // landscape, portrait

  InlineError(Pair<platform::ui::Label> labels, Pair<platform::ui::LayoutConstraint> iconTops,
              Pair<platform::ui::LayoutConstraint> iconHeights);

  // The form's fields in order, each with the box drawn around it.
  void addField(Pair<platform::ui::View> boxes, Pair<platform::ui::TextField> fields);

  // Marks the field at `index` in both trees (every field when `index` is
  // empty) and shows the text.
  void show(std::optional<std::size_t> index, const std::string& text);
  // Every field back to normal, icons closed, labels empty.
  void clear();
  // hideTipInfo: clears after the text's delay unless `screen` has gone.
  void scheduleClearing(const std::weak_ptr<platform::ui::ViewController>& screen);

 private:
  struct Field {
    Pair<platform::ui::View> boxes;
    Pair<platform::ui::TextField> fields;
  };
  void mark(const Field& field, bool error);
  void setIcon(double top, double height);

  Pair<platform::ui::Label> labels_;
  Pair<platform::ui::LayoutConstraint> iconTops_;
  Pair<platform::ui::LayoutConstraint> iconHeights_;
  std::vector<Field> fields_;
};

}  // namespace sdk::account
