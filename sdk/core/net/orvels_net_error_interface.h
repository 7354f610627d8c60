// The result triple every caller makes from a request's outcome: first from
// the RequestResult (transport and reply format), then from the reply body
// (the server's "result" and "error").
//
//   auto net = OrvelsNetErrorInterface::errorFromNetDictionary(result);
//   if (!net.result) { show net.errorMsg; return; }
//   auto server = OrvelsNetErrorInterface::errorFromServer(result.get("data"));
//   if (!server.result) { react to server.errorCode / server.errorMsg; return; }
//   payload = result.path({"data", "data"})...
//
// Pure functions; any thread. The text table used for the three reply-format
// messages is installed by the UI layer (main queue, before requests run).
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/foundation/value.h"
#include "sdk/core/net/orvels_net_manager.h"

namespace sdk {

class OrvelsNetErrorInterface {
 public:
  bool result = false;
  std::string errorCode;  // "%@" of the code; "(null)" when absent
  std::string errorMsg;   // "%@" of the message; "(null)" when absent

  // result: "error_code" reads as 0. errorMsg: "error_msg", replaced by the
  // text-table entry of "Network data format error", "Network data parsing
  // failed" or "Network data is empty" for -10002, -10001 and -10000; for any
  // other non-zero code by "error"."message" when that is a non-empty text.
  static OrvelsNetErrorInterface errorFromNetDictionary(const platform::Dictionary& dic);
  // result: the body's "result" as a boolean; errorCode / errorMsg: the
  // body's "error"."id" / "error"."message" as text.
  static OrvelsNetErrorInterface errorFromServer(const platform::Value* body);
  static OrvelsNetErrorInterface errorFromServer(const platform::Dictionary& body);
  // As errorFromServer, but result is the body's "result"."status".
  static OrvelsNetErrorInterface errorInstanceOfPostAppstoreTicketFromServerDataDic(
      const platform::Value* body);

  // The text table: gives the entry for an English key, or the key itself.
  using TextTable = std::function<std::string(std::string_view key)>;
  static void setTextTable(TextTable table);
  static std::string localized(std::string_view key);
};

}  // namespace sdk
