// A player's taps and typing on a page of the WebKitGTK engine (what the
// desktop shell forwards): a tap presses and releases at a point of the
// view, text and keys go to what the page has focused.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dev_service/dev_service.h"
#include "platform/foundation/dispatch.h"
#include "platform/foundation/json.h"
#include "platform/web/web_view.h"
#include "webkit_test_support.h"

namespace platform::web {
namespace {

class Messages : public ScriptMessageHandler {
 public:
  void userContentController(UserContentController&, const ScriptMessage& message) override {
    received.push_back(message.name + " " + json::write(message.body).value_or("?"));
  }
  std::vector<std::string> received;
};

class WebKitInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(webkit_test::startEngine(), "");
    ASSERT_TRUE(service.start());
    view = WebView::make({0, 0, 375, 667});
    messages = std::make_shared<Messages>();
    view->configuration().userContentController->addScriptMessageHandler(messages, "handleEvent");
  }

  void load(const std::string& url) {
    URLRequest request;
    request.url = url;
    view->loadRequest(request);
    ASSERT_TRUE(webkit_test::pumpUntil([&] { return !view->isLoading() && view->URL() == url; }))
        << url;
    Scheduler::shared().settle();
  }

  // The result of a script, as JSON text ("" when none came).
  std::string run(const std::string& script) {
    auto answer = std::make_shared<std::optional<std::string>>();
    view->evaluateJavaScript(script, [answer](std::optional<Value> value, std::optional<WebError>) {
      *answer = value ? json::write(*value).value_or("") : "";
    });
    EXPECT_TRUE(webkit_test::pumpUntil([&] { return answer->has_value(); })) << script;
    return answer->value_or("");
  }

  // The centre of the element `selector` finds, in the view's coordinates.
  ui::Point centreOf(const std::string& selector) {
    const auto answer =
        json::parse(run("(function() { var r = document.querySelector('" + selector +
                        "').getBoundingClientRect();"
                        " return [r.left + r.width / 2, r.top + r.height / 2]; })()"))
            .value;
    if (!answer || !answer->at(0) || !answer->at(1)) return {-1, -1};
    return {answer->at(0)->doubleValue(), answer->at(1)->doubleValue()};
  }

  // Waits until the text field's value reads `expected`; what it last read.
  std::string fieldValueBecomes(const std::string& expected) {
    const std::string wanted = json::write(Value(expected)).value_or("");
    std::string seen;
    webkit_test::pumpUntil([&] {
      seen = run("document.getElementById('message').value");
      return seen == wanted;
    });
    return seen == wanted ? expected : seen;
  }

  dev_service::DevService service;
  ui::Ref<WebView> view;
  std::shared_ptr<Messages> messages;
};

TEST_F(WebKitInputTest, ATapOnAButtonPostsItsScriptMessage) {
  load(service.origin() + webkit_test::taskCentrePath());
  const ui::Point button = centreOf("button");
  ASSERT_GT(button.x, 0);
  ASSERT_TRUE(view->tap(button));
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return !messages->received.empty(); }));
  EXPECT_EQ(messages->received,
            std::vector<std::string>{"handleEvent {\"event\":\"claimReward\"}"});
}

TEST_F(WebKitInputTest, ATapBesideTheButtonsPostsNothing) {
  load(service.origin() + webkit_test::taskCentrePath());
  ASSERT_TRUE(view->tap({360, 650}));
  Scheduler::shared().settle();
  EXPECT_EQ(run("1"), "1");  // the page has handled the tap by now
  EXPECT_TRUE(messages->received.empty());
}

TEST_F(WebKitInputTest, TypingAndKeysEditTheFocusedFieldAndReturnSendsTheForm) {
  load(service.origin() + "/pages/feedback");
  ASSERT_TRUE(view->tap(centreOf("#message")));
  EXPECT_EQ(run("document.activeElement.id"), "\"message\"") << "the tap focuses the field";

  struct Step {
    std::function<bool()> act;
    std::string value;
  };
  const std::vector<Step> steps = {
      {[&] { return view->typeText("Hi 你好"); }, "Hi 你好"},
      {[&] { return view->pressKey(WebKey::Backspace); }, "Hi 你"},
      {[&] { return view->pressKey(WebKey::Left); }, "Hi 你"},
      {[&] { return view->typeText("!"); }, "Hi !你"},
  };
  for (const Step& step : steps) {
    ASSERT_TRUE(step.act());
    EXPECT_EQ(fieldValueBecomes(step.value), step.value);
  }

  // Tab moves on to the button; Return presses it.
  ASSERT_TRUE(view->pressKey(WebKey::Tab));
  ASSERT_TRUE(
      webkit_test::pumpUntil([&] { return run("document.activeElement.id") == "\"send\""; }));
  ASSERT_TRUE(view->pressKey(WebKey::Return));
  ASSERT_TRUE(webkit_test::pumpUntil([&] { return !messages->received.empty(); }));
  EXPECT_EQ(messages->received, std::vector<std::string>{"handleEvent {\"feedback\":\"Hi !你\"}"});
  EXPECT_NE(view->snapshot(), nullptr);
}

TEST_F(WebKitInputTest, NothingIsTakenBeforeThePageExists) {
  EXPECT_FALSE(view->tap({10, 10}));
  EXPECT_FALSE(view->typeText("a"));
  EXPECT_FALSE(view->pressKey(WebKey::Return));
}

}  // namespace
}  // namespace platform::web
