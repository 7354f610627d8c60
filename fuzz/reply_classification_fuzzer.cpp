// A reply body on its way to a result, as the account-service client takes
// it: the JSON reader of the client, the result triple of the transport
// check and of the server's answer, the receipt variant, and the account
// record filled from a binding reply. Any body must come through each step.
#include "fuzz/fuzz_check.h"
#include "sdk/core/net/orvels_net_error_interface.h"
#include "sdk/core/net/orvels_net_manager.h"
#include "sdk/core/session/cur_user_model.h"
#include "sdk/core/session/user_model_handle.h"

namespace {

using sdk::OrvelsNetErrorInterface;

// The result the client makes of a body that parsed: the reply under "data".
sdk::RequestResult successResult(const platform::Dictionary& reply) {
  sdk::RequestResult result;
  result.set("error_msg", "");
  result.set("data", reply);
  result.set("error_code", sdk::kRequestOk);
  return result;
}

void classify(const platform::Dictionary& reply) {
  const sdk::RequestResult result = successResult(reply);
  const auto net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
  fuzz::check(net.result, "a parsed reply is a transport failure");
  const platform::Value* body = result.get("data");
  const auto server = OrvelsNetErrorInterface::errorFromServer(body);
  const auto receipt =
      OrvelsNetErrorInterface::errorInstanceOfPostAppstoreTicketFromServerDataDic(body);
  // The code is the text of "error"."id" ("(null)" when absent): empty only
  // when the id is itself the empty string.
  const platform::Value* id = body ? body->path({"error", "id"}) : nullptr;
  const std::string* idText = id ? id->asString() : nullptr;
  const bool emptyId = idText && idText->empty();
  fuzz::check(server.errorCode.empty() == emptyId && receipt.errorCode.empty() == emptyId,
              "an error code has no text though the id is not the empty string, or has text "
              "though it is (absent is \"(null)\")");

  // The reply as if it were the whole result: codes and messages of any type.
  (void)OrvelsNetErrorInterface::errorFromNetDictionary(reply);

  sdk::CurUserModel user;
  (void)sdk::UserModelHandle::sharedInstance().setPropertiesWithUserForBind(
      user, body ? body->get("data") : nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const platform::Bytes bytes = fuzz::asBytes(data, size);
  if (const auto reply = sdk::OrvelsNetManager::dictionaryFromJsonData(bytes)) classify(*reply);

  // The gateway's JSON posts take a dictionary or the first dictionary of a list.
  if (const auto object = sdk::OrvelsNetManager::objectFromJsonData(bytes)) {
    if (const auto* whole = object->asDictionary()) {
      classify(*whole);
    } else if (const auto* list = object->asArray(); list && !list->empty()) {
      if (const auto* first = list->front().asDictionary()) classify(*first);
    }
  }
  return 0;
}
