/*
 * Keeps one form as two view trees, a landscape one and a portrait one, and treats each pair of
 * matching text fields as twins. buildTwinTrees stacks both trees in one container. TwinForm
 * numbers the fields through pairs_, with the landscape fields first and then the portrait ones.
 * tagOf, fieldWithTag, twinOf and nextInTree all turn on that numbering. show() uses editingTag_
 * to move the focus across trees, and observeRotation keeps one notification observer, which the
 * destructor removes.
 */
#include "platform/ui/layout/twin_trees.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/views/main_thread.h"

namespace platform::ui {

Ref<View> buildTwinTrees(ScreenBuilder& builder, const TwinTreeFunction& buildTree) {
  auto container = View::make(builder.bounds());
  // The landscape tree is built and added first, so the portrait tree sits above it. A null tree
  // is skipped, and the container then holds only the other tree.
  for (bool landscape : {true, false}) {
    auto tree = buildTree(builder, TreeVariant{landscape});
    if (!tree) continue;
    tree->setFrame(container->bounds());
    tree->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    container->addSubview(tree);
  }
  return container;
}

TwinForm::TwinForm(Outlet<View>& landscapeTree, Outlet<View>& portraitTree)
    : landscapeTree_(landscapeTree), portraitTree_(portraitTree) {}

TwinForm::~TwinForm() {
  stopObservingRotation();
}

void TwinForm::setFields(std::vector<FieldPair> pairs) {
  pairs_ = std::move(pairs);
}

// With n pairs, landscape field i gets tag i+1 and portrait field i gets n+i+1. For example, with
// n = 3 the second portrait field is 5. Null or unknown fields give 0.
long long TwinForm::tagOf(const TextField* field) const {
  if (!field) return 0;
  const auto n = static_cast<long long>(pairs_.size());
  for (long long i = 0; i < n; ++i) {
    if (pairs_[i].first->get() == field) return i + 1;
    if (pairs_[i].second->get() == field) return n + i + 1;
  }
  return 0;
}

TextField* TwinForm::fieldWithTag(long long tag) const {
  const auto n = static_cast<long long>(pairs_.size());
  // Any tag outside 1..2n, 0 included, gives null.
  if (tag < 1 || tag > 2 * n) return nullptr;
  return tag <= n ? pairs_[tag - 1].first->get() : pairs_[tag - n - 1].second->get();
}

TextField* TwinForm::twinOf(const TextField* field) const {
  const long long tag = tagOf(field);
  const auto n = static_cast<long long>(pairs_.size());
  if (tag == 0) return nullptr;
  // The twin is the field n tags away. With n = 3, tag 2 maps to 5 and tag 5 maps to 2.
  return fieldWithTag(tag <= n ? tag + n : tag - n);
}

TextField* TwinForm::nextInTree(const TextField* field) const {
  const long long tag = tagOf(field);
  const auto n = static_cast<long long>(pairs_.size());
  // Tags n and 2n are the last fields of their trees, so there is no next field within the same
  // tree.
  if (tag == 0 || tag == n || tag == 2 * n) return nullptr;
  return fieldWithTag(tag + 1);
}

// All landscape fields come before all portrait fields, matching tag order. Unbound outlets are
// left out.
std::vector<TextField*> TwinForm::allFields() const {
  std::vector<TextField*> fields;
  for (const auto& [landscape, portrait] : pairs_) {
    if (TextField* f = landscape->get()) fields.push_back(f);
  }
  for (const auto& [landscape, portrait] : pairs_) {
    if (TextField* f = portrait->get()) fields.push_back(f);
  }
  return fields;
}

void TwinForm::mirror(const TextField* edited) const {
  TextField* twin = twinOf(edited);
  // The text is set only when it differs, so the twin's own change handling does not keep copying
  // the same text back.
  if (twin && twin->text() != edited->text()) twin->setText(edited->text());
}

void TwinForm::show(bool landscape, bool handOverFocus) {
  UI_ASSERT_MAIN_THREAD();
  if (View* l = landscapeTree_.get()) l->setHidden(!landscape);
  if (View* p = portraitTree_.get()) p->setHidden(landscape);
  if (!handOverFocus) return;
  TextField* editing = fieldWithTag(editingTag_);
  if (!editing) return;
  const auto n = static_cast<long long>(pairs_.size());
  // The field being edited is in the landscape tree exactly when its tag is at most n.
  const bool editingInLandscape = editingTag_ <= n;
  // The focus moves only when the edited field's tree has just been hidden.
  if (editingInLandscape == landscape) return;
  if (TextField* twin = twinOf(editing)) twin->becomeFirstResponder();
}

bool TwinForm::portraitShown() const {
  const View* p = portraitTree_.get();
  return p && !p->isHidden();
}

void TwinForm::observeRotation(std::function<void()> configUI) {
  // Any earlier registration is removed first, so at most one observer for this form is ever
  // registered.
  stopObservingRotation();
  observing_ = true;
  NotificationCenter::defaultCenter().addObserver(
      this, kApplicationDidChangeStatusBarFrameNotification,
      [configUI = std::move(configUI)](const Notification&) { configUI(); });
}

void TwinForm::stopObservingRotation() {
  // observing_ makes the destructor remove the observer only if one was added.
  if (!observing_) return;
  observing_ = false;
  NotificationCenter::defaultCenter().removeObserver(this);
}

}  // namespace platform::ui
