// The editing mechanics of a twin-tree account form, shared by the screens'
// delegate and action bodies: ending and beginning an edit, the return key,
// the typing rule of an e-mail-and-password form and its submit buttons.
// Main thread only.
#pragma once

#include <string>

#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/outlet.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/text/utf16.h"
#include "platform/ui/views/button.h"

namespace sdk::account {

namespace ui = platform::ui;

// Ends editing in the screen's view (once loaded); no field is edited then.
void endFormEditing(ui::ViewController& screen, ui::TwinForm& form);
// Records the field being edited. A password field takes its own text
// again, so the next keystroke appends to the kept password instead of
// replacing it.
void beginFieldEditing(ui::TwinForm& form, ui::TextField& field);
// The return key: the field lets go and the next field of its tree takes
// over. Always true.
bool moveToNextField(ui::TwinForm& form, ui::TextField& field);
// Every field but the landscape password field refuses a single space.
bool formTypingAllowed(const ui::TextField& field, const ui::TextField* landscapePassword,
                       ui::Range16 range, const std::string& replacement);
// Both submit buttons go ready when the e-mail is filled and the password
// long enough.
void updateEmailPasswordSubmit(const ui::TextField& email, const ui::TextField& password,
                               const ui::Outlet<ui::Button>& landscape,
                               const ui::Outlet<ui::Button>& portrait);

// The text-field delegate of a twin-tree e-mail-and-password form: the typing
// rule, the beginning of an edit and the return key. The screen names its
// form and its landscape password field.
class TwinFormFieldDelegate : public ui::TextFieldDelegate {
 public:
  bool textField(ui::TextField& textField, ui::Range16 shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  void textFieldDidBeginEditing(ui::TextField& textField) override;
  bool textFieldShouldReturn(ui::TextField& textField) override;

 protected:
  virtual ui::TwinForm& twinForm() = 0;
  virtual const ui::TextField* landscapePasswordField() const = 0;
};

}  // namespace sdk::account
