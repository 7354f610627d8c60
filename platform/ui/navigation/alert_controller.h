// The system alert: title, message, actions and text fields. Presented like
// any controller (over the full screen, the presenter stays); drawn as a
// centred box of 270 points over a dimmed cover, whose buttons are real
// buttons. A tap on an action's button (or tapAction) dismisses the alert,
// animated, and runs the action's handler when the dismissal completes.
// Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/navigation/view_controller.h"
#include "platform/ui/text/text_field.h"

namespace platform::ui {

class Button;

enum class AlertControllerStyle { ActionSheet = 0, Alert = 1 };
enum class AlertActionStyle { Default = 0, Cancel = 1, Destructive = 2 };

class AlertAction : public Object {
 public:
  using Handler = std::function<void(AlertAction&)>;
  // actionWithTitle:style:handler:
  static Ref<AlertAction> actionWithTitle(std::string title, AlertActionStyle style,
                                          Handler handler = {});
  AlertAction(std::string title, AlertActionStyle style, Handler handler);

  const std::string& title() const { return title_; }
  AlertActionStyle style() const { return style_; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  void runHandler();

 private:
  std::string title_;
  AlertActionStyle style_;
  Handler handler_;
  bool enabled_ = true;
};

class AlertController : public ViewController {
 public:
  // alertControllerWithTitle:message:preferredStyle:
  static Ref<AlertController> alertControllerWithTitle(
      std::string title, std::string message,
      AlertControllerStyle preferredStyle = AlertControllerStyle::Alert);
  AlertController(std::string title, std::string message, AlertControllerStyle style);

  const std::string& message() const { return message_; }
  void setMessage(std::string message);
  AlertControllerStyle preferredStyle() const { return style_; }

  void addAction(Ref<AlertAction> action);
  const std::vector<Ref<AlertAction>>& actions() const { return actions_; }
  void addTextFieldWithConfigurationHandler(std::function<void(TextField&)> configure = {});
  const std::vector<Ref<TextField>>& textFields() const { return textFields_; }

  // As a tap on the action's button. False when there is no such action or
  // it is disabled.
  bool tapActionWithTitle(const std::string& title);
  bool tapAction(std::size_t index);

  void loadView() override;

 private:
  void rebuild();

  std::string message_;
  AlertControllerStyle style_;
  std::vector<Ref<AlertAction>> actions_;
  std::vector<Ref<TextField>> textFields_;
  bool tapped_ = false;
};

}  // namespace platform::ui
