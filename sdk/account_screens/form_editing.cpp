/*
 * Editing mechanics of the twin-tree account forms, kept as free functions that
 * TwinFormFieldDelegate forwards its three callbacks to, so screens with other delegates can call
 * the same steps. The form's text-field editing tag records which field is being edited, with 0
 * meaning none. beginFieldEditing sets the tag, and the end and return steps clear it.
 */
#include "sdk/account_screens/form_editing.h"

#include "sdk/account_screens/account_mechanics.h"

namespace sdk::account {

void endFormEditing(ui::ViewController& screen, ui::TwinForm& form) {
  // Only a loaded view is asked to end editing; the tag is cleared either way.
  if (screen.isViewLoaded()) screen.view().endEditing(true);
  form.setTextFieldEditingTag(0);
}

void beginFieldEditing(ui::TwinForm& form, ui::TextField& field) {
  form.setTextFieldEditingTag(form.tagOf(&field));
  if (field.isSecureTextEntry()) {
    const std::string kept = field.text();
    field.insertText(kept);
  }
}

bool moveToNextField(ui::TwinForm& form, ui::TextField& field) {
  field.resignFirstResponder();
  form.setTextFieldEditingTag(0);
  // A field with no next field in its tree simply lets go, leaving no field edited.
  if (ui::TextField* next = form.nextInTree(&field)) next->becomeFirstResponder();
  return true;
}

bool formTypingAllowed(const ui::TextField& field, const ui::TextField* landscapePassword,
                       ui::Range16 range, const std::string& replacement) {
  // A null landscapePassword matches no field, so in that case every field refuses the space.
  const bool refusesSpace = &field != landscapePassword;
  return typingAllowed(field.text(), range, replacement, refusesSpace);
}

void updateEmailPasswordSubmit(const ui::TextField& email, const ui::TextField& password,
                               const ui::Outlet<ui::Button>& landscape,
                               const ui::Outlet<ui::Button>& portrait) {
  const bool ready = emailAndPasswordReady(email.text(), password.text());
  ui::TwinForm::both(landscape, portrait, [ready](ui::Button& b) { setSubmitState(b, ready); });
}

bool TwinFormFieldDelegate::textField(ui::TextField& field, ui::Range16 range,
                                      const std::string& replacement) {
  return formTypingAllowed(field, landscapePasswordField(), range, replacement);
}

void TwinFormFieldDelegate::textFieldDidBeginEditing(ui::TextField& field) {
  beginFieldEditing(twinForm(), field);
}

bool TwinFormFieldDelegate::textFieldShouldReturn(ui::TextField& field) {
  return moveToNextField(twinForm(), field);
}

}  // namespace sdk::account
