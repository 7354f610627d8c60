// Twin trees: one form laid out twice, as a landscape tree ("mainView") and
// a portrait tree ("portraitMainView"), with exactly one shown.
//
// buildTwinTrees() builds both from one function, called once per tree with
// its TreeVariant. TwinForm is the running side a screen keeps as a member:
// it numbers the form's fields (the landscape ones from 1 in form order,
// then the portrait ones), mirrors an edit into the twin field, shows one
// tree and hands the focus over from a field of the tree it hides, and
// observes the status-bar frame so the screen can lay itself out again on
// rotation (removed when the TwinForm goes). Main thread only.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/navigation/outlet.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/view.h"

namespace platform::ui {

using TwinTreeFunction = std::function<Ref<View>(ScreenBuilder&, const TreeVariant&)>;

// A container of the screen's bounds holding the landscape tree, then the
// portrait tree, both resizing with it.
Ref<View> buildTwinTrees(ScreenBuilder& builder, const TwinTreeFunction& buildTree);

class TwinForm {
 public:
  using FieldPair = std::pair<Outlet<TextField>*, Outlet<TextField>*>;  // landscape, portrait

  TwinForm(Outlet<View>& landscapeTree, Outlet<View>& portraitTree);
  ~TwinForm();
  TwinForm(const TwinForm&) = delete;
  TwinForm& operator=(const TwinForm&) = delete;

  // The form's fields in form order.
  void setFields(std::vector<FieldPair> pairs);

  // `textFieldEditingTag`: the field being edited, 0 for none.
  long long textFieldEditingTag() const { return editingTag_; }
  void setTextFieldEditingTag(long long tag) { editingTag_ = tag; }
  // The field's number (0: not a field of the form) and the field of a number.
  long long tagOf(const TextField* field) const;
  TextField* fieldWithTag(long long tag) const;
  // The same field in the other tree (null: not a field of the form).
  TextField* twinOf(const TextField* field) const;
  // The next field of the same tree in form order (null after the last).
  TextField* nextInTree(const TextField* field) const;
  // Every field of both trees.
  std::vector<TextField*> allFields() const;

  // Copies the edited field's text into its twin.
  void mirror(const TextField* edited) const;

  // Shows one tree and hides the other. When `handOverFocus` and the field
  // being edited lies in the tree now hidden, its twin becomes first
  // responder (the screen's begin-editing handler then updates the tag).
  void show(bool landscape, bool handOverFocus = true);
  bool portraitShown() const;

  // Calls `configUI` on every status-bar frame change (a rotation) until the
  // form goes or stopObservingRotation() is called.
  void observeRotation(std::function<void()> configUI);
  void stopObservingRotation();

  // Runs `apply` on both outlets of a twin pair (those that are bound).
  template <class T, class F>
  static void both(const Outlet<T>& landscape, const Outlet<T>& portrait, F&& apply) {
    if (T* l = landscape.get()) apply(*l);
    if (T* p = portrait.get()) apply(*p);
  }

 private:
  Outlet<View>& landscapeTree_;
  Outlet<View>& portraitTree_;
  std::vector<FieldPair> pairs_;
  long long editingTag_ = 0;
  bool observing_ = false;
};

}  // namespace platform::ui
