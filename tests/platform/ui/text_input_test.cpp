// Typing, focus and the keyboard: the delegate's change question with UTF-16
// ranges (the 50-character cap and the single-space refusal of the account
// screens), programmatic setText, the focus hand-over order, the keyboard
// notifications on every focus change, and the secure-field rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/simulator/simulator.h"
#include "platform/ui/text/text_field.h"
#include "platform/ui/views/window.h"
#include "ui_test_support.h"

namespace platform::ui {
namespace {

using testing::NotificationRecorder;

// The account screens' rules: at most 50 characters; no spaces in the
// portrait password field. Edits in the landscape field are mirrored into
// the portrait one by setText.
class FormDelegate : public TextFieldDelegate {
 public:
  // Points at the fixture's log; note skips logging while it is null.
  std::vector<std::string>* log = nullptr;
  // Compared by address in textField(...) so that only this field refuses spaces.
  TextField* portraitPassword = nullptr;
  // Switches the begin-editing insertText step for secure fields on or off; SecureFieldRule flips
  // it per row.
  bool fixSecureFields = true;

  bool textFieldShouldBeginEditing(TextField& f) override {
    note("shouldBegin " + f.accessibilityLabel());
    return true;
  }
  void textFieldDidBeginEditing(TextField& f) override {
    note("didBegin " + f.accessibilityLabel());
    // Inserting the field's own text consumes its replace-on-next-insertion flag. Later keystrokes
    // then append instead of replacing the whole text. Through the password field's mirroring
    // target this also yields a "changed password" entry.
    if (fixSecureFields && f.isSecureTextEntry()) f.insertText(f.text());
  }
  bool textFieldShouldEndEditing(TextField& f) override {
    note("shouldEnd " + f.accessibilityLabel());
    return true;
  }
  void textFieldDidEndEditing(TextField& f) override { note("didEnd " + f.accessibilityLabel()); }
  // Every question is recorded, so the tests can check that exactly one was asked and with which
  // UTF-16 range.
  bool textField(TextField& f, Range16 range, const std::string& replacement) override {
    ranges.push_back(range);
    if (&f == portraitPassword && replacement.find(' ') != std::string::npos) return false;
    // The length after the edit is the current units, minus the replaced length, plus the
    // replacement units. Replacing {0,50} of 50 with "new" gives 50 − 50 + 3 = 3, which is
    // accepted. Inserting "abc" at {48,0} into 48 gives 51, which is refused.
    return utf16Length(f.text()) - range.length + utf16Length(replacement) <= 50;
  }
  bool textFieldShouldReturn(TextField& f) override {
    note("shouldReturn " + f.accessibilityLabel());
    return true;
  }

  // Public so that tests can clear it before an action and inspect it afterwards.
  std::vector<Range16> ranges;

 private:
  void note(std::string line) {
    if (log) log->push_back(std::move(line));
  }
};

class TextInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = Window::make({0, 0, 375, 667});
    // The delegate must exist before addField runs, because addField installs it on each new
    // field.
    delegate = std::make_shared<FormDelegate>();
    delegate->log = &log;
    account = addField("account", 100);
    password = addField("password", 160);
    // The fields sit at y 100, 160 and 220 with 40-point heights, so they do not overlap and a tap
    // reaches only its target.
    portraitPassword = addField("portraitPassword", 220);
    password->setSecureTextEntry(true);
    portraitPassword->setSecureTextEntry(true);
    // Only set once the field exists, since addField returns it.
    delegate->portraitPassword = portraitPassword.get();
    // Mirroring, as the twin-layout screens do it.
    password->addTarget(
        nullptr, [this](Control&) { portraitPassword->setText(password->text()); },
        ControlEvent::EditingChanged);
    // Letting the simulator go idle settles the window before any test touches it.
    window->makeKeyAndVisible();
    sim.runUntilIdle();
  }

  // Each field logs "changed <name>" on EditingChanged. The tests search the log for these entries
  // to tell accepted edits from refused ones.
  Ref<TextField> addField(const std::string& name, double y) {
    auto field = TextField::make({20, y, 300, 40});
    field->setAccessibilityLabel(name);
    field->setDelegate(delegate);
    field->addTarget(
        nullptr, [this, name](Control&) { log.push_back("changed " + name); },
        ControlEvent::EditingChanged);
    window->addSubview(field);
    return field;
  }

  // The iPhone 8 device gives a 375×667 screen, which the keyboard frames below are measured
  // against.
  Simulator sim{SimulatedDevice::iPhone8(), testing::anyOrientation()};
  Ref<Window> window;
  std::shared_ptr<FormDelegate> delegate;
  Ref<TextField> account, password, portraitPassword;
  std::vector<std::string> log;
};

// Each row seeds the account field with setText, which asks nothing, then focuses it. Clearing
// ranges and log afterwards leaves only the row's own action in them.
TEST_F(TextInputTest, TypingTable) {
  const std::string fifty(50, 'x');
  struct Case {
    const char* what;
    std::string initial;
    // The action's return value says whether the edit was accepted.
    std::function<bool(Simulator&, TextField&)> act;
    bool accepted;
    std::string text;
    // The range the delegate is asked about, in UTF-16 units.
    Range16 askedRange;
  };
  // The emoji is a surrogate pair, so "a😀" is 3 units long. Typing after it asks {3,0}, and
  // backspace removes the whole pair as {1,2}.
  const Case cases[] = {
      {"typing appends",
       "ab",
       [](Simulator& s, TextField&) { return s.type("c"); },
       true,
       "abc",
       {2, 0}},
      {"ranges count UTF-16 units",
       "a😀",
       [](Simulator& s, TextField&) { return s.type("b"); },
       true,
       "a😀b",
       {3, 0}},
      {"backspace removes the last character",
       "abc",
       [](Simulator& s, TextField&) { return s.backspace(); },
       true,
       "ab",
       {2, 1}},
      {"backspace removes a whole surrogate pair",
       "a😀",
       [](Simulator& s, TextField&) { return s.backspace(); },
       true,
       "a",
       {1, 2}},
      {"at 50 characters typing is refused",
       fifty,
       [](Simulator& s, TextField&) { return s.type("y"); },
       false,
       fifty,
       {50, 0}},
      {"at 50 characters deleting is accepted",
       fifty,
       [](Simulator& s, TextField&) { return s.backspace(); },
       true,
       std::string(49, 'x'),
       {49, 1}},
      {"at 50 characters replacing a selection is accepted",
       fifty,
       [](Simulator&, TextField& f) {
         // replaceText goes through the same delegate question as typing.
         return f.replaceText({0, 50}, "new");
       },
       true,
       "new",
       {0, 50}},
      {"a paste that would pass 50 is refused",
       std::string(48, 'x'),
       [](Simulator&, TextField& f) {
         return f.replaceText({48, 0}, "abc");
       },
       false,
       std::string(48, 'x'),
       {48, 0}},
  };
  for (const auto& c : cases) {
    account->setText(c.initial);
    // Focus is requested on every row, whether or not the field already holds it.
    ASSERT_TRUE(account->becomeFirstResponder());
    delegate->ranges.clear();
    log.clear();
    EXPECT_EQ(c.act(sim, *account), c.accepted) << c.what;
    EXPECT_EQ(account->text(), c.text) << c.what;
    ASSERT_EQ(delegate->ranges.size(), 1u) << c.what;
    EXPECT_EQ(delegate->ranges[0], c.askedRange) << c.what;
    // A "changed account" entry can only come from the field's EditingChanged target.
    const bool changed = std::find(log.begin(), log.end(), "changed account") != log.end();
    EXPECT_EQ(changed, c.accepted) << c.what << ": editing-changed only for accepted changes";
  }
}

TEST_F(TextInputTest, SpaceRefusedInPortraitPasswordButMirroredFromLandscape) {
  ASSERT_TRUE(portraitPassword->becomeFirstResponder());
  // type returns false when the delegate refuses the change, here because of the space.
  EXPECT_FALSE(sim.type(" "));
  EXPECT_EQ(portraitPassword->text(), "");

  ASSERT_TRUE(password->becomeFirstResponder());
  log.clear();
  // Spaces are refused only in portraitPassword, so the landscape field accepts them.
  EXPECT_TRUE(sim.type("a b"));
  EXPECT_EQ(password->text(), "a b");
  // The mirror is a programmatic setText: no question, no editing-changed.
  EXPECT_EQ(portraitPassword->text(), "a b");
  EXPECT_EQ(std::count(log.begin(), log.end(), "changed portraitPassword"), 0);
}

// setText bypasses both the delegate question and the control targets.
TEST_F(TextInputTest, ProgrammaticSetTextAsksNothingAndSendsNothing) {
  account->setText("prefilled");
  EXPECT_TRUE(delegate->ranges.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(account->text(), "prefilled");
}

TEST_F(TextInputTest, FocusChangeOrderAndKeyboardOnEveryChange) {
  NotificationRecorder keyboard({kKeyboardWillShowNotification, kKeyboardDidShowNotification,
                                 kKeyboardWillHideNotification, kKeyboardDidHideNotification});
  // Holding the returned token keeps the observer registered for the whole test.
  auto observer = NotificationCenter::defaultCenter().addObserver(
      kKeyboardWillShowNotification, [this](const Notification&) { log.push_back("will-show"); });

  ASSERT_TRUE(sim.tap(*account));
  EXPECT_TRUE(account->isFirstResponder());
  EXPECT_TRUE(sim.keyboardShown());
  log.clear();

  ASSERT_TRUE(sim.tap(*password));
  // The new field is asked to begin before the old one is asked to end. The new field's didBegin
  // then runs the secure-field insertText, which yields the "changed password" entry. The
  // keyboard's will-show follows all of these.
  EXPECT_EQ(log,
            (std::vector<std::string>{"shouldBegin password", "shouldEnd account", "didEnd account",
                                      "didBegin password", "changed password", "will-show"}));
  ASSERT_TRUE(portraitPassword->becomeFirstResponder());
  // Resigning a view that is not first responder is a no-op.
  account->resignFirstResponder();  // not the first responder: nothing happens
  EXPECT_TRUE(portraitPassword->isFirstResponder());
  // Passing true forces the current first responder to resign.
  window->endEditing(true);
  EXPECT_FALSE(sim.keyboardShown());

  // Every focus change posts a show pair, even though the keyboard is already up. The hide pair is
  // posted once, when editing ends.
  EXPECT_EQ(keyboard.names(),
            (std::vector<std::string>{
                kKeyboardWillShowNotification, kKeyboardDidShowNotification,  // account
                kKeyboardWillShowNotification, kKeyboardDidShowNotification,  // password
                kKeyboardWillShowNotification, kKeyboardDidShowNotification,  // portrait twin
                kKeyboardWillHideNotification, kKeyboardDidHideNotification}));
  // The keyboard sits on the bottom edge, so y = 667 − 260 = 407 for the 260-point iPhone 8
  // portrait height.
  EXPECT_EQ(keyboard.endFrame(0), Rect(0, 667 - 260, 375, 260));  // iPhone 8 portrait
}

TEST_F(TextInputTest, KeyboardHeightCanBeSetAndIsRepostedWhileShown) {
  NotificationRecorder willShow({kKeyboardWillShowNotification});
  ASSERT_TRUE(account->becomeFirstResponder());
  sim.setKeyboardHeight(300);
  // Changing the height while the keyboard is shown posts a second will-show.
  ASSERT_EQ(willShow.received().size(), 2u);
  // 667 − 300 = 367.
  EXPECT_EQ(willShow.endFrame(1), Rect(0, 367, 375, 300));
  // A view 667 high centred above a 300-point keyboard: centre y 167.
  EXPECT_EQ(willShow.endFrame(1).minY() / 2, 183.5);
}

// The delegate answers true, yet the field keeps focus: the return key only asks.
TEST_F(TextInputTest, ReturnAsksTheDelegateButDoesNotResign) {
  ASSERT_TRUE(account->becomeFirstResponder());
  log.clear();
  EXPECT_TRUE(sim.pressReturn());
  EXPECT_EQ(log, std::vector<std::string>{"shouldReturn account"});
  EXPECT_TRUE(account->isFirstResponder());
}

// A secure field becoming first responder arms a flag that makes its next insertion replace the
// whole text.
TEST_F(TextInputTest, SecureFieldRule) {
  struct Case {
    const char* what;
    bool fix;
    std::string typed;
    std::string expected;
  };
  const Case cases[] = {
      {"insertText at begin-editing keeps the text and typing appends", true, "x", "secretx"},
      {"without it the first keystroke replaces the text", false, "x", "x"},
      {"without it backspace clears everything", false, "\b", ""},
  };
  for (const auto& c : cases) {
    // Ending editing first means becomeFirstResponder starts a fresh session and re-arms the
    // replace flag.
    window->endEditing(true);
    delegate->fixSecureFields = c.fix;
    password->setText("secret");
    ASSERT_TRUE(password->becomeFirstResponder());
    EXPECT_EQ(password->text(), "secret") << c.what;
    // "\b" marks the backspace row.
    if (c.typed == "\b") {
      sim.backspace();
    } else {
      sim.type(c.typed);
    }
    EXPECT_EQ(password->text(), c.expected) << c.what;
  }
  // insertText itself: replaces once, then appends; no delegate question.
  window->endEditing(true);
  // With the fix off, the delegate does not consume the flag, so the insertText calls below see it
  // armed.
  delegate->fixSecureFields = false;
  delegate->ranges.clear();
  password->setText("abc");
  password->becomeFirstResponder();
  EXPECT_TRUE(password->replacesOnNextInsertion());
  password->insertText("abc");
  EXPECT_FALSE(password->replacesOnNextInsertion());
  password->insertText("d");
  EXPECT_EQ(password->text(), "abcd");
  // insertText never asks the delegate.
  EXPECT_TRUE(delegate->ranges.empty());
}

// In WhileEditing mode the button stays hidden while the field is unfocused, even with text. It is
// hidden again once the clear leaves the text empty.
TEST_F(TextInputTest, ClearButtonShowsWhileEditingWithTextAndClears) {
  account->setClearButtonMode(TextFieldViewMode::WhileEditing);
  account->setText("abc");
  EXPECT_TRUE(account->clearButton().isHidden());
  ASSERT_TRUE(sim.tap(*account));
  EXPECT_FALSE(account->clearButton().isHidden());
  log.clear();
  EXPECT_TRUE(sim.tapClearButton());
  EXPECT_EQ(account->text(), "");
  // Clearing sends exactly one editing-changed.
  EXPECT_EQ(log, std::vector<std::string>{"changed account"});
  EXPECT_TRUE(account->clearButton().isHidden());
}

// Removing the field from its window resigns it and posts one will-hide. Typing afterwards has no
// target, so it returns false.
TEST_F(TextInputTest, RemovingTheFirstResponderFromItsWindowEndsEditing) {
  NotificationRecorder hide({kKeyboardWillHideNotification});
  ASSERT_TRUE(account->becomeFirstResponder());
  account->removeFromSuperview();
  EXPECT_FALSE(account->isFirstResponder());
  EXPECT_EQ(hide.received().size(), 1u);
  EXPECT_FALSE(sim.type("a"));
}

}  // namespace
}  // namespace platform::ui
