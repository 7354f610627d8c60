// VirnelLoginKit: the task event. The facade checks the session and the
// event name, sends the event through the gateway and turns the reply into
// the game's (message, success, transport result) answer.
#include <utility>

#include "platform/foundation/log.h"
#include "sdk/core/manager/pelnor_manager.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/include/virnel_login_kit.h"

namespace sdk {

namespace {

VirnelNetResult publicResult(const OrvelsNetErrorInterface& net) {
  return {net.result, net.errorCode, net.errorMsg};
}

// The game's answer for one reply: the transport check first, then the
// body's "success" and "message".
void answerTaskEvent(const RequestResult& reply,
                     const VirnelLoginKit::TaskEventCompletion& completeResults) {
  const OrvelsNetErrorInterface net = OrvelsNetErrorInterface::errorFromNetDictionary(reply);
  const VirnelNetResult result = publicResult(net);
  if (!net.result) {
    completeResults(net.errorMsg, false, result);
    return;
  }
  const platform::Value* body = reply.get("data");
  const platform::Value* success = body ? body->get("success") : nullptr;
  if (success && success->boolValue()) {
    completeResults("success", true, result);
    return;
  }
  const platform::Value* message = body ? body->get("message") : nullptr;
  completeResults(message ? message->description() : std::string(), false, result);
}

}  // namespace

void VirnelLoginKit::logTaskEvent(const std::string& eventName, const platform::Value& eventValue,
                                  TaskEventCompletion completeResults) {
  if (!PelnorManager::userID()) {
    platform::logLine("please logTaskEvent after login success");
    return;
  }
  if (eventName.empty()) {
    platform::logLine("eventNameIsEmpty");
    return;
  }
  const platform::Value value = eventValue.isNull() ? platform::Value("") : eventValue;
  OrvelsNetManager::sharedInstance().logTaskEvent(
      eventName, value, [completeResults = std::move(completeResults)](const RequestResult& reply) {
        if (completeResults) answerTaskEvent(reply, completeResults);
      });
}

}  // namespace sdk
