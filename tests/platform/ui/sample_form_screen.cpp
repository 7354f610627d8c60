/*
 * Registers a builder under the name "SampleFormViewController" that makes a landscape and a
 * portrait tree from the same buildTree function, then lays a frame-placed close button over both.
 * Each tree's outlets are bound through t.pick, so one function fills either set of members. The
 * controller's viewDidLoad must give form_ its field pair before it updates the buttons and shows
 * a tree. After that, edits flow from the delegate and action callbacks into form_, which mirrors
 * text between the twin fields and switches which tree is visible.
 */
#include "sample_form_screen.h"

#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/scene/application.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/window.h"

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

using C = SampleFormViewController;

// One tree of the twins; the portrait tree's outlets carry the prefix
// "portrait".
Ref<View> buildTree(ScreenBuilder& b, const TreeVariant& t) {
  // Sets the side margin for the tip label and the field. On a 375-wide portrait screen the field
  // comes out 375 - 2 x 16 = 343 wide.
  const double margin = t.landscape ? 80 : 16;
  // t.pick chooses the landscape or the portrait member, so this one body binds the outlets of
  // either tree.
  auto root = b.outlet(t.pick(&C::mainView, &C::portraitMainView), View::make(b.bounds()));
  root->setBackgroundColor(kBackground);

  auto tip = b.outlet(t.pick(&C::tipLabel, &C::portraitTipLabel), Label::make());
  tip->setFont(Font::systemFontOfSize(14));
  tip->setTextColor(kBody);
  // Zero lines lets the label's height be measured at its solved width. One line of 14-point text
  // is 17 high, so portrait places the field at 60 + 17 + 0 + 12 + 12 = 101.
  tip->setNumberOfLines(0);
  root->addSubview(tip);
  constrain(*tip, A::Top, root.get(), A::Top, t.landscape ? 20 : 60);
  constrain(*tip, A::Leading, root.get(), A::Leading, margin);
  constrain(*tip, A::Trailing, root.get(), A::Trailing, -margin);

  // Only the icon's position is constrained, so it keeps the 12 x 12 intrinsic size of its image.
  auto errorIcon = ImageView::make(Image::solidColor({12, 12}, Color::rgb255(205, 33, 63)));
  root->addSubview(errorIcon);
  // The gap below the tip starts at 0 and is kept as an outlet, so actionOnSureBtn can raise it to
  // 8 and push the icon and everything below it down.
  b.outlet(t.pick(&C::errorImageTop, &C::portraitErrorImageTop),
           constrain(*errorIcon, A::Top, tip.get(), A::Bottom, 0));
  constrain(*errorIcon, A::Leading, tip.get(), A::Leading);

  auto field =
      b.outlet(t.pick(&C::accountTextField, &C::portraitAccountTextField), TextField::make());
  field->setTextColor(kFieldText);
  field->setFont(Font::systemFontOfSize(14));
  TextAttributes grey;
  grey.foregroundColor = kGrey;
  field->setAttributedPlaceholder(AttributedString("E-mail", grey));
  field->setClearButtonMode(TextFieldViewMode::WhileEditing);
  field->layer().borderWidth = 1;
  field->layer().borderColor = kGrey;
  field->layer().cornerRadius = 3;
  // Makes the controller the field's delegate, so the 50-character cap, the begin-editing callback
  // and the return-key callback reach it.
  b.delegateToOwner(*field);
  b.action(*field, "actionOnTextFieldChanged:", &C::actionOnTextFieldChanged,
           ControlEvent::EditingChanged);
  root->addSubview(field);
  constrain(*field, A::Top, errorIcon.get(), A::Bottom, 12);
  constrain(*field, A::Leading, root.get(), A::Leading, margin);
  constrain(*field, A::Trailing, root.get(), A::Trailing, -margin);
  constrain(*field, A::Height, 44);

  auto submit = b.outlet(t.pick(&C::sureBtn, &C::portraitSureBtn), Button::make());
  submit->setTitle("Continue", ControlState::Normal);
  submit->setTitleColor(kFieldText, ControlState::Normal);
  submit->setTitleColor(kGrey, ControlState::Disabled);
  submit->layer().cornerRadius = 3;
  b.action(*submit, "actionOnSureBtn:", &C::actionOnSureBtn);
  root->addSubview(submit);
  // The button hangs 20 below the field and is centred, so it moves together with the field when
  // the icon's top constant changes.
  constrain(*submit, A::Top, field.get(), A::Bottom, 20);
  constrain(*submit, A::CenterX, root.get(), A::CenterX);
  constrain(*submit, A::Width, 200);
  constrain(*submit, A::Height, 44);
  return root;
}

}  // namespace

void registerSampleFormScreen() {
  ScreenRegistry::shared().registerScreen("SampleFormViewController", [](ScreenBuilder& b) {
    // The tap action sits on the container that holds both trees, so a tap on an empty area of
    // either orientation ends editing.
    auto container = buildTwinTrees(b, buildTree);
    b.tapAction(*container, "viewEndEdit", &C::viewEndEdit);
    const double size = 44;
    // Placed by frame, 8 in from the bottom-right corner: (323, 615) on 375 x 667. The flexible
    // left and top margins keep it in that corner when rotation resizes the container.
    auto close = b.outlet(&C::closeBtn, Button::make({b.bounds().width() - size - 8,
                                                      b.bounds().height() - size - 8, size, size}));
    close->setTitle("\u2715", ControlState::Normal);
    close->setTitleColor(kBody, ControlState::Normal);
    close->setAutoresizingMask(Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleTopMargin);
    b.action(*close, "actionOnCloseBtn:", &C::actionOnCloseBtn);
    container->addSubview(close);
    return container;
  });
}

SampleFormViewController::SampleFormViewController()
    : ViewController("SampleFormViewController", "KQBundle.bundle") {}

SampleFormViewController::~SampleFormViewController() = default;

void SampleFormViewController::viewDidLoad() {
  form_.setFields({{&accountTextField, &portraitAccountTextField}});
  const std::string text = "Welcome, player. Sign in to continue.";
  // both runs the block on the landscape and the portrait label alike, so the two tips stay
  // identical.
  TwinForm::both(tipLabel, portraitTipLabel, [&](Label& label) {
    AttributedString tip(text);
    TextAttributes highlight;
    highlight.font = Font::boldSystemFontOfSize(14);
    highlight.foregroundColor = kHighlight;
    tip.addAttributes(highlight, tip.rangeOfString("player"));
    label.setAttributedText(tip);
  });
  // The buttons get their disabled look before configUI picks the visible tree.
  updateSubmitButtons();
  configUI();
  // The rotation observer is installed only when every orientation is supported. With any narrower
  // mask, the tree chosen here stays in place.
  if (Application::sharedApplication().supportedInterfaceOrientations() == OrientationMask::All) {
    form_.observeRotation([this] { configUI(); });
  }
}

void SampleFormViewController::configUI() {
  const Rect bounds = Screen::mainScreen().bounds();
  // A screen whose width is at least its height counts as landscape, so a square screen shows the
  // landscape tree.
  form_.show(bounds.width() >= bounds.height());
}

void SampleFormViewController::updateSubmitButtons() {
  // Only the landscape field is read. actionOnTextFieldChanged mirrors the text before it calls
  // this, so the field already holds the latest text. A length of 3, as in "Ann", is the shortest
  // that enables the buttons.
  const bool enabled = utf16Length(accountTextField->text()) > 2;
  TwinForm::both(sureBtn, portraitSureBtn, [&](Button& button) {
    button.setEnabled(enabled);
    button.setBackgroundColor(enabled ? kEnabled : kDisabled);
    button.layer().borderWidth = enabled ? 0 : 1;
    button.layer().borderColor = kGrey;
  });
}

bool SampleFormViewController::textField(TextField& field, Range16 range,
                                         const std::string& replacement) {
  // The length after the edit is the current length, minus the range being replaced, plus the
  // replacement. With 50 characters already present, appending one gives 50 - 0 + 1 = 51, so the
  // edit is refused.
  return utf16Length(field.text()) - range.length + utf16Length(replacement) <= 50;
}

void SampleFormViewController::textFieldDidBeginEditing(TextField& field) {
  form_.setTextFieldEditingTag(form_.tagOf(&field));
}

bool SampleFormViewController::textFieldShouldReturn(TextField& field) {
  field.resignFirstResponder();
  form_.setTextFieldEditingTag(0);
  return true;
}

void SampleFormViewController::actionOnTextFieldChanged(Object* sender) {
  // Copies the sender's text into its twin first, so updateSubmitButtons sees the new text.
  form_.mirror(dynamic_cast<TextField*>(sender));
  updateSubmitButtons();
}

void SampleFormViewController::actionOnSureBtn(Object* /*sender*/) {
  view().endEditing(true);
  form_.setTextFieldEditingTag(0);
  ++submissions_;
  // The greeting takes the landscape field's text, which mirroring keeps equal to the portrait
  // field's.
  const std::string greeting = "Hello, " + accountTextField->text() + ".";
  TwinForm::both(tipLabel, portraitTipLabel, [&](Label& label) { label.setText(greeting); });
  TwinForm::both(errorImageTop, portraitErrorImageTop,
                 [](LayoutConstraint& c) { c.setConstant(8); });
}

void SampleFormViewController::actionOnCloseBtn(Object* /*sender*/) {
  // The window lets go of this screen here: keep it alive to the end.
  auto self = refOf(this);
  view().endEditing(true);
  form_.setTextFieldEditingTag(0);
  // A view that is not in a window leaves nothing to detach or hide.
  if (Window* window = view().window()) {
    window->setRootViewController(nullptr);
    window->setHidden(true);
  }
}

void SampleFormViewController::viewEndEdit(Object* /*sender*/) {
  view().endEditing(true);
  form_.setTextFieldEditingTag(0);
}

}  // namespace platform::ui::sample
