// A sample screen built through the screen registry, as the account screens
// are: a form with a landscape tree ("mainView") and a portrait tree
// ("portraitMainView") built by one function, each with a tip label in
// attributed text, an error icon whose top constraint is an outlet, an
// account field and a submit button, and a close button over both trees. The controller is the
// fields' delegate, mirrors edits into the twin field and hands the focus over on rotation.
#pragma once

#include <string>

#include "platform/ui/layout/layout_constraint.h"
#include "platform/ui/layout/twin_trees.h"
#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"

namespace platform::ui::sample {

// Registers the interface "SampleFormViewController".
void registerSampleFormScreen();

class SampleFormViewController : public ViewController, public TextFieldDelegate {
 public:
  SampleFormViewController();
  ~SampleFormViewController() override;

  UI_OUTLET(View, mainView);
  UI_OUTLET(View, portraitMainView);
  UI_OUTLET(Label, tipLabel);
  UI_OUTLET(Label, portraitTipLabel);
  UI_OUTLET(TextField, accountTextField);
  UI_OUTLET(TextField, portraitAccountTextField);
  UI_OUTLET(Button, sureBtn);
  UI_OUTLET(Button, portraitSureBtn);
  UI_OUTLET(LayoutConstraint, errorImageTop);
  UI_OUTLET(LayoutConstraint, portraitErrorImageTop);
  UI_OUTLET(Button, closeBtn);

  int submissions() const { return submissions_; }
  const TwinForm& form() const { return form_; }

  void viewDidLoad() override;

  // Text-field delegate: at most 50 characters; return ends editing.
  bool textField(TextField& textField, Range16 shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  void textFieldDidBeginEditing(TextField& textField) override;
  bool textFieldShouldReturn(TextField& textField) override;

  // Actions.
  void actionOnSureBtn(Object* sender);
  void actionOnTextFieldChanged(Object* sender);
  void viewEndEdit(Object* sender);
  // Takes the screen out of its window and hides the window.
  void actionOnCloseBtn(Object* sender);

 private:
  void configUI();
  void updateSubmitButtons();

  TwinForm form_{mainView, portraitMainView};
  int submissions_ = 0;
};

}  // namespace platform::ui::sample
