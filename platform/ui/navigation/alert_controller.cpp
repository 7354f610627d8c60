/*
 * Builds the alert's view from its state and turns taps into a dismissal followed by the action's
 * handler. Every change to the message, the actions or the text fields calls rebuild(). rebuild()
 * redraws the box inside the cover only once loadView has made that cover. tapAction accepts a
 * single tap for the controller's whole life. The button targets reach back to the controller only
 * through a weak reference.
 */
#include "platform/ui/navigation/alert_controller.h"

#include <algorithm>

#include "platform/ui/scene/screen.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"

namespace platform::ui {
namespace {

constexpr double kBoxWidth = 270;
constexpr double kButtonHeight = 44;
constexpr double kFieldHeight = 24;
// With all four margins flexible, the box stays centred when the cover is resized.
constexpr unsigned kCentred = Autoresizing::FlexibleLeftMargin | Autoresizing::FlexibleRightMargin |
                              Autoresizing::FlexibleTopMargin | Autoresizing::FlexibleBottomMargin;

}  // namespace

Ref<AlertAction> AlertAction::actionWithTitle(std::string title, AlertActionStyle style,
                                              Handler handler) {
  return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
}

AlertAction::AlertAction(std::string title, AlertActionStyle style, Handler handler)
    : title_(std::move(title)), style_(style), handler_(std::move(handler)) {}

void AlertAction::runHandler() {
  if (handler_) handler_(*this);
}

Ref<AlertController> AlertController::alertControllerWithTitle(std::string title,
                                                               std::string message,
                                                               AlertControllerStyle style) {
  return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
  // title is the ViewController's member, so the caption lives on the base class and not in this
  // class's own fields.
  this->title = std::move(title);
  // Over-full-screen presentation leaves the presenter's view in place under the dimmed cover.
  setModalPresentationStyle(ModalPresentationStyle::OverFullScreen);
  setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
}

void AlertController::setMessage(std::string message) {
  message_ = std::move(message);
  rebuild();
}

void AlertController::addAction(Ref<AlertAction> action) {
  if (!action) return;
  actions_.push_back(std::move(action));
  rebuild();
}

void AlertController::addTextFieldWithConfigurationHandler(
    std::function<void(TextField&)> configure) {
  // The field is made as wide as the box less its 16-point side insets. configure runs before the
  // field is stored and laid out, so it can change any setting first.
  auto field = TextField::make({0, 0, kBoxWidth - 32, kFieldHeight});
  field->setFont(Font::systemFontOfSize(13));
  field->setBackgroundColor(Color::whiteColor());
  field->layer().borderWidth = 0.5;
  field->layer().borderColor = Color::lightGray();
  if (configure) configure(*field);
  textFields_.push_back(std::move(field));
  rebuild();
}

bool AlertController::tapAction(std::size_t index) {
  // tapped_ lets only the first accepted tap run. Any later tap, on any button, returns false.
  if (index >= actions_.size() || !actions_[index]->isEnabled() || tapped_) return false;
  tapped_ = true;
  Ref<AlertAction> action = actions_[index];
  // The strong self captured in the completion keeps the alert alive until its dismissal ends and
  // the handler runs.
  Ref<AlertController> self = refOf(this);
  if (presentingViewController()) {
    dismissViewControllerAnimated(true, [action, self] { action->runHandler(); });
  } else {
    // When the alert is not presented there is nothing to dismiss, so the handler runs at once.
    action->runHandler();
  }
  return true;
}

bool AlertController::tapActionWithTitle(const std::string& title) {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    // Only the first action with a matching title is tried.
    if (actions_[i]->title() == title) return tapAction(i);
  }
  return false;
}

void AlertController::loadView() {
  auto cover = View::make(Screen::mainScreen().bounds());
  cover->setBackgroundColor(Color::black().withAlpha(0.4));
  setView(cover);
  // Building here covers content that was added before the view existed.
  rebuild();
}

void AlertController::rebuild() {
  View* cover = viewIfLoaded();
  // Before loadView there is no cover, and the content is built later when the view loads.
  if (!cover) return;
  // The loop runs over a copy because removing a view changes the cover's subviews.
  for (const auto& child : std::vector<Ref<View>>(cover->subviews())) child->removeFromSuperview();

  auto box = View::make();
  box->setBackgroundColor(Color::white(0.97));
  box->layer().cornerRadius = 13;
  box->setClipsToBounds(true);
  box->setAccessibilityLabel("alert");
  // y runs down the box as a layout cursor, and its final value becomes the box height.
  double y = 20;
  auto addLabel = [&](const std::string& text, Font font) {
    // An empty title or message takes no space.
    if (text.empty()) return;
    auto label = Label::make({16, y, kBoxWidth - 32, 0}, text);
    label->setFont(std::move(font));
    label->setNumberOfLines(0);
    label->setTextAlignment(TextAlignment::Center);
    // The label is measured at the fixed width with height 0, so it grows to fit every line of its
    // wrapped text.
    const Size size = label->sizeThatFits({kBoxWidth - 32, 0});
    label->setFrame({16, y, kBoxWidth - 32, size.height});
    box->addSubview(label);
    y += size.height + 4;
  };
  addLabel(title, Font::boldSystemFontOfSize(17));
  addLabel(message_, Font::systemFontOfSize(13));
  y += 12;
  for (const auto& field : textFields_) {
    field->setFrame({16, y, kBoxWidth - 32, kFieldHeight});
    box->addSubview(field);
    y += kFieldHeight + 8;
  }
  // Exactly two actions sit side by side, 135 points each. Any other count stacks full-width
  // buttons.
  const bool sideBySide = actions_.size() == 2;
  const double buttonWidth = sideBySide ? kBoxWidth / 2 : kBoxWidth;
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    const auto& action = actions_[i];
    const double x = sideBySide ? buttonWidth * static_cast<double>(i) : 0;
    auto button = Button::make({x, y, buttonWidth, kButtonHeight}, ButtonType::System);
    button->setTitle(action->title(), ControlState::Normal);
    if (action->style() == AlertActionStyle::Cancel) {
      button->titleLabel().setFont(Font::boldSystemFontOfSize(17));
    } else {
      button->titleLabel().setFont(Font::systemFontOfSize(17));
    }
    if (action->style() == AlertActionStyle::Destructive) {
      button->setTitleColor(Color::red(), ControlState::Normal);
    }
    button->setEnabled(action->isEnabled());
    // The button's tag is the action's index, and the same index is the one tapAction receives.
    button->setTag(static_cast<int>(i));
    button->setAccessibilityLabel(action->title());
    // The button holds the alert only weakly, so a button that outlives the alert does nothing.
    Weak<AlertController> weak = refOf(this);
    button->addTarget(
        nullptr,
        [weak, i](Control&) {
          if (auto alert = weak.lock()) alert->tapAction(i);
        },
        ControlEvent::TouchUpInside, "alertAction:");
    box->addSubview(button);
    // In the side-by-side case y moves down only after the second button. Example: a title 21
    // points high, no message, no fields and two actions gives 20+21+4+12 = 57, then 57+44 = 101
    // for the box height.
    if (!sideBySide || i == 1) y += kButtonHeight;
  }
  const Rect bounds = cover->bounds();
  // The box is centred in the cover with its measured height.
  box->setFrame({(bounds.width() - kBoxWidth) / 2, (bounds.height() - y) / 2, kBoxWidth, y});
  box->setAutoresizingMask(kCentred);
  cover->addSubview(box);
}

}  // namespace platform::ui
