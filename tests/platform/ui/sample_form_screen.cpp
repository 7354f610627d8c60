#include "sample_form_screen.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/image_view.h"
#include "platform/ui/screen.h"
#include "platform/ui/screen_registry.h"

namespace platform::ui::sample {
namespace {

using A = LayoutAttribute;

const Color kBackground = Color::rgb255(18, 20, 26);
const Color kFieldText = Color::rgb255(249, 249, 249);
const Color kGrey = Color::rgb255(117, 117, 117);
const Color kBody = Color::rgb255(194, 194, 194);
const Color kHighlight = Color::rgb255(226, 174, 41);
const Color kEnabled = Color::rgb255(80, 153, 252);
const Color kDisabled = Color::rgb255(39, 39, 39);

// One tree; the landscape tree's names carry no prefix, the portrait
// tree's the prefix "portrait".
Ref<View> buildTree(ScreenBuilder& b, const TreeVariant& t) {
  const double margin = t.landscape ? 80 : 16;
  auto root = b.outlet(t.name("mainView"), View::make(b.bounds()));
  root->setBackgroundColor(kBackground);

  auto tip = b.outlet(t.name("tipLabel"), Label::make());
  tip->setFont(Font::systemFontOfSize(14));
  tip->setTextColor(kBody);
  tip->setNumberOfLines(0);
  root->addSubview(tip);
  constrain(*tip, A::Top, root.get(), A::Top, t.landscape ? 20 : 60);
  constrain(*tip, A::Leading, root.get(), A::Leading, margin);
  constrain(*tip, A::Trailing, root.get(), A::Trailing, -margin);

  auto errorIcon = ImageView::make(Image::solidColor({12, 12}, Color::rgb255(205, 33, 63)));
  root->addSubview(errorIcon);
  b.outlet(t.name("errorImageTop"), constrain(*errorIcon, A::Top, tip.get(), A::Bottom, 0));
  constrain(*errorIcon, A::Leading, tip.get(), A::Leading);

  auto field = b.outlet(t.name("accountTextField"), TextField::make());
  field->setTextColor(kFieldText);
  field->setFont(Font::systemFontOfSize(14));
  TextAttributes grey;
  grey.foregroundColor = kGrey;
  field->setAttributedPlaceholder(AttributedString("E-mail", grey));
  field->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field->layer().borderWidth = 1;
  field->layer().borderColor = kGrey;
  field->layer().cornerRadius = 3;
  b.delegateToOwner(*field);
  b.action(*field, "actionOnTextFieldChanged:", ControlEvent::EditingChanged);
  root->addSubview(field);
  constrain(*field, A::Top, errorIcon.get(), A::Bottom, 12);
  constrain(*field, A::Leading, root.get(), A::Leading, margin);
  constrain(*field, A::Trailing, root.get(), A::Trailing, -margin);
  constrain(*field, A::Height, 44);

  auto submit = b.outlet(t.name("sureBtn"), Button::make());
  submit->setTitle("Continue", ControlState::Normal);
  submit->setTitleColor(kFieldText, ControlState::Normal);
  submit->setTitleColor(kGrey, ControlState::Disabled);
  submit->layer().cornerRadius = 3;
  b.action(*submit, "actionOnSureBtn:");
  root->addSubview(submit);
  constrain(*submit, A::Top, field.get(), A::Bottom, 20);
  constrain(*submit, A::CenterX, root.get(), A::CenterX);
  constrain(*submit, A::Width, 200);
  constrain(*submit, A::Height, 44);

  b.tapAction(*root, "viewEndEdit:");
  return root;
}

}  // namespace

void registerSampleFormScreen() {
  ScreenRegistry::shared().registerScreen("SampleFormViewController", [](ScreenBuilder& b) {
    auto container = View::make(b.bounds());
    for (const TreeVariant& t : {TreeVariant{"", true}, TreeVariant{"portrait", false}}) {
      auto tree = buildTree(b, t);
      tree->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
      container->addSubview(tree);
    }
    return container;
  });
}

SampleFormViewController::SampleFormViewController()
    : ViewController("SampleFormViewController", "KQBundle.bundle") {
  declareOutlet("mainView", mainView);
  declareOutlet("portraitMainView", portraitMainView);
  declareOutlet("tipLabel", tipLabel);
  declareOutlet("portraitTipLabel", portraitTipLabel);
  declareOutlet("accountTextField", accountTextField);
  declareOutlet("portraitAccountTextField", portraitAccountTextField);
  declareOutlet("sureBtn", sureBtn);
  declareOutlet("portraitSureBtn", portraitSureBtn);
  declareOutlet("errorImageTop", errorImageTop);
  declareOutlet("portraitErrorImageTop", portraitErrorImageTop);
  declareAction("actionOnSureBtn:", [this](Object* sender) { actionOnSureBtn(sender); });
  declareAction("actionOnTextFieldChanged:",
                [this](Object* sender) { actionOnTextFieldChanged(sender); });
  declareAction("viewEndEdit:", [this](Object* sender) { viewEndEdit(sender); });
}

SampleFormViewController::~SampleFormViewController() {
  NotificationCenter::defaultCenter().removeObserver(this);
}

void SampleFormViewController::viewDidLoad() {
  const std::string text = "Welcome, player. Sign in to continue.";
  for (Label* label : {tipLabel.get(), portraitTipLabel.get()}) {
    AttributedString tip(text);
    TextAttributes highlight;
    highlight.font = Font::boldSystemFontOfSize(14);
    highlight.foregroundColor = kHighlight;
    tip.addAttributes(highlight, tip.rangeOfString("player"));
    label->setAttributedText(tip);
  }
  updateSubmitButtons();
  showTreeForOrientation();
  if (Application::sharedApplication().supportedInterfaceOrientations() == OrientationMask::All) {
    NotificationCenter::defaultCenter().addObserver(
        this, kApplicationDidChangeStatusBarFrameNotification,
        [this](const Notification&) { showTreeForOrientation(); });
  }
}

void SampleFormViewController::showTreeForOrientation() {
  const Rect bounds = Screen::mainScreen().bounds();
  const bool landscape = bounds.width() > bounds.height();
  mainView->setHidden(!landscape);
  portraitMainView->setHidden(landscape);
  TextField* shown = landscape ? accountTextField.get() : portraitAccountTextField.get();
  TextField* hidden = landscape ? portraitAccountTextField.get() : accountTextField.get();
  if (hidden->isFirstResponder()) shown->becomeFirstResponder();
}

void SampleFormViewController::updateSubmitButtons() {
  const bool enabled = utf16Length(accountTextField->text()) > 2;
  for (Button* button : {sureBtn.get(), portraitSureBtn.get()}) {
    button->setEnabled(enabled);
    button->setBackgroundColor(enabled ? kEnabled : kDisabled);
    button->layer().borderWidth = enabled ? 0 : 1;
    button->layer().borderColor = kGrey;
  }
}

bool SampleFormViewController::textField(TextField& field, Range16 range,
                                         const std::string& replacement) {
  return utf16Length(field.text()) - range.length + utf16Length(replacement) <= 50;
}

bool SampleFormViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  return true;
}

void SampleFormViewController::actionOnTextFieldChanged(Object* sender) {
  auto* field = dynamic_cast<TextField*>(sender);
  if (!field) return;
  TextField* twin =
      field == accountTextField.get() ? portraitAccountTextField.get() : accountTextField.get();
  twin->setText(field->text());
  updateSubmitButtons();
}

void SampleFormViewController::actionOnSureBtn(Object* /*sender*/) {
  view().endEditing(true);
  ++submissions_;
  const std::string greeting = "Hello, " + accountTextField->text() + ".";
  tipLabel->setText(greeting);
  portraitTipLabel->setText(greeting);
  errorImageTop->setConstant(8);
  portraitErrorImageTop->setConstant(8);
}

void SampleFormViewController::viewEndEdit(Object* /*sender*/) {
  view().endEditing(true);
}

}  // namespace platform::ui::sample
