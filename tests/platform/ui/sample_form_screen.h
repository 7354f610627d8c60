// A sample screen built through the screen registry, as the account screens
// are: a form with a landscape tree ("mainView") and a portrait tree
// ("portraitMainView") built by one function, each with a tip label in
// attributed text, an error icon whose top constraint is an outlet, an
// account field and a submit button. The controller is the fields' delegate,
// mirrors edits into the twin field and hands the focus over on rotation.
#pragma once

#include <string>

#include "platform/ui/button.h"
#include "platform/ui/label.h"
#include "platform/ui/layout_constraint.h"
#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

namespace platform::ui::sample {

// Registers the interface "SampleFormViewController".
void registerSampleFormScreen();

class SampleFormViewController : public ViewController, public TextFieldDelegate {
 public:
  SampleFormViewController();
  ~SampleFormViewController() override;

  Outlet<View> mainView;
  Outlet<View> portraitMainView;
  Outlet<Label> tipLabel;
  Outlet<Label> portraitTipLabel;
  Outlet<TextField> accountTextField;
  Outlet<TextField> portraitAccountTextField;
  Outlet<Button> sureBtn;
  Outlet<Button> portraitSureBtn;
  Outlet<LayoutConstraint> errorImageTop;
  Outlet<LayoutConstraint> portraitErrorImageTop;

  int submissions() const { return submissions_; }

  void viewDidLoad() override;

  // Text-field delegate: at most 50 characters; return ends editing.
  bool textField(TextField& textField, Range16 shouldChangeCharactersInRange,
                 const std::string& replacementString) override;
  bool textFieldShouldReturn(TextField& textField) override;

 private:
  void actionOnSureBtn(Object* sender);
  void actionOnTextFieldChanged(Object* sender);
  void viewEndEdit(Object* sender);
  void showTreeForOrientation();
  void updateSubmitButtons();

  int submissions_ = 0;
};

}  // namespace platform::ui::sample
