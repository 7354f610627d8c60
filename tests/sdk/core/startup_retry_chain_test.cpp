// Retry chains of the init request and the push-token upload: every trigger
// still sends at once, but a newer send supersedes the pending retry of an
// older one, so a service that keeps refusing sees one retry per interval
// however many triggers came before.
#include <gtest/gtest.h>

#include "platform/app/tracking_manager.h"
#include "platform/foundation/dispatch.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

using sdk::VirnelLoginKit;

// A 64-character token that differs for each `n`.
std::string pushToken(int n) {
  return std::string(62, 'a') + platform::stringf("%02d", n);
}

class RetryChainTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    platform::TrackingManager::shared().setAnswers(
        {{platform::TrackingAuthorizationStatus::Authorized}});
  }

  // Every request of `double_` is answered with `answer` as soon as the main
  // queue runs, as a service that never accepts it would.
  static std::function<void(sdk::RequestCompletion)> alwaysAnswer(RequestDouble& double_,
                                                                  sdk::RequestResult answer) {
    return [&double_, answer](sdk::RequestCompletion completion) {
      double_.record(completion);
      platform::DispatchQueue::main().async([completion, answer] { completion(answer); });
    };
  }
};

struct InitChainCase {
  const char* name;
  sdk::RequestResult answer;
  std::size_t retriesIn10s;  // one chain: 10 s divided by the interval
};

TEST_F(RetryChainTest, FourTriggersAgainstARefusingServiceKeepOneInitChain) {
  const InitChainCase cases[] = {
      {"refusal, 1 s apart", serverRefusal(10002, "product unknown"), 10},
      {"transport failure, 2 s apart", transportFailure(), 5},
  };
  bundle.info({});
  bool launched = false;
  for (const InitChainCase& c : cases) {
    SCOPED_TRACE(c.name);
    RequestDouble sent;
    startup->onSendInit = alwaysAnswer(sent, c.answer);
    if (!launched) {
      launch();
      advance(0.2);  // the empty token opens the product gate: the first send
      launched = true;
    } else {
      VirnelLoginKit::defaultManager().setDeviceToken("");
    }
    ASSERT_EQ(sent.count(), 1u);
    for (int i = 0; i < 3; ++i) VirnelLoginKit::defaultManager().setDeviceToken("");
    ASSERT_EQ(sent.count(), 4u);  // each trigger still sends at once
    advance(10);
    EXPECT_EQ(sent.count(), 4u + c.retriesIn10s);
    // Let the chain of this case die out before the next one starts.
    startup->onSendInit = [](sdk::RequestCompletion) {};
    advance(3);
  }
}

TEST_F(RetryChainTest, NewerSendDropsTheRetryQueuedForAnOlderOne) {
  bundle.info({});
  launch();
  advance(0.2);
  ASSERT_EQ(inits.count(), 1u);
  inits.complete(0, serverRefusal(1, "busy"));  // a retry is due at +1 s
  advance(0.5);
  VirnelLoginKit::defaultManager().setDeviceToken("");  // the newer send
  ASSERT_EQ(inits.count(), 2u);
  advance(0.6);  // the older retry falls due and sends nothing
  EXPECT_EQ(inits.count(), 2u);
  // A late answer to the older send starts no chain either.
  inits.complete(0, transportFailure());
  advance(5);
  EXPECT_EQ(inits.count(), 2u);
  // The newer send's own failure retries as before.
  inits.complete(1, serverRefusal(1, "busy"));
  advance(1);
  EXPECT_EQ(inits.count(), 3u);
}

TEST_F(RetryChainTest, FourNewTokensAgainstARefusingServiceKeepOneUploadChain) {
  bundle.info({{"RegisterRemoteNotification", true}});
  platform::Application::shared().setRemoteRegistrationScript(
      {platform::RemoteRegistrationScript::Kind::Never, {}, {}, 0});
  startup->onSendNewToken = alwaysAnswer(uploads, serverRefusal(30001, "busy"));
  launch();
  advance(0.2);
  for (int i = 0; i < 4; ++i) VirnelLoginKit::defaultManager().setDeviceToken(pushToken(i));
  ASSERT_EQ(uploads.count(), 4u);  // each new token is uploaded at once
  advance(10);
  EXPECT_EQ(uploads.count(), 4u + 10u);
  // The retries send the token stored last.
  EXPECT_EQ(uploads.at(uploads.count() - 1).storedPushToken, pushToken(3));
}

}  // namespace
}  // namespace startup_test
