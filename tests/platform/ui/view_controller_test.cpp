// Controllers: lazy loading through the screen registry, appearance calls on
// every appearance (a pop back included), navigation, modal presentation,
// the system alert, and release of a window's controllers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/navigation/alert_controller.h"
#include "platform/ui/navigation/navigation_controller.h"
#include "platform/ui/navigation/screen_registry.h"
#include "platform/ui/scene/screen.h"
#include "platform/ui/simulator/simulator.h"
#include "platform/ui/views/button.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

// Shared by every Screen1 in the file, so the lifecycle calls and releases of several controllers
// show up as one ordered sequence; SetUp clears it before each test.
std::vector<std::string>& journal() {
  static std::vector<std::string> lines;
  return lines;
}

// Writes its life cycle into the journal under its name.
class Screen1 : public ViewController {
 public:
  // The nib name picks the registered interface and defaults to empty; every instance passes the
  // same bundle name to ViewController.
  explicit Screen1(std::string name, std::string nib = {})
      : ViewController(std::move(nib), "KQBundle.bundle"), name_(std::move(name)) {}
  // Logging from the destructor lets a test place a controller's release exactly among its
  // appearance calls.
  ~Screen1() override { journal().push_back(name_ + " released"); }

  // viewDidLoad writes this value into its line, which proves an opener's assignment happened
  // before the view loaded.
  std::string type;  // set by openers before the view loads
  // Filled when the registered builder passes its label through b.outlet with a pointer to this
  // member.
  UI_OUTLET(Label, titleLabel);

  // Reached through the "actionOnCloseBtn:" binding that the builder makes on the Close button.
  void actionOnCloseBtn(Object*) { journal().push_back(name_ + " close"); }

  // Each override appends one line and ignores its flag, so a test can compare the whole call
  // order at once.
  void viewDidLoad() override { journal().push_back(name_ + " viewDidLoad type=" + type); }
  void viewWillAppear(bool) override { journal().push_back(name_ + " willAppear"); }
  void viewDidAppear(bool) override { journal().push_back(name_ + " didAppear"); }
  void viewWillDisappear(bool) override { journal().push_back(name_ + " willDisappear"); }
  void viewDidDisappear(bool) override { journal().push_back(name_ + " didDisappear"); }

 private:
  std::string name_;
};

// Counts runs of the "Screen1" builder; SetUp never resets it, so each test that checks it sets it
// to 0 first.
int& builds() {
  static int count = 0;
  return count;
}

class ViewControllerTest : public ::testing::Test {
 protected:
  // The builder is registered again before each test; it makes a root sized by b.bounds(), a
  // "Title" label bound to titleLabel, and a "Close" button whose action goes to
  // Screen1::actionOnCloseBtn.
  void SetUp() override {
    journal().clear();
    ScreenRegistry::shared().registerScreen("Screen1", [](ScreenBuilder& b) {
      ++builds();
      auto root = View::make(b.bounds());
      auto title = b.outlet(&Screen1::titleLabel, Label::make({20, 20, 200, 20}, "Title"));
      root->addSubview(title);
      auto close = Button::make({300, 20, 44, 44});
      close->setTitle("Close", ControlState::Normal);
      b.action(*close, "actionOnCloseBtn:", &Screen1::actionOnCloseBtn);
      root->addSubview(close);
      return root;
    });
    window = Window::make(Screen::mainScreen().bounds());
  }
  // Returns everything written since the last call and empties the journal, so each expectation
  // sees only the calls its own step caused.
  std::vector<std::string> take() {
    auto lines = journal();
    journal().clear();
    return lines;
  }

  // Declared before window, so the simulator already exists when SetUp makes the window.
  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  Ref<Window> window;
};

// The constructor leaves the builder unrun; only view() runs it, once, after type was set, and a
// second view() reuses the loaded view, so builds stays 1.
TEST_F(ViewControllerTest, CreatingAControllerLoadsNothingAndOpenersSetPropertiesFirst) {
  builds() = 0;
  auto screen = std::make_shared<Screen1>("login", "Screen1");
  EXPECT_FALSE(screen->isViewLoaded());
  EXPECT_EQ(builds(), 0);
  screen->type = "bind";
  screen->view();
  EXPECT_EQ(builds(), 1);
  EXPECT_EQ(take(), std::vector<std::string>{"login viewDidLoad type=bind"});
  ASSERT_TRUE(screen->titleLabel);
  EXPECT_EQ(screen->titleLabel->text(), "Title");
  EXPECT_TRUE(screen->interfaceProblems().empty());
  screen->view();
  EXPECT_EQ(builds(), 1);
}

// A view made ahead is built at once; viewDidLoad() waits for the push,
// which takes that same view.
TEST_F(ViewControllerTest, AViewMadeAheadIsTakenByThePushWhichCallsViewDidLoad) {
  auto login = std::make_shared<Screen1>("login");
  auto nav = std::make_shared<NavigationController>(login);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  sim.runUntilIdle();
  take();

  builds() = 0;
  auto next = std::make_shared<Screen1>("next", "Screen1");
  // The builder runs and the outlets are connected, yet the controller still counts as unloaded
  // and writes nothing to the journal.
  next->loadViewAhead();
  EXPECT_EQ(builds(), 1);
  EXPECT_FALSE(next->isViewLoaded());
  EXPECT_EQ(next->viewIfLoaded(), nullptr);
  ASSERT_TRUE(next->titleLabel);
  Label* title = next->titleLabel.get();
  EXPECT_TRUE(take().empty());
  next->loadViewAhead();  // once only
  EXPECT_EQ(builds(), 1);

  // The push neither runs the builder again nor replaces the label made ahead; the new
  // controller's viewDidLoad line comes before the old top's willDisappear.
  nav->pushViewController(next, false);
  EXPECT_EQ(builds(), 1);
  EXPECT_TRUE(next->isViewLoaded());
  EXPECT_EQ(next->titleLabel.get(), title);
  EXPECT_TRUE(title->isDescendantOfView(&next->view()));
  EXPECT_EQ(take(), (std::vector<std::string>{"next viewDidLoad type=", "login willDisappear",
                                              "next willAppear"}));
  // The push's did-calls are still pending here; running idle lets them finish inside the test.
  sim.runUntilIdle();
}

// The local class has no interface name but its class name, so its default-constructed instance
// gets the view of the "Screen1Plain" builder (tag 42); a plain ViewController with nothing
// registered gets a view as large as the main screen.
TEST_F(ViewControllerTest, PlainInitUsesTheInterfaceNamedAfterTheClass) {
  class Screen1Plain : public ViewController {};
  ScreenRegistry::shared().registerScreen("Screen1Plain", [](ScreenBuilder& b) {
    auto root = View::make(b.bounds());
    root->setTag(42);
    return root;
  });
  auto plain = std::make_shared<Screen1Plain>();
  EXPECT_EQ(plain->className(), "Screen1Plain");
  EXPECT_EQ(plain->view().tag(), 42);
  auto none = std::make_shared<ViewController>();
  EXPECT_EQ(none->view().bounds(), Screen::mainScreen().bounds());
}

// The button is found by its title and tapped through the simulator, which calls the action that
// the builder bound to this controller.
TEST_F(ViewControllerTest, ActionsReachTheControllerWhileItLives) {
  auto screen = std::make_shared<Screen1>("login", "Screen1");
  window->setRootViewController(screen);
  window->makeKeyAndVisible();
  sim.runUntilIdle();
  take();
  ASSERT_TRUE(sim.tap(*sim.findByText("Close")));
  EXPECT_EQ(take(), std::vector<std::string>{"login close"});
}

// Will-calls come at once with a push or pop; did-calls, and the release of a popped controller,
// wait until the simulator runs idle.
TEST_F(ViewControllerTest, AppearanceCallsOnEveryAppearanceIncludingAPopBack) {
  auto login = std::make_shared<Screen1>("login");
  auto nav = std::make_shared<NavigationController>(login);
  window->setRootViewController(nav);
  EXPECT_EQ(take(), std::vector<std::string>{"login viewDidLoad type="});
  window->makeKeyAndVisible();
  EXPECT_EQ(take(), std::vector<std::string>{"login willAppear"});
  sim.runUntilIdle();
  EXPECT_EQ(take(), std::vector<std::string>{"login didAppear"});

  auto registration = std::make_shared<Screen1>("registration");
  std::weak_ptr<Screen1> weakRegistration = registration;
  nav->pushViewController(registration, false);
  EXPECT_EQ(nav->topViewController(), registration.get());
  EXPECT_EQ(registration->navigationController(), nav.get());
  EXPECT_EQ(take(), (std::vector<std::string>{"registration viewDidLoad type=",
                                              "login willDisappear", "registration willAppear"}));
  sim.runUntilIdle();
  EXPECT_EQ(take(), (std::vector<std::string>{"login didDisappear", "registration didAppear"}));
  // From here the navigation stack holds the only reference, so the release seen below comes from
  // the stack letting go.
  registration.reset();

  EXPECT_NE(nav->popViewControllerAnimated(false), nullptr);
  EXPECT_EQ(take(), (std::vector<std::string>{"registration willDisappear", "login willAppear"}));
  EXPECT_FALSE(weakRegistration.expired()) << "released only after its did-disappear";
  sim.runUntilIdle();
  EXPECT_EQ(take(), (std::vector<std::string>{"registration didDisappear", "login didAppear",
                                              "registration released"}));
  // With only the root left, a pop returns nothing and the stack keeps its one controller.
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr) << "the root stays";
}

TEST_F(ViewControllerTest, PopToAndPopToRoot) {
  auto a = std::make_shared<Screen1>("a");
  auto nav = std::make_shared<NavigationController>(a);
  window->setRootViewController(nav);
  window->makeKeyAndVisible();
  for (const char* name : {"b", "c", "d"})
    nav->pushViewController(std::make_shared<Screen1>(name), false);
  sim.runUntilIdle();
  ViewController* b = nav->viewControllers()[1].get();
  take();
  // c and d come back in popped; only d, the one on screen, gets appearance calls, and the
  // returned list keeps both alive until it is cleared.
  auto popped = nav->popToViewController(b, false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(nav->topViewController(), b);
  popped.clear();
  sim.runUntilIdle();
  EXPECT_EQ(take(), (std::vector<std::string>{"d willDisappear", "b willAppear", "d didDisappear",
                                              "b didAppear", "c released", "d released"}));
  // Only b sits above the root now, so exactly one controller is popped.
  EXPECT_EQ(nav->popToRootViewControllerAnimated(false).size(), 1u);
  sim.runUntilIdle();
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), a.get());
}

// Clearing the root runs the disappearance calls and the release at once, with no simulator run,
// while views added straight to the window keep their superview.
TEST_F(ViewControllerTest, SettingTheRootToNullReleasesTheStackButKeepsWindowSubviews) {
  auto login = std::make_shared<Screen1>("login");
  std::weak_ptr<Screen1> weak = login;
  window->setRootViewController(std::make_shared<NavigationController>(login));
  login.reset();
  window->makeKeyAndVisible();
  auto alertOverWindow = View::make({0, 0, 10, 10});
  window->addSubview(alertOverWindow);
  sim.runUntilIdle();
  take();
  window->setRootViewController(nullptr);
  EXPECT_EQ(take(), (std::vector<std::string>{"login willDisappear", "login didDisappear",
                                              "login released"}));
  EXPECT_TRUE(weak.expired());
  EXPECT_EQ(alertOverWindow->superview(), window.get());
}

// The presented controller is ended before its presenter: its calls and release come first, and
// afterwards the window has no subviews at all.
TEST_F(ViewControllerTest, RemovingTheRootEndsWhatItPresents) {
  auto host = std::make_shared<Screen1>("host");
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  auto modal = std::make_shared<Screen1>("modal");
  std::weak_ptr<Screen1> weakModal = modal;
  modal->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
  host->presentViewController(modal, false);
  modal.reset();
  sim.runUntilIdle();
  take();
  host.reset();
  window->setRootViewController(nullptr);
  EXPECT_EQ(take(),
            (std::vector<std::string>{"modal willDisappear", "modal didDisappear", "modal released",
                                      "host willDisappear", "host didDisappear", "host released"}));
  EXPECT_TRUE(weakModal.expired());
  EXPECT_TRUE(window->subviews().empty()) << "the presented view left the window";
}

// OverCurrentContext gives the host no disappearance calls; the completion runs between 0.2 and
// 0.3 seconds of simulated time.
TEST_F(ViewControllerTest, ModalPresentationOverCurrentContextKeepsThePresenter) {
  auto host = std::make_shared<Screen1>("host");
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  sim.runUntilIdle();
  take();
  auto modal = std::make_shared<Screen1>("modal");
  modal->setModalPresentationStyle(ModalPresentationStyle::OverCurrentContext);
  modal->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
  bool presented = false;
  host->presentViewController(modal, true, [&] { presented = true; });
  EXPECT_EQ(host->presentedViewController(), modal.get());
  EXPECT_EQ(modal->presentingViewController(), host.get());
  EXPECT_EQ(modal->view().alpha(), 1) << "model-first: the fade's end value at once";
  sim.advance(0.2);
  EXPECT_FALSE(presented);
  sim.advance(0.1);
  EXPECT_TRUE(presented);
  EXPECT_EQ(take(), (std::vector<std::string>{"modal viewDidLoad type=", "modal willAppear",
                                              "modal didAppear"}));
  // After the 0.3 second dismissal both presentation links are cleared and the modal's view has
  // left its superview; the test still holds the modal, so no release line follows.
  modal->dismissViewControllerAnimated(true);
  sim.advance(0.3);
  EXPECT_EQ(host->presentedViewController(), nullptr);
  EXPECT_EQ(modal->presentingViewController(), nullptr);
  EXPECT_EQ(modal->viewIfLoaded()->superview(), nullptr);
  EXPECT_EQ(take(), (std::vector<std::string>{"modal willDisappear", "modal didDisappear"}));
}

// The presented controller is held only by the presentation, so dismissing it ends with its
// release, after host didAppear.
TEST_F(ViewControllerTest, FullScreenPresentationHidesAndRevealsThePresenter) {
  auto host = std::make_shared<Screen1>("host");
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  sim.runUntilIdle();
  take();
  host->presentViewController(std::make_shared<Screen1>("modal"), false);
  sim.runUntilIdle();
  EXPECT_EQ(take(),
            (std::vector<std::string>{"modal viewDidLoad type=", "host willDisappear",
                                      "modal willAppear", "host didDisappear", "modal didAppear"}));
  // Dismissing from the presenter works too; host willAppear comes before the modal's
  // willDisappear.
  host->dismissViewControllerAnimated(false);
  sim.runUntilIdle();
  EXPECT_EQ(take(),
            (std::vector<std::string>{"host willAppear", "modal willDisappear",
                                      "modal didDisappear", "host didAppear", "modal released"}));
}

// The alert's title and message are kept exactly as given and are found on screen by their text.
TEST_F(ViewControllerTest, SystemAlertRecordsActionsAndATapRunsTheHandlerAfterDismissal) {
  auto host = std::make_shared<Screen1>("host");
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  sim.runUntilIdle();
  take();
  auto alert = AlertController::alertControllerWithTitle("提示", "请先登录");
  std::vector<std::string> handled;
  alert->addAction(AlertAction::actionWithTitle(
      "确定", AlertActionStyle::Cancel, [&](AlertAction& a) { handled.push_back(a.title()); }));
  host->presentViewController(alert, true);
  sim.advance(0.3);
  EXPECT_TRUE(take().empty()) << "the presenter stays (no disappearance)";
  EXPECT_EQ(alert->actions().size(), 1u);
  EXPECT_EQ(alert->title, "提示");
  EXPECT_EQ(alert->message(), "请先登录");
  EXPECT_NE(sim.findByText("请先登录"), nullptr);

  View* button = sim.findByText("确定");
  ASSERT_NE(button, nullptr);
  // The tap starts the dismissal; the handler, given its own AlertAction, runs only when the 0.3
  // second dismissal completes, and by then the message is gone from screen.
  ASSERT_TRUE(sim.tap(*button));
  EXPECT_TRUE(handled.empty()) << "not before the dismissal completes";
  sim.advance(0.3);
  EXPECT_EQ(handled, std::vector<std::string>{"确定"});
  EXPECT_EQ(host->presentedViewController(), nullptr);
  EXPECT_EQ(sim.findByText("请先登录"), nullptr);
}

TEST_F(ViewControllerTest, AlertTextFieldsHandTheirTextOver) {
  auto host = std::make_shared<Screen1>("host");
  window->setRootViewController(host);
  window->makeKeyAndVisible();
  auto alert = AlertController::alertControllerWithTitle("Name?", "");
  // The configuration handler sets the field's first text; typing after a tap on the field appends
  // to it.
  alert->addTextFieldWithConfigurationHandler([](TextField& f) { f.setText("default"); });
  std::string answer;
  alert->addAction(AlertAction::actionWithTitle("OK", AlertActionStyle::Default, [&](AlertAction&) {
    // Read when the handler runs, after the dismissal, so it sees the typed text as well.
    answer = alert->textFields()[0]->text();
  }));
  host->presentViewController(alert, false);
  sim.runUntilIdle();
  ASSERT_TRUE(sim.tap(*alert->textFields()[0]));
  sim.type("!");
  // tapActionWithTitle returns whether the tap counted; a second one on the same alert is refused.
  EXPECT_TRUE(alert->tapActionWithTitle("OK"));
  EXPECT_FALSE(alert->tapActionWithTitle("OK")) << "one tap per alert";
  sim.advance(0.3);
  EXPECT_EQ(answer, "default!");
}

// Another screen class, whose outlets and actions Screen1 does not have.
class OtherScreen : public ViewController {
 public:
  UI_OUTLET(Label, otherLabel);
  void actionOnOther(Object*) {}
};

// The "Broken" interface binds an outlet, an action and a delegate meant for OtherScreen while
// Screen1 loads it; loading still succeeds, and each mismatch lands in interfaceProblems together
// with Screen1's titleLabel, which this interface never sets.
TEST_F(ViewControllerTest, InterfaceProblemsAreReported) {
  ScreenRegistry::shared().registerScreen("Broken", [](ScreenBuilder& b) {
    auto root = View::make(b.bounds());
    root->addSubview(b.outlet(&OtherScreen::otherLabel, Label::make()));
    auto button = Button::make();
    b.action(*button, "actionOnOther:", &OtherScreen::actionOnOther);
    root->addSubview(button);
    auto field = TextField::make();
    b.delegateToOwner(*field);  // Screen1 is no text-field delegate
    root->addSubview(field);
    return root;
  });
  auto screen = std::make_shared<Screen1>("broken", "Broken");
  screen->view();
  const auto& problems = screen->interfaceProblems();
  auto mentions = [&](const std::string& text) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(mentions("an outlet of the interface belongs to another class")) << problems.size();
  EXPECT_TRUE(mentions("action \"actionOnOther:\" is a member of another class"));
  EXPECT_TRUE(mentions("does not implement"));
  EXPECT_TRUE(mentions("\"titleLabel\" is declared but not in the interface"));
  // The foreign action is not bound under its name on Screen1.
  EXPECT_FALSE(screen->action("actionOnOther:")) << "never bound";
  // A nib name with no registered builder yields exactly one problem.
  auto missing = std::make_shared<Screen1>("missing", "NoSuchNib");
  missing->view();
  EXPECT_EQ(missing->interfaceProblems().size(), 1u);
}

}  // namespace
}  // namespace platform::ui
