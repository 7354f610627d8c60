/*
 * Turns request outcomes into result triples, with one process-wide text table for the
 * reply-format messages. The table is guarded by a mutex. localized copies it under the lock and
 * calls the copy after releasing it, so a slow table never blocks setTextTable. errorFromServer
 * reads the body's "result" and "error". The App Store ticket variant reuses it and then replaces
 * result with "result"."status".
 */
#include "sdk/core/net/orvels_net_error_interface.h"

#include <mutex>

namespace sdk {

namespace {

// The table and its lock live for the whole process: a text may still be
// asked for on another thread while the process exits.
std::mutex& tableMutex() {
  static auto* const mutex = new std::mutex();
  return *mutex;
}

OrvelsNetErrorInterface::TextTable& textTable() {
  static auto* const table = new OrvelsNetErrorInterface::TextTable();
  return *table;
}

const platform::Value* lookup(const platform::Value* body, std::string_view outer,
                              std::string_view inner) {
  // A null body or a missing outer key gives nullptr. platform::describe then turns that into the
  // text the header calls "(null)".
  if (!body) return nullptr;
  const platform::Value* first = body->get(outer);
  return first ? first->get(inner) : nullptr;
}

}  // namespace

void OrvelsNetErrorInterface::setTextTable(TextTable table) {
  std::lock_guard lock(tableMutex());
  textTable() = std::move(table);
}

std::string OrvelsNetErrorInterface::localized(std::string_view key) {
  TextTable table;
  {
    std::lock_guard lock(tableMutex());
    // Only the copy is taken under the lock. The table itself is called unlocked.
    table = textTable();
  }
  // With no table installed the key comes back unchanged. For example, localized("Network data is
  // empty") returns that same text.
  return table ? table(key) : std::string(key);
}

OrvelsNetErrorInterface OrvelsNetErrorInterface::errorFromNetDictionary(
    const platform::Dictionary& dic) {
  OrvelsNetErrorInterface triple;
  const platform::Value* code = dic.get("error_code");
  // A missing "error_code" counts as 0, so result is true. For example, {} yields result true and
  // errorCode "(null)".
  const long long codeValue = code ? code->integerValue() : 0;
  triple.result = codeValue == 0;
  triple.errorCode = platform::describe(code);
  triple.errorMsg = platform::describe(dic.get("error_msg"));
  switch (codeValue) {
    case kRequestOk:
      break;
    case kRequestFormatError:
      triple.errorMsg = localized("Network data format error");
      break;
    case kRequestParseFailed:
      triple.errorMsg = localized("Network data parsing failed");
      break;
    case kRequestEmptyBody:
      triple.errorMsg = localized("Network data is empty");
      break;
    // For example, code 401 with "error"."message" "x" gives errorMsg "x". An empty or non-text
    // message keeps the "error_msg" description.
    default: {
      const platform::Value* error = dic.get("error");
      const platform::Value* message = error ? error->get("message") : nullptr;
      const std::string* text = message ? message->asString() : nullptr;
      if (text && !text->empty()) triple.errorMsg = *text;
      break;
    }
  }
  return triple;
}

OrvelsNetErrorInterface OrvelsNetErrorInterface::errorFromServer(const platform::Value* body) {
  OrvelsNetErrorInterface triple;
  const platform::Value* result = body ? body->get("result") : nullptr;
  // A missing "result" gives false.
  triple.result = result && result->boolValue();
  triple.errorCode = platform::describe(lookup(body, "error", "id"));
  triple.errorMsg = platform::describe(lookup(body, "error", "message"));
  return triple;
}

OrvelsNetErrorInterface OrvelsNetErrorInterface::errorFromServer(const platform::Dictionary& body) {
  const platform::Value value(body);
  return errorFromServer(&value);
}

OrvelsNetErrorInterface OrvelsNetErrorInterface::errorInstanceOfPostAppstoreTicketFromServerDataDic(
    const platform::Value* body) {
  OrvelsNetErrorInterface triple = errorFromServer(body);
  const platform::Value* status = lookup(body, "result", "status");
  // Only result changes. errorCode and errorMsg still come from "error"."id" and
  // "error"."message".
  triple.result = status && status->boolValue();
  return triple;
}

}  // namespace sdk
